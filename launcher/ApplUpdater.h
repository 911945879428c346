#pragma once

#include <QJsonDocument>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

#include "core/ApplUpdateInfo.h"
#include "core/EditorInfo.h"
#include "core/WebUpdateInfo.h"

class BinaryFileWriter;
class BodyDecoder;
class ProcessLauncher;
class QNetworkAccessManager;
class QNetworkReply;
class Registry;
class Sha256;
class ReplyReader;

// The update engine: holds what the last accepted update document offers, answers the update
// queries, downloads one installer at a time and starts installers and uninstallers.
class ApplUpdater : public QObject
{
    Q_OBJECT

public:
    explicit ApplUpdater(ProcessLauncher* launcher);
    ~ApplUpdater() override;

    bool setApplUpdateInfo(const QString& text);
    bool parseJson(const QString& text);
    QString getDefaultUpdateInfoJson() const;
    void setRegistry(Registry* registry);
    QNetworkReply* startHttpAccess(const QString& url);

    QList<ApplUpdateInfo> getApplUpdateInfoList(const QString& applType) const;
    EditorInfo findEditorInfo(const QString& version) const;
    bool getEditorDownloadInfo(const QString& version, QString& applName, QString& versionLabel,
        QString& url, QString& fileName);
    QList<ApplUpdateInfo> getInstallableVersionList(
        const QList<EditorInfo>& installedVersions, bool showAll) const;
    ApplUpdateInfo getRecentVersionInfo(const ApplVersion& installed) const;
    ApplUpdateInfo getUpdatingVersionInfo(const ApplVersion& installed) const;
    ApplUpdateInfo getNewVersionInfo(const QString& applType) const;
    WebUpdateInfo getWebUpdateInfo(const QString& type) const;

    // Downloads the installer and then its detached signature ("<address>.sig") into the
    // Downloads folder. False, with the reason in errorMessage, when the file name could lead
    // outside that folder; nothing is started then.
    // Both files are written under private temporary names in the Downloads folder and get
    // their own names only once the signature has verified; a failure or a cancel leaves the
    // folder as it was. The installer is refused before it would leave less than the margin free
    // on the file system, and a signature as soon as it would pass its 64 bytes.
    bool startDownload(const QString& url, const QString& fileName);
    void cancelDownload();
    // How long a download may go without receiving a byte before it fails (60 s).
    void setStallTimeout(int msecs);
    // What an installer download leaves free on the file system that holds the Downloads folder.
    static constexpr qint64 FreeSpaceMargin = 256 * 1024 * 1024;
    // Starts the downloaded installer once its signature verifies.
    bool openDownloadFile(bool waitForExit);
    bool openUninstallerFile(const QString& path, bool waitForExit);
    bool openExecutableFile(const QString& path, bool waitForExit);

    QString errorMessage;
    QString message;

signals:
    void signalDownloadFinished(QString message, bool b);
    void signalUpdateProgress(qlonglong bytesRead, qlonglong totalBytes);

public slots:
    bool replyFinished(QNetworkReply* reply);
    void readReplyFinished(qlonglong bytesRead, qlonglong totalBytes);
    void emitSignalUpdateProgress(qlonglong bytesRead, qlonglong totalBytes);

private:
    // A download fetches the installer first, then its signature.
    enum class Stage { Installer, Signature };

    bool openVerifiedInstaller(bool waitForExit);
    void startTransfer(const QString& url);
    void replyDataArrived();
    void pieceWritten();
    void transferStalled();
    bool startWriter();
    // Whether the length the reply announces can be taken; fails the download when not.
    bool announcedLengthFits();
    // Whether the next bytes as the server sent them, and then the next piece decoded from them,
    // can be taken: a signature stays within its size, an installer leaves the margin free. Each
    // fails the download when not.
    bool takesSentBytes(qint64 size);
    bool takesPiece(qint64 size);
    // Whether the bytes not yet written leave the margin free, with the bytes already written.
    bool leavesMarginFree(qint64 unwritten, qint64 written);
    void refuseSignatureOfSize(qint64 size);
    // Hands the reply's bytes, decoded, to the writer thread until it holds the limit; once the
    // reply has ended and all of it is handed over, closes the writer's input.
    void passBodyOn();
    // The reply did not bring the whole file.
    void failTransfer(const QString& failure);
    void moveVerifiedFilesIntoPlace();
    void failMove(const BinaryFileWriter& writer);
    std::unique_ptr<BinaryFileWriter>& currentWriter();
    // Stops the running transfer without a word from its reply.
    void abortTransfer();
    // Whether a report or a completion comes from the running download's reply or reader.
    bool isFromRunningDownload() const;
    QString signaturePath() const;
    void stopReader();
    void failDownload(const QString& text, const QString& logPrefix);
    // The user reads the failure in the language of the translation; the log keeps it in English.
    void failDownload(const QString& shown, const QString& logged, const QString& logPrefix);
    void discardUnfinishedDownload();
    // Whether this build's target system has an installer address and file name in the entry:
    // an entry without them cannot be installed here and is never offered.
    bool isInstallableHere(const ApplUpdateInfo& entry) const;
    // The newest entry that passes the test, the earliest in document order among equals.
    template<typename Qualifies> ApplUpdateInfo newestQualifying(Qualifies qualifies) const;

    QNetworkAccessManager* networkAccessManager = nullptr;
    QNetworkReply* networkReply = nullptr;
    ReplyReader* replyReader = nullptr;
    QJsonDocument updateDocument;
    QList<WebUpdateInfo> webUpdateInfoList;
    QList<ApplUpdateInfo> applUpdateInfoList;
    ProcessLauncher* launcher;
    bool downloading = false;
    QString downloadFilePath;
    QString downloadUrl;
    Stage stage = Stage::Installer;
    std::unique_ptr<BinaryFileWriter> installerWriter;
    std::unique_ptr<BinaryFileWriter> signatureWriter;
    // The installer's bytes as they are handed to the writer, and their digest.
    std::unique_ptr<Sha256> installerHash;
    QByteArray installerDigest;
    // The current reply's body, as it is read off the reply.
    std::unique_ptr<BodyDecoder> body;
    // The bytes of the current reply's body handed to the writer.
    qint64 handedOver = 0;
    // The reply has ended: the writer's input is closed once the rest is handed over.
    bool closeWhenPassedOn = false;
    QTimer stallTimer;
    Registry* registry = nullptr;
};
