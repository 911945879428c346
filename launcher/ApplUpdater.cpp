#include "ApplUpdater.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonParseError>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>

#include "core/Registry.h"
#include "core/Utility.h"
#include "launcher/ProcessLauncher.h"
#include "net/BinaryFileWriter.h"
#include "net/BodyDecoder.h"
#include "net/ReplyReader.h"
#include "net/TransferCheck.h"
#include "platform/FileSystemSpace.h"
#include "platform/ProcessStarter.h"
#include "platform/Sha256.h"
#include "platform/SignatureVerifier.h"

namespace {
const QString Editor = QStringLiteral("editor");
const QString FormatVersionKey = QStringLiteral("1.0.0");

// The file name comes from a document fetched over plain HTTP: it must name a file directly in
// the Downloads folder and nothing else.
bool isSafeFileName(const QString& name)
{
    return !name.isEmpty() && !name.startsWith(QLatin1Char('.')) && !name.contains(QLatin1Char('/'))
        && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

// What the reply and the writer thread may each hold of a body before the transfer waits.
const qint64 ReplyBufferSize = 4 * 1024 * 1024;
const qint64 PendingLimit = 8 * 1024 * 1024;
const qint64 PieceSize = 1024 * 1024;
// A transfer that brings no byte for this long has stalled; there is no limit to the whole.
const int DefaultStallTimeout = 60000;
// What a server that compresses a signature may send: the framing around its 64 bytes.
const qint64 EncodedSignatureLimit = 1024;
const QString WriteFailurePrefix = QStringLiteral("ApplUpdater::readReplyFinished: %1");

// A text as the user reads it, translated, and as the log keeps it, in English.
struct Wording
{
    QString shown;
    QString logged;
};

template<typename... Arguments> Wording wording(const char* source, const Arguments&... arguments)
{
    return { ApplUpdater::tr(source).arg(arguments...),
        QString::fromLatin1(source).arg(arguments...) };
}

QString sizeText(qint64 bytes)
{
    return QLocale::c().formattedDataSize(bytes);
}

// The signature lies at the installer's address with ".sig" after its path, before any query.
QString signatureUrl(const QString& installerUrl)
{
    QUrl url(installerUrl, QUrl::TolerantMode);
    url.setPath(url.path(QUrl::FullyEncoded) + QStringLiteral(".sig"), QUrl::StrictMode);
    return url.toString(QUrl::FullyEncoded);
}

} // namespace

ApplUpdater::ApplUpdater(ProcessLauncher* launcher)
    : QObject(launcher)
    , launcher(launcher)
{
    stallTimer.setSingleShot(true);
    stallTimer.setInterval(DefaultStallTimeout);
    connect(&stallTimer, &QTimer::timeout, this, &ApplUpdater::transferStalled);
}

ApplUpdater::~ApplUpdater()
{
    stopReader();
}

bool ApplUpdater::setApplUpdateInfo(const QString& text)
{
    if (!parseJson(text.isEmpty() ? getDefaultUpdateInfoJson() : text))
        return false;
    // Built aside and swapped in only when the document is accepted, so that a refused document
    // leaves what the last accepted one offered.
    const QJsonObject content = updateDocument.object().value(FormatVersionKey).toObject();
    if (content.isEmpty())
        return false;
    QList<WebUpdateInfo> webVersions;
    for (const QJsonValue& element : content.value(QStringLiteral("web_versions")).toArray()) {
        bool error = false;
        const WebUpdateInfo info(QString(), element.toObject(), &error);
        if (!info.isInvalid())
            webVersions.append(info);
    }
    QList<ApplUpdateInfo> updates;
    const QJsonObject appVersions = content.value(QStringLiteral("app_versions")).toObject();
    for (const QJsonValue& element : appVersions.value(QStringLiteral("updates")).toArray()) {
        bool error = false;
        updates.append(ApplUpdateInfo(element.toObject(), &error));
    }
    webUpdateInfoList.swap(webVersions);
    applUpdateInfoList.swap(updates);
    message = QStringLiteral("ApplUpdateInfo set.");
    return true;
}

bool ApplUpdater::parseJson(const QString& text)
{
    QJsonParseError parseError;
    updateDocument = QJsonDocument::fromJson(text.toUtf8(), &parseError);
    if (parseError.error == QJsonParseError::NoError)
        return true;
    errorMessage = QStringLiteral("Failed to parse JSON document: code[%1] message[%2]")
                       .arg(parseError.error)
                       .arg(parseError.errorString());
    return false;
}

QString ApplUpdater::getDefaultUpdateInfoJson() const
{
    const QJsonObject appVersions {
        { QStringLiteral("update_date"), QString() },
        { QStringLiteral("updates"), QJsonArray() },
    };
    const QJsonObject content {
        { QStringLiteral("app_versions"), appVersions },
        { QStringLiteral("web_versions"), QJsonArray() },
    };
    const QJsonObject root { { FormatVersionKey, content } };
    return QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Indented));
}

void ApplUpdater::setRegistry(Registry* registry)
{
    this->registry = registry;
}

QNetworkReply* ApplUpdater::startHttpAccess(const QString& url)
{
    delete networkAccessManager;
    networkAccessManager = new QNetworkAccessManager(this);
    connect(networkAccessManager, SIGNAL(finished(QNetworkReply*)), this,
        SLOT(replyFinished(QNetworkReply*)));
    QNetworkRequest request(QUrl(url, QUrl::TolerantMode));
    // Inflated as the writer takes it, so that a small compressed reply cannot fill the memory.
    BodyDecoder::acceptEncodings(request);
    QNetworkReply* reply = networkAccessManager->get(request);
    connect(reply, SIGNAL(downloadProgress(qint64, qint64)), this,
        SLOT(emitSignalUpdateProgress(qint64, qint64)));
    return reply;
}

QList<ApplUpdateInfo> ApplUpdater::getApplUpdateInfoList(const QString& applType) const
{
    QList<ApplUpdateInfo> entries;
    for (const ApplUpdateInfo& entry : applUpdateInfoList) {
        if (entry.isApplType(applType))
            entries.append(entry);
    }
    return entries;
}

EditorInfo ApplUpdater::findEditorInfo(const QString& version) const
{
    for (const ApplUpdateInfo& entry : getApplUpdateInfoList(Editor)) {
        if (entry.getVersion() == version)
            return EditorInfo(entry.getApplType(), QString(), entry.getVersion());
    }
    return EditorInfo(QString(), QString(), version);
}

bool ApplUpdater::getEditorDownloadInfo(const QString& version, QString& applName,
    QString& versionLabel, QString& url, QString& fileName)
{
    const EditorInfo reference = findEditorInfo(version);
    if (reference.isEmpty())
        return false;
    const QString target = launcher->getTargetSystemName();
    QString name, label, address, file;
    for (const ApplUpdateInfo& entry : applUpdateInfoList) {
        if (entry.getApplType() != reference.getApplType()
            || entry.getVersion() != reference.getVersionLabel())
            continue;
        label = entry.getVersionLabel();
        // A server may list a version once per target system: the installable list offers the
        // entry that has this target, so its installer is the one to fetch.
        if (!isInstallableHere(entry))
            continue;
        name = entry.getApplName();
        address = entry.urlByTarget.value(target);
        file = entry.fileNameByTarget.value(target);
        break;
    }
    if (address.isEmpty() || file.isEmpty()) {
        errorMessage = QStringLiteral("Download failed: unknown URL or file name: %1 %2 (%3)")
                           .arg(reference.getApplType(), label, target);
        return false;
    }
    applName = name;
    versionLabel = label;
    url = address;
    fileName = file;
    return true;
}

QList<ApplUpdateInfo> ApplUpdater::getInstallableVersionList(
    const QList<EditorInfo>& installedVersions, bool showAll) const
{
    QList<ApplUpdateInfo> candidates;
    for (const ApplUpdateInfo& entry : getApplUpdateInfoList(Editor)) {
        if (isInstallableHere(entry))
            candidates.append(entry);
    }
    if (!showAll) {
        // One entry per numeric major.minor: the earliest whose major.minor text matches that
        // of the group's last entry.
        QStringList keys;
        QHash<QString, QList<ApplUpdateInfo>> groups;
        for (const ApplUpdateInfo& entry : candidates) {
            const QString key = entry.getNumericMajorMinor();
            if (key.isEmpty())
                continue;
            if (!groups.contains(key))
                keys.append(key);
            groups[key].append(entry);
        }
        candidates.clear();
        for (const QString& key : keys) {
            const QList<ApplUpdateInfo>& group = groups[key];
            const QString lastText = group.last().getVersion();
            for (const ApplUpdateInfo& entry : group) {
                if (compareMajorMinor(entry.getVersion(), lastText) == 0) {
                    candidates.append(entry);
                    break;
                }
            }
        }
    }
    QSet<QString> installedTexts;
    for (const EditorInfo& installed : installedVersions)
        installedTexts.insert(installed.getVersion());
    QList<ApplUpdateInfo> offered;
    for (const ApplUpdateInfo& entry : candidates) {
        if (!installedTexts.contains(entry.getVersion()))
            offered.append(entry);
    }
    std::sort(offered.begin(), offered.end(),
        [](const ApplUpdateInfo& a, const ApplUpdateInfo& b) { return b.compareVersion(a) < 0; });
    return offered;
}

ApplUpdateInfo ApplUpdater::getRecentVersionInfo(const ApplVersion& installed) const
{
    if (installed.isLauncher())
        return ApplUpdateInfo();
    const EditorInfo reference = registry->getLatestVersion(installed.getApplType());
    return newestQualifying(
        [&](const ApplUpdateInfo& entry) { return entry.isNewerMajorMinor(reference); });
}

ApplUpdateInfo ApplUpdater::getUpdatingVersionInfo(const ApplVersion& installed) const
{
    if (installed.isLauncher())
        return ApplUpdateInfo();
    const EditorInfo reference = registry->getLatestRevision(installed);
    return newestQualifying(
        [&](const ApplUpdateInfo& entry) { return entry.isNewerRevision(reference); });
}

ApplUpdateInfo ApplUpdater::getNewVersionInfo(const QString& applType) const
{
    const EditorInfo reference = registry->getLatestVersion(applType);
    return newestQualifying([&](const ApplUpdateInfo& entry) {
        return entry.isApplType(applType) && (reference.isEmpty() || entry.isNewerThan(reference));
    });
}

WebUpdateInfo ApplUpdater::getWebUpdateInfo(const QString& type) const
{
    for (const WebUpdateInfo& entry : webUpdateInfoList) {
        if (!entry.isInvalid() && entry.getType() == type)
            return entry;
    }
    return WebUpdateInfo(type, QString(), QString());
}

bool ApplUpdater::isInstallableHere(const ApplUpdateInfo& entry) const
{
    const QString target = launcher->getTargetSystemName();
    return !entry.urlByTarget.value(target).isEmpty()
        && !entry.fileNameByTarget.value(target).isEmpty();
}

template<typename Qualifies> ApplUpdateInfo ApplUpdater::newestQualifying(Qualifies qualifies) const
{
    ApplUpdateInfo result;
    for (const ApplUpdateInfo& entry : applUpdateInfoList) {
        if (!qualifies(entry) || !isInstallableHere(entry))
            continue;
        if (result.isEmpty() || entry.compareVersion(result) > 0)
            result = entry;
    }
    return result;
}

bool ApplUpdater::startDownload(const QString& url, const QString& fileName)
{
    if (!isSafeFileName(fileName)) {
        errorMessage
            = QStringLiteral("Download refused: the file name is not a plain file name: %1")
                  .arg(fileName);
        launcher->writeLog(QStringLiteral("ApplUpdater::startDownload: %1").arg(errorMessage));
        return false;
    }
    // The new download replaces the manager and its replies, which the writer of the running one
    // may still be fed from.
    if (downloading)
        cancelDownload();
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::HomeLocation)
        + QStringLiteral("/Downloads");
    if (!QDir(folder).exists())
        QDir().mkdir(folder);
    downloadFilePath = QStringLiteral("%1/%2").arg(folder, fileName);
    downloadUrl = url;
    stage = Stage::Installer;
    installerHash = std::make_unique<Sha256>();
    startTransfer(url);
    message = QStringLiteral("Downloading is started.\nPlease wait...");
    downloading = true;
    return true;
}

void ApplUpdater::setStallTimeout(int msecs)
{
    stallTimer.setInterval(msecs);
}

bool ApplUpdater::replyFinished(QNetworkReply* reply)
{
    stallTimer.stop();
    // The length announced is that of the body as sent, which is what the decoder is fed.
    const QString failure
        = TransferCheck::failure(reply, body->getReceivedSize() + reply->bytesAvailable());
    if (!failure.isEmpty()) {
        failTransfer(failure);
        return false;
    }
    // An empty body brings no data, and so no writer yet.
    if (!replyReader && !startWriter())
        return false;
    // What is left may still inflate far: it is passed on as the writer makes room.
    closeWhenPassedOn = true;
    passBodyOn();
    return true;
}

void ApplUpdater::readReplyFinished(qlonglong bytesRead, qlonglong totalBytes)
{
    if (!isFromRunningDownload())
        return;
    replyReader->wait();
    const bool failed = replyReader->hasFailed();
    stopReader();
    if (failed) {
        failDownload(
            QStringLiteral("Failed to download: %1").arg(currentWriter()->getErrorMessage()),
            WriteFailurePrefix);
        return;
    }
    if (stage == Stage::Installer) {
        emit signalUpdateProgress(bytesRead, totalBytes);
        installerDigest = installerHash->hexResult();
        // The reply that carried the installer is done with: the signature gets a request of
        // its own, which replaces the manager and its replies.
        stage = Stage::Signature;
        startTransfer(signatureUrl(downloadUrl));
        return;
    }
    moveVerifiedFilesIntoPlace();
}

void ApplUpdater::emitSignalUpdateProgress(qlonglong bytesRead, qlonglong totalBytes)
{
    if (isFromRunningDownload() && stage == Stage::Installer)
        emit signalUpdateProgress(bytesRead, totalBytes);
}

void ApplUpdater::cancelDownload()
{
    stopReader();
    if (!downloading) {
        launcher->writeLog(
            QStringLiteral("ApplUpdater::cancelDownload: Downloading not yet started"));
        return;
    }
    abortTransfer();
    downloading = false;
    discardUnfinishedDownload();
    message = QStringLiteral("Download canceled: %1").arg(downloadFilePath);
    launcher->writeLog(QStringLiteral("ApplUpdater::cancelDownload: %1").arg(message));
}

bool ApplUpdater::openDownloadFile(bool waitForExit)
{
    const bool opened = openVerifiedInstaller(waitForExit);
    launcher->writeLog(
        QStringLiteral("ApplUpdater::openDownloadFile: %1").arg(opened ? message : errorMessage));
    return opened;
}

bool ApplUpdater::openUninstallerFile(const QString& path, bool waitForExit)
{
    const bool opened = openExecutableFile(path, waitForExit);
    launcher->writeLog(QStringLiteral("ApplUpdater::openUninstallerFile: %1")
                           .arg(opened ? message : errorMessage));
    return opened;
}

bool ApplUpdater::openExecutableFile(const QString& path, bool waitForExit)
{
    if (!QFile::exists(path)) {
        errorMessage = QStringLiteral("File not found: %1").arg(path);
        return false;
    }
    if (launcher->isMacTarget()) {
        if (QProcess::execute(QStringLiteral("/usr/bin/open"), { path }) != 0) {
            errorMessage = QStringLiteral("Failed to open file(QProcess::execute): %1").arg(path);
            return false;
        }
        message = QStringLiteral("File is opened(QProcess::execute): %1").arg(path);
        return true;
    }
    ProcessStarter starter(path);
    if (!starter.start(waitForExit)) {
        errorMessage
            = QStringLiteral("ApplUpdater::openExecutableFile: failed ShellExecuteEx %1").arg(path);
        return false;
    }
    // A program waited for that crashes or reports a failure has not done its work: an update
    // must not go on to remove the old version.
    if (waitForExit && starter.hasCrashed()) {
        errorMessage = QStringLiteral("ApplUpdater::openExecutableFile: %1 crashed").arg(path);
        return false;
    }
    if (waitForExit && starter.exitCode() != 0) {
        errorMessage = QStringLiteral("ApplUpdater::openExecutableFile: %1 ended with exit code %2")
                           .arg(path)
                           .arg(starter.exitCode());
        return false;
    }
    message = QStringLiteral("ApplUpdater::openExecutableFile: %1").arg(path);
    return true;
}

bool ApplUpdater::openVerifiedInstaller(bool waitForExit)
{
    if (!QFile::exists(downloadFilePath)) {
        errorMessage = QStringLiteral("File not found: %1").arg(downloadFilePath);
        return false;
    }
    // The download checked the file before it got its name; whatever holds the name now is
    // checked again before it runs. A file that fails is left alone: it is no longer ours.
    SignatureVerifier verifier(downloadFilePath);
    if (!verifier.verify()) {
        errorMessage = verifier.getErrorMessage();
        return false;
    }
    if (!ProcessStarter::makeOwnerExecutable(downloadFilePath)) {
        errorMessage
            = QStringLiteral("Failed to make the installer executable: %1").arg(downloadFilePath);
        return false;
    }
    return openExecutableFile(downloadFilePath, waitForExit);
}

bool ApplUpdater::isFromRunningDownload() const
{
    // A stopped reader leaves its last reports and its completion queued; they belong to no
    // download. Only the address of the sender is compared: the reader may be gone.
    const QObject* from = sender();
    return downloading && from && (from == networkReply || from == replyReader);
}

QString ApplUpdater::signaturePath() const
{
    return SignatureVerifier::signaturePath(downloadFilePath);
}

void ApplUpdater::startTransfer(const QString& url)
{
    body = std::make_unique<BodyDecoder>();
    handedOver = 0;
    closeWhenPassedOn = false;
    networkReply = startHttpAccess(url);
    // Qt stops reading the socket while the reply holds this much, and the engine stops taking
    // from the reply while the writer has as much to write: the body never piles up in memory.
    networkReply->setReadBufferSize(ReplyBufferSize);
    connect(networkReply, &QNetworkReply::readyRead, this, &ApplUpdater::replyDataArrived);
    connect(networkReply, &QNetworkReply::metaDataChanged, this, &ApplUpdater::replyDataArrived);
    stallTimer.start();
}

void ApplUpdater::replyDataArrived()
{
    if (!isFromRunningDownload())
        return;
    stallTimer.start();
    // An error's page is not written anywhere; the end of the reply reports the error.
    if (!TransferCheck::isSuccessStatus(networkReply)) {
        networkReply->skip(networkReply->bytesAvailable());
        return;
    }
    // The writer starts with the headers, so that a length that cannot be taken is refused
    // before any of the body is read.
    if (replyReader || startWriter())
        passBodyOn();
}

void ApplUpdater::pieceWritten()
{
    if (!isFromRunningDownload())
        return;
    // A transfer held back by a slow disk has not stalled.
    if (networkReply->isRunning())
        stallTimer.start();
    passBodyOn();
}

void ApplUpdater::transferStalled()
{
    if (!downloading)
        return;
    const Wording text
        = wording(QT_TR_NOOP("HTTP access failed: no data received for %1 seconds from %2"),
            QString::number(stallTimer.interval() / 1000.0), networkReply->url().toString());
    failDownload(text.shown, text.logged, QStringLiteral("ApplUpdater::transferStalled: %1"));
}

bool ApplUpdater::startWriter()
{
    if (!body->setEncodingOf(networkReply)) {
        failTransfer(body->getErrorMessage());
        return false;
    }
    if (!announcedLengthFits())
        return false;
    std::unique_ptr<BinaryFileWriter>& writer = currentWriter();
    writer = std::make_unique<BinaryFileWriter>(
        stage == Stage::Installer ? downloadFilePath : signaturePath());
    if (!writer->createFile()) {
        failDownload(QStringLiteral("Failed to download: %1").arg(writer->getErrorMessage()),
            WriteFailurePrefix);
        return false;
    }
    // The length of an encoded body says nothing of the bytes written.
    const QVariant announced = networkReply->header(QNetworkRequest::ContentLengthHeader);
    const qint64 total = announced.isValid() && !body->isEncoded() ? announced.toLongLong() : -1;
    replyReader = new ReplyReader(writer.get(), total);
    connect(replyReader, SIGNAL(signalWorkerComplete(qint64, qint64)), this,
        SLOT(readReplyFinished(qint64, qint64)));
    connect(replyReader, &ReplyReader::signalProgressChanged, this, &ApplUpdater::pieceWritten);
    replyReader->start(QThread::InheritPriority);
    return true;
}

void ApplUpdater::passBodyOn()
{
    QByteArray piece;
    while (replyReader->pendingBytes() < PendingLimit) {
        // Only as much is read off the reply as the decoder has used up, so that the reply's
        // buffer holds back the transfer.
        if (!body->hasPendingInput()) {
            if (networkReply->bytesAvailable() == 0)
                break;
            const QByteArray sent = networkReply->read(PieceSize);
            if (!takesSentBytes(sent.size()))
                return;
            body->feed(sent);
        }
        if (!body->decode(piece, PieceSize)) {
            failTransfer(body->getErrorMessage());
            return;
        }
        // A stream's framing may take bytes that bring nothing yet.
        if (piece.isEmpty())
            continue;
        if (!takesPiece(piece.size()))
            return;
        // Hashed here rather than by the writer, so that the two take turns with the disk's
        // speed rather than adding up.
        if (stage == Stage::Installer)
            installerHash->addData(piece.constData(), piece.size());
        replyReader->append(piece);
        handedOver += piece.size();
    }
    if (!closeWhenPassedOn || body->hasPendingInput() || networkReply->bytesAvailable() > 0)
        return;
    closeWhenPassedOn = false;
    if (!body->finish()) {
        failTransfer(body->getErrorMessage());
        return;
    }
    replyReader->closeInput();
}

bool ApplUpdater::announcedLengthFits()
{
    const QVariant announced = networkReply->header(QNetworkRequest::ContentLengthHeader);
    if (!announced.isValid())
        return true;
    // An encoded installer's length is that of its compressed bytes, which inflate to more.
    const qint64 length = announced.toLongLong();
    return stage == Stage::Signature ? takesSentBytes(length) : leavesMarginFree(length, 0);
}

bool ApplUpdater::takesSentBytes(qint64 size)
{
    if (stage == Stage::Installer)
        return true;
    const qint64 sent = body->getReceivedSize() + size;
    if (sent <= (body->isEncoded() ? EncodedSignatureLimit : SignatureVerifier::SignatureSize))
        return true;
    refuseSignatureOfSize(sent);
    return false;
}

bool ApplUpdater::takesPiece(qint64 size)
{
    if (stage == Stage::Signature) {
        if (handedOver + size <= SignatureVerifier::SignatureSize)
            return true;
        refuseSignatureOfSize(handedOver + size);
        return false;
    }
    const qint64 pending = replyReader->pendingBytes();
    return leavesMarginFree(pending + size, handedOver - pending);
}

bool ApplUpdater::leavesMarginFree(qint64 unwritten, qint64 written)
{
    if (unwritten == 0)
        return true;
    const QString folder = QFileInfo(downloadFilePath).absolutePath();
    FileSystemSpace space(folder);
    // A file system that cannot be asked shows its trouble when the file is written.
    if (!space.measure())
        return true;
    // The file's last block is taken whole.
    if (unwritten + space.blockSize() - 1 <= space.bytesAvailable() - FreeSpaceMargin)
        return true;
    // What is written so far goes with the failure.
    const Wording text = wording(QT_TR_NOOP("Disk space ran out in %1: the download needs at "
                                            "least %2 and %3 must stay free, but %4 is free."),
        folder, sizeText(written + unwritten), sizeText(FreeSpaceMargin),
        sizeText(space.bytesAvailable() + written));
    failDownload(text.shown, text.logged, WriteFailurePrefix);
    return false;
}

void ApplUpdater::refuseSignatureOfSize(qint64 size)
{
    failDownload(SignatureVerifier::wrongSizeRefusal(downloadFilePath, size), WriteFailurePrefix);
}

void ApplUpdater::failTransfer(const QString& failure)
{
    const QString prefix = QStringLiteral("ApplUpdater::replyFinished: %1");
    if (stage == Stage::Installer) {
        failDownload(QStringLiteral("HTTP access failed: %1").arg(failure), prefix);
        return;
    }
    const Wording text = wording(QT_TR_NOOP("The signature of %1 could not be downloaded: %2"),
        QFileInfo(downloadFilePath).fileName(), failure);
    failDownload(text.shown, text.logged, prefix);
}

void ApplUpdater::moveVerifiedFilesIntoPlace()
{
    SignatureVerifier verifier(downloadFilePath);
    verifier.setSignatureFile(signatureWriter->temporaryPath());
    if (!verifier.verifyDigest(installerDigest)) {
        failDownload(verifier.getErrorMessage(), WriteFailurePrefix);
        return;
    }
    // The signature first, and back to what was there when the installer cannot take its
    // name: a failure leaves the older installer and its signature as they were.
    if (!signatureWriter->updateFileKeepingFormer()) {
        failMove(*signatureWriter);
        return;
    }
    if (!installerWriter->updateFile()) {
        signatureWriter->restoreFormerFile();
        failMove(*installerWriter);
        return;
    }
    discardUnfinishedDownload();
    downloading = false;
    message = QStringLiteral("Download success: %1").arg(downloadFilePath);
    launcher->writeLog(QStringLiteral("ApplUpdater::readReplyFinished: %1").arg(message));
    emit signalDownloadFinished(message, true);
}

void ApplUpdater::failMove(const BinaryFileWriter& writer)
{
    failDownload(
        QStringLiteral("Failed to download: %1").arg(writer.getErrorMessage()), WriteFailurePrefix);
}

std::unique_ptr<BinaryFileWriter>& ApplUpdater::currentWriter()
{
    return stage == Stage::Installer ? installerWriter : signatureWriter;
}

void ApplUpdater::abortTransfer()
{
    stallTimer.stop();
    disconnect(networkAccessManager, nullptr, this, nullptr);
    disconnect(networkReply, nullptr, this, nullptr);
    networkReply->abort();
}

void ApplUpdater::stopReader()
{
    if (!replyReader)
        return;
    replyReader->stop();
    replyReader->wait();
    delete replyReader;
    replyReader = nullptr;
}

void ApplUpdater::failDownload(const QString& text, const QString& logPrefix)
{
    failDownload(text, text, logPrefix);
}

void ApplUpdater::failDownload(
    const QString& shown, const QString& logged, const QString& logPrefix)
{
    abortTransfer();
    stopReader();
    downloading = false;
    discardUnfinishedDownload();
    errorMessage = shown;
    launcher->writeLog(logPrefix.arg(logged));
    emit signalDownloadFinished(errorMessage, false);
}

void ApplUpdater::discardUnfinishedDownload()
{
    // The writers take their temporary files with them; what was under the final names before
    // the download is left as it was.
    installerWriter.reset();
    signatureWriter.reset();
}
