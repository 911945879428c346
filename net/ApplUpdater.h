#pragma once

#include "core/ApplUpdateInfo.h"
#include "core/EditorInfo.h"
#include "core/WebUpdateInfo.h"

#include <QJsonDocument>
#include <QList>
#include <QObject>
#include <QString>

class ProcessLauncher;
class QNetworkAccessManager;
class QNetworkReply;
class Registry;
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
    bool startDownload(const QString& url, const QString& fileName);
    void cancelDownload();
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

    // Refuses a file whose signature does not verify, and removes it with its signature.
    bool openVerifiedInstaller(bool waitForExit);
    // Whether a report or a completion comes from the running download's reply or reader.
    bool isFromRunningDownload() const;
    QString signaturePath() const;
    void stopReader();
    // Ends a failed download: nothing unverified stays under the installer's name.
    void failDownload(const QString& text, const QString& logPrefix);
    void discardUnfinishedDownload();
    void removeDownloadedFiles();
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
    Registry* registry = nullptr;
};
