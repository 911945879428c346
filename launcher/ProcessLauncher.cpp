#include "ProcessLauncher.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMessageBox>
#include <QStandardPaths>
#include <QThread>
#include <QTranslator>

#include "core/ApplInfo.h"
#include "core/EditorDocManager.h"
#include "core/FileLock.h"
#include "core/Registry.h"
#include "core/ScreenInfo.h"
#include "core/WebUpdateInfo.h"
#include "launcher/ApplUpdater.h"
#include "launcher/EditorLaunch.h"
#include "launcher/OfflineFile.h"
#include "net/OfflineFileManager.h"
#include "net/ProxyHelper.h"

namespace {
const QString UpdateInfoKey = QStringLiteral("launcher_info_web");
// Short enough for a save to follow the lock's release at once, as a user sees it.
constexpr int SaveAgainMs = 100;

// The box is modal: the call returns when the user has closed it, so start-up stands still
// meanwhile.
void showError(const QString& text)
{
    QMessageBox::critical(nullptr, ProcessLauncher::tr("Error"), text, QMessageBox::Ok);
}
} // namespace

ProcessLauncher::ProcessLauncher(int& argc, char** argv)
    : ApplLauncher(argc, argv)
    , httpAccessUtility(this)
    , networkAccessHelper(nullptr)
    , timer(this)
    , refreshNotifier(0, 1, 0, 0)
    , saveTimer(this)
{
    saveTimer.setInterval(SaveAgainMs);
    connect(&saveTimer, &QTimer::timeout, this, &ProcessLauncher::saveAgain);
    const QStringList all = QCoreApplication::arguments();
    for (int i = 1; i < all.size(); ++i) {
        arguments.append(all.at(i));
        writeLog(QStringLiteral("ApplLauncher::ApplLauncher: Launcher arguments[%1]: %2")
                     .arg(i)
                     .arg(all.at(i)));
    }
}

ProcessLauncher::~ProcessLauncher()
{
    saveTimer.stop();
    timer.stop();
    refreshNotifier.stop();
}

// Returns true only when every required stage has passed. A missing translation or an unsuitable
// proxy does not stop start-up. The update stage comes last because it takes its address from
// applInfo, its fallback copy from the offline index and its installed versions from registry.
bool ProcessLauncher::initialize(QTranslator* translator)
{
    // Comes first because the test switch decides how ApplInfo is constructed.
    const bool testMode = scanArguments();
    screenInfo = new ScreenInfo(this);
    exitCode = 1;
    const QString dataFolder
        = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    ensureFolder(dataFolder + QStringLiteral("/Pelmar"));
    ensureFolder(dataFolder + QStringLiteral("/Pelmar/ZarmotLauncher"));
    if (!readApplInfo(testMode)) {
        writeLog(QStringLiteral("ProcessLauncher::initialize: %1").arg(applInfo->errorMessage));
        return false;
    }
    writeLog(QStringLiteral("ProcessLauncher::initialize: %1").arg(applInfo->message));
    // Needs the locale from the state file, and has to precede the proxy check, whose message goes
    // through tr() and would otherwise appear untranslated.
    installTranslation(translator);
    checkProxySettings();
    if (!readRegistry()) {
        writeLog(
            QStringLiteral("ProcessLauncher::initialize: %1").arg(registry->getErrorMessage()));
        return false;
    }
    writeLog(QStringLiteral("ProcessLauncher::initialize: %1").arg(registry->getMessage()));
    if (!EditorLaunch::getLauncherVersion(*this))
        return false;
    if (!readOfflineFileInfo()) {
        writeLog(QStringLiteral("ProcessLauncher::initialize: %1")
                     .arg(offlineFileManager->getErrorMessage()));
        return false;
    }
    writeLog(
        QStringLiteral("ProcessLauncher::initialize: %1").arg(offlineFileManager->getMessage()));
    if (!prepareApplUpdater())
        return false;
    exitCode = 0;
    return true;
}

// Sorts the arguments into switches and files. When several existing files are named, the last one
// stays in openFilePath; a text that is neither a switch nor an existing file is passed over.
bool ProcessLauncher::scanArguments()
{
    bool testMode = false;
    for (const QString& text : qAsConst(arguments)) {
        // Every absolute path here begins with "/", so a text naming an existing file is a file
        // even then; any other text beginning with "/" or "-" is a switch.
        const bool existing = QFile::exists(text);
        const bool isSwitch
            = text.startsWith(QLatin1Char('-')) || (text.startsWith(QLatin1Char('/')) && !existing);
        if (isSwitch) {
            // One leading character is dropped and the rest is compared by its beginning, ignoring
            // case: "-test" and "/TestRun" turn test mode on, while "--test" leaves "-test" and
            // does not.
            const QString name = text.mid(1);
            if (name.startsWith(QLatin1String("test"), Qt::CaseInsensitive))
                testMode = true;
            continue;
        }
        // Made absolute so that the path still holds if the working directory changes or the
        // editor runs in another one.
        if (existing)
            openFilePath = QFileInfo(text).absoluteFilePath();
    }
    return testMode;
}

// Loads the state file; if that fails, creates it and loads it again, so that a successful result
// always comes from reading the file. On failure applInfo stays set, because initialize() takes
// the error text from it.
bool ProcessLauncher::readApplInfo(bool testMode)
{
    const QString folder = getStateFolder();
    ensureFolder(folder);
    applInfo = new ApplInfo(
        QStringLiteral("%1/%2").arg(folder, QStringLiteral("ZarmotManager.json")), testMode, this);
    if (applInfo->loadFile())
        return true;
    if (!applInfo->createFile())
        return false;
    writeLog(QStringLiteral("ProcessLauncher::readApplInfo: %1").arg(applInfo->message));
    return applInfo->loadFile();
}

void ProcessLauncher::installTranslation(QTranslator* translator)
{
    QString locale;
    EditorLaunch::getLocale(*this, locale);
    // The texts in the source are already in this language, so no translation is loaded. A failed
    // load below has the same effect: the source texts are shown.
    if (locale == QLatin1String("en_US"))
        return;
    if (!translator->load(QStringLiteral(":/i18n/launcherapp_%1").arg(locale)))
        return;
    // Qt keeps only a pointer to the translator, so the caller's object must live as long as its
    // texts are needed.
    QCoreApplication::installTranslator(translator);
    writeLog(QStringLiteral("ProcessLauncher::installTranslator: loaded successfully"));
}

// Looks for a proxy given by IP address, first in the environment and then in the registry
// settings. One found in the environment is applied at once and the registry is not asked. If the
// environment names a host and the registry gives an IP address, the registry's proxy is applied
// and the message is still shown.
void ProcessLauncher::checkProxySettings()
{
    const int fromEnvironment = ProxyHelper().detectProxy(false);
    if (fromEnvironment == ProxyHelper::ProxyIpAddress) {
        ProxyHelper().applyProxy(false);
        return;
    }
    const int fromRegistry = ProxyHelper().detectProxy(true);
    if (fromRegistry == ProxyHelper::ProxyIpAddress)
        ProxyHelper().applyProxy(true);
    const auto unusable = [](int status) {
        return status == ProxyHelper::ProxyAutoConfig || status == ProxyHelper::ProxyHostName;
    };
    if (!unusable(fromEnvironment) && !unusable(fromRegistry))
        return;
    showError(tr(
        "An incompatible proxy setting was detected.\nThis software may not operate properly, "
        "such as display of a web page.\n\nThe corresponding proxy settings are as follows.\n* A "
        "proxy server is manually specified.\n* The proxy is specified by the IP address(not the "
        "domain name).\n\nFor details, refer to the online manual.\n"));
}

// Makes a new Registry at each call. The update engine keeps the pointer it got in
// updateInfoAccepted(), so after a later call it works with the earlier object until
// prepareApplUpdater() has run again.
bool ProcessLauncher::readRegistry()
{
    const QString folder = getCatalogueFolder();
    ensureFolder(folder);
    const QString path
        = QStringLiteral("%1/%2").arg(folder, QStringLiteral("ZarmotApplications.json"));
    registry = new Registry(path, this);
    writeLog(
        QStringLiteral("ProcessLauncher::readRegistry: TargetSystemName=%1, RegistryFileName=%2")
            .arg(getTargetSystemName(), path));
    return registry->readFile();
}

// Follows the load, create, load again pattern of readApplInfo(). It has to run before
// prepareApplUpdater(), which saves and restores its document through this manager.
bool ProcessLauncher::readOfflineFileInfo()
{
    const QString folder = getLauncherDataFolder();
    ensureFolder(folder);
    offlineFileManager = new OfflineFileManager(
        QStringLiteral("%1/%2").arg(folder, QStringLiteral("OfflineFiles.json")), this);
    if (offlineFileManager->loadFile())
        return true;
    if (!offlineFileManager->createFile())
        return false;
    writeLog(QStringLiteral("ProcessLauncher::readOfflineFileInfo: %1")
                 .arg(offlineFileManager->getMessage()));
    return offlineFileManager->loadFile();
}

// Tries the server's document first and the offline copy second. Without a stored copy the
// restored text is empty, and the engine then takes its built-in document that offers nothing, so
// a first start without a network still succeeds. False means that the stored copy was refused as
// well.
bool ProcessLauncher::prepareApplUpdater()
{
    const QString url = applInfo->getUrl(UpdateInfoKey, QString());
    const bool fetched = httpAccessUtility.httpGet(url);
    if (fetched) {
        writeLog(QStringLiteral(
            "ProcessLauncher::prepareApplUpdater: ApplUpdateInfo is completely loaded "
            "from server: [%1]")
                     .arg(url));
    } else {
        writeLog(QStringLiteral(
            "ProcessLauncher::prepareApplUpdater: Failed to load ApplUpdateInfo from "
            "server: [%1]")
                     .arg(url));
        writeLog(QStringLiteral("ProcessLauncher::prepareApplUpdater: %1")
                     .arg(httpAccessUtility.getErrorMessage()));
    }
    // Created once and kept over refreshes, so that a running download and the connections to the
    // engine's signals survive.
    if (!applUpdater)
        applUpdater = new ApplUpdater(this);
    if (fetched) {
        const QString text = httpAccessUtility.getContents();
        // Only a document that the engine takes may replace the copy that later starts fall
        // back on; a refused one counts as no answer from the server.
        if (handUpdateInfo(text)) {
            // The result is not needed: without a new copy this run still has the accepted
            // document.
            OfflineFile::saveOfflineFile(this, url, text);
            return updateInfoAccepted();
        }
        writeLog(QStringLiteral(
            "ProcessLauncher::prepareApplUpdater: Refused ApplUpdateInfo from server: [%1]")
                     .arg(url));
    }
    if (!handUpdateInfo(OfflineFile::restoreOfflineFile(this, url)))
        return false;
    return updateInfoAccepted();
}

bool ProcessLauncher::handUpdateInfo(const QString& text)
{
    if (applUpdater->setApplUpdateInfo(text))
        return true;
    writeLog(
        QStringLiteral("ProcessLauncher::prepareApplUpdater: %1").arg(applUpdater->errorMessage));
    return false;
}

// Gives the engine the registry, which its version queries dereference, so it must come before any
// of them. It returns true so that both paths of prepareApplUpdater() can end with it.
bool ProcessLauncher::updateInfoAccepted()
{
    applUpdater->setRegistry(registry);
    writeLog(QStringLiteral("ProcessLauncher::prepareApplUpdater: %1").arg(applUpdater->message));
    return true;
}

void ProcessLauncher::refreshUpdateInfo()
{
    if (!prepareApplUpdater())
        return;
    screenInfo->emitSignalRefreshButtonClicked();
    const bool newsUpToDate = applInfo->isWebVersionUpToDate(
        WebUpdateInfo::NewsWeb, applUpdater->getWebUpdateInfo(WebUpdateInfo::NewsWeb));
    const bool howtoUpToDate = applInfo->isWebVersionUpToDate(
        WebUpdateInfo::HowtoWeb, applUpdater->getWebUpdateInfo(WebUpdateInfo::HowtoWeb));
    emit screenInfo->signalUptodateWebVersionNoticed(!newsUpToDate, !howtoUpToDate);
}

bool ProcessLauncher::hasLauncherUpdate()
{
    return !applUpdater->getNewVersionInfo(QStringLiteral("launcher")).isEmpty();
}

bool ProcessLauncher::detectWhetherOpenWithFiles()
{
    if (arguments.isEmpty()) {
        writeLog(QStringLiteral(
            "ProcessLauncher::detectWhetherOpenWithFiles: no files opened with launcher"));
        return false;
    }
    if (openFilePath.isEmpty())
        return false;
    if (EditorDocManager::getDocumentType(openFilePath) == UnsupportedProject) {
        showError(tr("This file has unsupported extension.\n%1").arg(openFilePath));
        return true;
    }
    EditorInfo editor;
    if (applInfo->hasSelectedVersion()) {
        editor = registry->findVersion(applInfo->getSelectedVersion());
        if (editor.isEmpty()) {
            showError(tr(
                "Failed to launch default editor.\nPlease launch Zarmot Launcher, and confirm the "
                "installation by 'Manage Zarmot Editor'."));
            return true;
        }
    } else {
        EditorInfo recorded;
        {
            EditorDocManager manager(this, openFilePath);
            manager.createDocument();
            if (!manager.getEditorVersion(recorded)) {
                showError(tr(
                    "Failed to open project file.\n\nPlease confirm the file is not corrupted."));
                return true;
            }
        }
        editor = registry->findEditorForVersion(recorded);
        if (editor.isEmpty()) {
            showError(tr("Failed to launch editor.\nPlease launch Zarmot Launcher, and confirm the "
                         "installation by 'Manage Zarmot Editor'."));
            return true;
        }
    }
    if (!openFileByApplication(openFilePath, editor.getPath())) {
        exitCode = 1;
        return true;
    }
    // The editor has started: nobody waits for this run any more, while the other runs that a
    // file manager started with it save one after another.
    const ApplInfo::Edit edit(*applInfo, FileLock::LongWaitMs);
    addOpenedFileHistory(editor, openFilePath);
    return true;
}

// Waits up to 100 milliseconds for the lock. On success the lock stays held through the caller's
// QLockFile, which therefore must live as long as the launcher runs.
bool ProcessLauncher::detectWhetherAlreadyLaunched(QLockFile* lockFile)
{
    if (lockFile->tryLock(100))
        return false;
    exitCode = 1;
    QMessageBox::warning(
        nullptr, tr("warning"), tr("Zarmot Launcher is already launched."), QMessageBox::Ok);
    return true;
}

bool ProcessLauncher::addOpenedFileHistory(EditorInfo editor, QString filePath)
{
    // Nothing to record counts as success.
    if (filePath.isEmpty())
        return true;
    const HistoryInfo entry(
        editor.getApplType(), editor.getEdition(), editor.getVersion(), filePath);
    return appendHistoryInfo(entry);
}

bool ProcessLauncher::appendHistoryInfo(HistoryInfo entry)
{
    const ApplInfo::Edit edit(*applInfo);
    applInfo->appendHistoryInfo(entry);
    return saveEdit(QStringLiteral("ProcessLauncher::appendHistoryInfo: %1"),
        tr("Add %1 to the recent projects").arg(entry.getOpenFilePath()));
}

EditorInfo ProcessLauncher::findInstalledEditor(const ApplVersion& version)
{
    const EditorInfo wanted(version.getApplType(), version.getEdition(), version.getVersion());
    return registry->findEditorForVersion(wanted);
}

bool ProcessLauncher::fileExists(const QString& path)
{
    if (QFile::exists(path))
        return true;
    writeLog(QStringLiteral("ProcessLauncher::fileExists: File does not exist: %1").arg(path));
    return false;
}

bool ProcessLauncher::addPinnedVersionInfo(EditorInfo version)
{
    const ApplInfo::Edit edit(*applInfo);
    applInfo->addPinnedVersionInfo(version);
    return saveEdit(QStringLiteral("ProcessLauncher::addPinnedVersionInfo: %1"),
        tr("Pin %1 ver %2").arg(version.getApplName(), version.getVersionLabel()));
}

bool ProcessLauncher::deletePinnedVersionInfo(EditorInfo version)
{
    const ApplInfo::Edit edit(*applInfo);
    applInfo->deletePinnedVersionInfo(version);
    return saveEdit(QStringLiteral("ProcessLauncher::deletePinnedVersionInfo: %1"),
        tr("Unpin %1 ver %2").arg(version.getApplName(), version.getVersionLabel()));
}

bool ProcessLauncher::deleteHistoryInfo(HistoryInfo entry)
{
    const ApplInfo::Edit edit(*applInfo);
    applInfo->deleteHistoryInfo(entry);
    return saveEdit(QStringLiteral("ProcessLauncher::deleteHistoryInfo: %1"),
        tr("Remove %1 from the recent projects").arg(entry.getOpenFilePath()));
}

bool ProcessLauncher::saveEdit(const QString& prefix, const QString& change)
{
    writeLog(prefix.arg(applInfo->message));
    return saveState(prefix, change);
}

bool ProcessLauncher::saveState(const QString& prefix, const QString& change)
{
    const bool saved = saveApplInfo();
    logSave(prefix, saved);
    return saved || saveLater(prefix, change);
}

void ProcessLauncher::logSave(const QString& prefix, bool saved)
{
    writeLog(prefix.arg(saved ? applInfo->message : applInfo->errorMessage));
}

bool ProcessLauncher::saveLater(const QString& prefix, const QString& change)
{
    // Outside an event loop no window is on screen, and the save has waited all it could.
    if (QThread::currentThread()->loopLevel() == 0)
        return false;
    // The change stays in memory, and the window shows it as made: a page that showed the state
    // on disk beside it would show two defaults. The close tells the user should it stay unsaved.
    unsavedChanges.append(change);
    if (!applInfo->metBusyLock())
        return true;
    saveTimer.start();
    writeLog(prefix.arg(QStringLiteral("Saving again once the lock is free")));
    return true;
}

void ProcessLauncher::saveAgain()
{
    // Another save has written the changes meanwhile.
    if (!applInfo->hasUnsavedChanges()) {
        saveTimer.stop();
        unsavedChanges.clear();
        return;
    }
    // One attempt only: the window must not wait.
    const ApplInfo::Edit edit(*applInfo, 0);
    const bool saved = applInfo->updateFile();
    if (!saved && applInfo->metBusyLock())
        return;
    saveTimer.stop();
    logSave(QStringLiteral("ProcessLauncher::saveAgain: %1"), saved);
    if (saved)
        unsavedChanges.clear();
}

void ProcessLauncher::saveBeforeExit()
{
    saveTimer.stop();
    if (unsavedChanges.isEmpty())
        return;
    bool saved = !applInfo->hasUnsavedChanges();
    if (!saved) {
        const ApplInfo::Edit edit(*applInfo, FileLock::LongWaitMs);
        saved = applInfo->updateFile();
        logSave(QStringLiteral("ProcessLauncher::saveBeforeExit: %1"), saved);
    }
    if (!saved)
        tellUnsavedChanges();
    unsavedChanges.clear();
}

void ProcessLauncher::tellUnsavedChanges()
{
    QStringList lines;
    for (const QString& change : qAsConst(unsavedChanges))
        lines.append(QStringLiteral("- ") + change);
    const QString reason = applInfo->metBusyLock()
        ? tr("Another run of Zarmot Launcher held the lock file for two minutes:\n%1")
              .arg(applInfo->lockPath())
        : tr("The state file could not be written:\n%1").arg(applInfo->filePath());
    showError(tr("These changes were not saved:\n%1\n\n%2").arg(lines.join('\n'), reason));
}

QList<ApplUpdateInfo> ProcessLauncher::getInstallableVersionList()
{
    // Stays false if the setting yields no value, which gives the shortened list.
    bool allowAll = false;
    applInfo->getAllowAllVersions(allowAll);
    return applUpdater->getInstallableVersionList(registry->getReleaseEditorList(), allowAll);
}

QString ProcessLauncher::getWebUrl(const QString& webKey)
{
    return applInfo->getUrl(webKey, QString());
}

void ProcessLauncher::updateWebVersion(const QString& webKey)
{
    applInfo->setWebVersion(webKey, applUpdater->getWebUpdateInfo(webKey));
    if (!applInfo->hasUnsavedChanges())
        return;
    saveLater(QStringLiteral("ProcessLauncher::updateWebVersion: %1"),
        webKey == WebUpdateInfo::NewsWeb ? tr("Mark the news page as read")
                                         : tr("Mark the how-to page as read"));
}

bool ProcessLauncher::saveApplInfo()
{
    return applInfo->updateFile();
}

bool ProcessLauncher::updateOfflineFileInfo()
{
    return offlineFileManager->updateFile();
}
