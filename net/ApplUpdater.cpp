/*
 * Works out from the update document which versions can be offered, and downloads, checks and
 * starts their installers. setApplUpdateInfo() fills two lists, and the version queries compare
 * these with the registry, which must be set first. A download runs twice through request,
 * replyFinished(), a reader thread and readReplyFinished(): once for the installer, once for its
 * signature, with stage telling which. The shared downloading flag separates the running download
 * from late reports of an ended one. Verification happens when the installer is opened, not when
 * the download ends.
 */
#include "ApplUpdater.h"

#include "core/ProcessLauncher.h"
#include "core/Registry.h"
#include "core/Utility.h"
#include "net/BinaryFileWriter.h"
#include "net/ReplyReader.h"
#include "net/TransferCheck.h"
#include "platform/ProcessStarter.h"
#include "platform/SignatureVerifier.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonParseError>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>

namespace {
const QString Editor = QStringLiteral("editor");
// The key at the top of the document under which its content lies. The built-in document uses it
// too, so both are read in the same way.
const QString FormatVersionKey = QStringLiteral("1.0.0");

// The file name comes from a document fetched over plain HTTP: it must name a file directly in
// the Downloads folder and nothing else.
bool isSafeFileName(const QString& name)
{
    // "setup.run" passes; "../setup.run", "a/b" and "a\b" do not. The test for a leading dot also
    // excludes "." and "..", which name folders.
    return !name.isEmpty() && !name.startsWith(QLatin1Char('.')) && !name.contains(QLatin1Char('/'))
        && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

// The signature lies at the installer's address with ".sig" after its path, before any query.
QString signatureUrl(const QString& installerUrl)
{
    QUrl url(installerUrl, QUrl::TolerantMode);
    // The path is taken out encoded and put back in strict mode, so that an escape such as %2F
    // stays as it is, neither decoded to a slash nor encoded again. A path ending in
    // "/setup.run?x=1" becomes "/setup.run.sig?x=1".
    url.setPath(url.path(QUrl::FullyEncoded) + QStringLiteral(".sig"), QUrl::StrictMode);
    return url.toString(QUrl::FullyEncoded);
}

} // namespace

ApplUpdater::ApplUpdater(ProcessLauncher* launcher)
    : QObject(launcher)
    , launcher(launcher)
{
}

ApplUpdater::~ApplUpdater()
{
    // Waits for the reader thread while the reply it copies from still exists; the manager that
    // owns the reply is a child of this object and goes later.
    stopReader();
}

// An empty text stands for the built-in document without offers. Any other text must be valid JSON
// with a non-empty object under the format key, or the call returns false.
bool ApplUpdater::setApplUpdateInfo(const QString& text)
{
    if (!parseJson(text.isEmpty() ? getDefaultUpdateInfoJson() : text))
        return false;
    // Built aside and swapped in only when the document is accepted, so that a refused document
    // leaves what the last accepted one offered.
    const QJsonObject content = updateDocument.object().value(FormatVersionKey).toObject();
    // A missing key and a value that is not an object both give an empty object here.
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
        // Entries are taken without a check at this point. One that lacks an installer for this
        // system is dropped later by isInstallableHere().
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
    // Overwritten even by a text that does not parse. The offers do not suffer, because the
    // queries read the two lists and not this document.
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
    // The lists are empty but the object holding them is not, so the document passes the emptiness
    // check in setApplUpdateInfo().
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

// Deleting the old manager also deletes its replies. A reader of such a reply must have ended
// before this call, and the caller must store the returned reply in networkReply, which otherwise
// points to a deleted object.
QNetworkReply* ApplUpdater::startHttpAccess(const QString& url)
{
    delete networkAccessManager;
    networkAccessManager = new QNetworkAccessManager(this);
    connect(networkAccessManager, SIGNAL(finished(QNetworkReply*)), this,
        SLOT(replyFinished(QNetworkReply*)));
    QNetworkReply* reply
        = networkAccessManager->get(QNetworkRequest(QUrl(url, QUrl::TolerantMode)));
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
    // A version that is not listed comes back with an empty type and the given version as its
    // label.
    return EditorInfo(QString(), QString(), version);
}

// Finds the installer of an editor version for this target system. The output arguments are
// assigned on success only; on failure the caller's values stay and errorMessage says what was
// missing.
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
        // Set before the target is checked, so that the error text can name the version even when
        // no entry has an installer for this system.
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

// Works in four steps: keep what can be installed here, thin out unless showAll is set, drop what
// is installed, sort newest first.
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
            // An entry without a numeric major.minor belongs to no group, so it appears only with
            // showAll.
            if (key.isEmpty())
                continue;
            // The hash has no order of its own; keys remembers the order in which the groups first
            // appeared.
            if (!groups.contains(key))
                keys.append(key);
            groups[key].append(entry);
        }
        candidates.clear();
        for (const QString& key : keys) {
            const QList<ApplUpdateInfo>& group = groups[key];
            const QString lastText = group.last().getVersion();
            for (const ApplUpdateInfo& entry : group) {
                // For 2.1.3, 2.1.1 and 2.0.5 in this order, group 2.1 ends with 2.1.1; the first
                // entry with the same major.minor is 2.1.3, so 2.1.3 and 2.0.5 remain.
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
        // Compared by exact version text, and after the thinning: if 2.1.3 stood for its group and
        // is installed, the group offers nothing, and 2.1.1 does not take its place.
        if (!installedTexts.contains(entry.getVersion()))
            offered.append(entry);
    }
    // True when b is older than a, which puts the newest first. Equal versions give false in both
    // directions, as std::sort requires.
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

// The comparison uses the latest revision that the registry finds for the given version, not that
// version itself, so a revision already installed beside it is not offered again.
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
        // With nothing of this type registered, each entry of the type qualifies and the newest
        // one wins.
        return entry.isApplType(applType) && (reference.isEmpty() || entry.isNewerThan(reference));
    });
}

WebUpdateInfo ApplUpdater::getWebUpdateInfo(const QString& type) const
{
    for (const WebUpdateInfo& entry : webUpdateInfoList) {
        if (!entry.isInvalid() && entry.getType() == type)
            return entry;
    }
    // An unlisted type gives an entry with empty texts, so callers can pass the result on without
    // a check.
    return WebUpdateInfo(type, QString(), QString());
}

// The URL and the file name must both exist for this target. getEditorDownloadInfo() demands the
// same pair, so an entry offered in the list can also be fetched.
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
        // Strictly newer, so of two entries with equal versions the first in the document is kept.
        if (result.isEmpty() || entry.compareVersion(result) > 0)
            result = entry;
    }
    return result;
}

// True means that the request is on its way; the outcome comes later through
// signalDownloadFinished. A refused file name returns before the running download is touched.
bool ApplUpdater::startDownload(const QString& url, const QString& fileName)
{
    if (!isSafeFileName(fileName)) {
        errorMessage
            = QStringLiteral("Download refused: the file name is not a plain file name: %1")
                  .arg(fileName);
        launcher->writeLog(QStringLiteral("ApplUpdater::startDownload: %1").arg(errorMessage));
        return false;
    }
    // The new download replaces the manager and its replies, which a reader of the running one
    // may still be copying from.
    if (downloading)
        cancelDownload();
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::HomeLocation)
        + QStringLiteral("/Downloads");
    if (!QDir(folder).exists())
        QDir().mkdir(folder);
    // The path and the stage change only after cancelDownload(), which uses the old values to
    // remove the files of the download it ends.
    downloadFilePath = QStringLiteral("%1/%2").arg(folder, fileName);
    downloadUrl = url;
    stage = Stage::Installer;
    networkReply = startHttpAccess(url);
    message = QStringLiteral("Downloading is started.\nPlease wait...");
    downloading = true;
    return true;
}

// Runs at the end of each request, so twice in a complete download. The finished reply is copied
// by a reader thread, which reports to readReplyFinished().
bool ApplUpdater::replyFinished(QNetworkReply* reply)
{
    const QString failure = TransferCheck::failure(reply);
    if (!failure.isEmpty()) {
        failDownload(QStringLiteral("HTTP access failed: %1").arg(failure),
            QStringLiteral("ApplUpdater::replyFinished: %1"));
        return false;
    }
    replyReader = new ReplyReader(reply);
    connect(replyReader, SIGNAL(signalWorkerComplete(qint64, qint64)), this,
        SLOT(readReplyFinished(qint64, qint64)));
    // Progress is passed on for the installer only; the small signature would send the display
    // back to its start.
    if (stage == Stage::Installer) {
        connect(replyReader, SIGNAL(signalProgressChanged(qint64, qint64)), this,
            SLOT(emitSignalUpdateProgress(qint64, qint64)));
    }
    replyReader->start(QThread::InheritPriority);
    return true;
}

void ApplUpdater::readReplyFinished(qlonglong bytesRead, qlonglong totalBytes)
{
    if (!isFromRunningDownload())
        return;
    if (stage == Stage::Installer)
        emit signalUpdateProgress(bytesRead, totalBytes);
    // The thread must have ended before its buffer is used here and the reader is deleted.
    replyReader->quit();
    replyReader->wait();
    const QString target = stage == Stage::Installer ? downloadFilePath : signaturePath();
    BinaryFileWriter writer(target);
    const bool written = writer.updateFile(replyReader->getBuffer());
    delete replyReader;
    replyReader = nullptr;
    if (!written) {
        failDownload(QStringLiteral("Failed to download: %1").arg(writer.getErrorMessage()),
            QStringLiteral("ApplUpdater::readReplyFinished: %1"));
        return;
    }
    if (stage == Stage::Installer) {
        // The reply that carried the installer is done with: the signature gets a request of
        // its own, which replaces the manager and its replies.
        stage = Stage::Signature;
        // The stage has already changed, so if this request fails, the cleanup also removes the
        // installer just written, which would have no signature.
        networkReply = startHttpAccess(signatureUrl(downloadUrl));
        return;
    }
    // Reached after the signature is stored, so success means that both files are on disk. Whether
    // they match is tested in openVerifiedInstaller().
    downloading = false;
    message = QStringLiteral("Download success: %1").arg(downloadFilePath);
    launcher->writeLog(QStringLiteral("ApplUpdater::readReplyFinished: %1").arg(message));
    emit signalDownloadFinished(message, true);
}

// Receives the reports of the network reply first and then those of the reader thread that copies
// it.
void ApplUpdater::emitSignalUpdateProgress(qlonglong bytesRead, qlonglong totalBytes)
{
    if (isFromRunningDownload() && stage == Stage::Installer)
        emit signalUpdateProgress(bytesRead, totalBytes);
}

void ApplUpdater::cancelDownload()
{
    // Done before anything else, since the reader may still be copying from the reply that is
    // aborted below.
    stopReader();
    if (!downloading) {
        launcher->writeLog(
            QStringLiteral("ApplUpdater::cancelDownload: Downloading not yet started"));
        return;
    }
    // Disconnected before abort(), which emits finished itself: replyFinished() would otherwise
    // treat the cancellation as a failure and announce it through signalDownloadFinished.
    disconnect(networkAccessManager, SIGNAL(finished(QNetworkReply*)), this,
        SLOT(replyFinished(QNetworkReply*)));
    disconnect(networkReply, SIGNAL(downloadProgress(qint64, qint64)), this,
        SLOT(emitSignalUpdateProgress(qint64, qint64)));
    networkReply->abort();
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
        // The exit code is that of the open command: it tells whether the file could be opened,
        // not how the opened program ended.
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

// Keeps a fixed order: the file must exist, its signature must verify, and only then is it made
// executable and started.
bool ApplUpdater::openVerifiedInstaller(bool waitForExit)
{
    if (!QFile::exists(downloadFilePath)) {
        errorMessage = QStringLiteral("File not found: %1").arg(downloadFilePath);
        return false;
    }
    SignatureVerifier verifier(downloadFilePath);
    if (!verifier.verify()) {
        errorMessage = verifier.getErrorMessage();
        // Both files go, so that another attempt has to begin with a new download.
        removeDownloadedFiles();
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
    // sender() is null outside a slot call, so a direct call does not count. During the signature
    // stage networkReply already points to the second request, and late reports of the first no
    // longer match.
    return downloading && from && (from == networkReply || from == replyReader);
}

QString ApplUpdater::signaturePath() const
{
    // The verifier's own rule names the file, so the download stores the signature under the name
    // that rule gives for the installer.
    return SignatureVerifier::signaturePath(downloadFilePath);
}

void ApplUpdater::stopReader()
{
    if (!replyReader)
        return;
    replyReader->quit();
    // Blocks the calling thread until the reader has ended; deleting a QThread that still runs
    // would end the program.
    replyReader->wait();
    delete replyReader;
    replyReader = nullptr;
}

// Common end of a failed request and a failed write. No reader is left at either call: the first
// comes before one is created, the second after it is deleted. The signal goes out last, when
// state and files are settled, because a connected slot may start a new download.
void ApplUpdater::failDownload(const QString& text, const QString& logPrefix)
{
    downloading = false;
    discardUnfinishedDownload();
    errorMessage = text;
    launcher->writeLog(logPrefix.arg(errorMessage));
    emit signalDownloadFinished(errorMessage, false);
}

void ApplUpdater::discardUnfinishedDownload()
{
    // Before the signature stage a file under the installer's name is an older download, which
    // the atomic write has left whole.
    if (stage == Stage::Signature)
        QFile::remove(downloadFilePath);
    QFile::remove(signaturePath());
}

// Removes the pair whatever the stage, unlike discardUnfinishedDownload(). A file that does not
// exist is no obstacle: the removal just reports false, which is ignored.
void ApplUpdater::removeDownloadedFiles()
{
    QFile::remove(downloadFilePath);
    QFile::remove(signaturePath());
}
