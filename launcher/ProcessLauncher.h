#pragma once

#include <QList>
#include <QStringList>
#include <QTimer>

#include "core/ApplUpdateInfo.h"
#include "core/DateTimeNotifier.h"
#include "core/EditorInfo.h"
#include "core/HistoryInfo.h"
#include "launcher/ApplLauncher.h"
#include "net/HTTPAccessUtility.h"
#include "net/NetworkAccessHelper.h"

class ApplInfo;
class ApplUpdater;
class OfflineFileManager;
class QLockFile;
class QTranslator;
class Registry;
class ScreenInfo;

// The application object: owns everything that lives for the whole run, performs start-up in
// fixed stages and offers the operations that the pages call.
class ProcessLauncher : public ApplLauncher
{
    Q_OBJECT

public:
    ProcessLauncher(int& argc, char** argv);
    ~ProcessLauncher() override;

    bool initialize(QTranslator* translator);
    bool readApplInfo(bool testMode);
    bool readRegistry();
    bool readOfflineFileInfo();
    bool prepareApplUpdater();
    void refreshUpdateInfo();
    bool hasLauncherUpdate();
    bool detectWhetherOpenWithFiles();
    bool detectWhetherAlreadyLaunched(QLockFile* lockFile);

    bool addOpenedFileHistory(EditorInfo editor, QString filePath);
    bool appendHistoryInfo(HistoryInfo entry);
    EditorInfo findInstalledEditor(const ApplVersion& version);
    bool fileExists(const QString& path);

    bool addPinnedVersionInfo(EditorInfo version);
    bool deletePinnedVersionInfo(EditorInfo version);
    bool deleteHistoryInfo(HistoryInfo entry);
    QList<ApplUpdateInfo> getInstallableVersionList();
    QString getWebUrl(const QString& webKey);
    void updateWebVersion(const QString& webKey);
    bool saveApplInfo();
    // Saves the state file and logs the outcome with the prefix. In the main window, a save that
    // fails counts as made: the change stays in memory, a save that another run's lock refused is
    // made again in the background as soon as the lock is free, and change names it for the user
    // should it still be unsaved when the window closes.
    bool saveState(const QString& prefix, const QString& change);
    // Once the main window has closed: makes the save that still waits for the lock, waiting as
    // long as a run without a window does, and tells the user what could not be saved.
    void saveBeforeExit();
    bool updateOfflineFileInfo();

    ApplInfo* getApplInfo() const { return applInfo; }
    Registry* getRegistry() const { return registry; }
    ApplUpdater* getApplUpdater() const { return applUpdater; }
    ScreenInfo* getScreenInfo() const { return screenInfo; }
    OfflineFileManager* getOfflineFileManager() const { return offlineFileManager; }
    NetworkAccessHelper& getNetworkAccessHelper() { return networkAccessHelper; }
    // For tests that shorten the fetch's time limits.
    HTTPAccessUtility& getHTTPAccessUtility() { return httpAccessUtility; }
    QTimer& getTimer() { return timer; }
    DateTimeNotifier& getRefreshNotifier() { return refreshNotifier; }
    int getExitCode() const { return exitCode; }
    QString getOpenFilePath() const { return openFilePath; }

private:
    // Returns whether a test switch was among the arguments.
    bool scanArguments();
    void installTranslation(QTranslator* translator);
    void checkProxySettings();
    // Hands a document text to the update engine; false, logged, when the engine refuses it.
    bool handUpdateInfo(const QString& text);
    bool updateInfoAccepted();
    // Logs the edit's status text, then saves as saveState does.
    bool saveEdit(const QString& prefix, const QString& change);
    // Whether the failed save can be made later: it was asked for in the main window.
    bool saveLater(const QString& prefix, const QString& change);
    // Logs the save's status or error text with the prefix.
    void logSave(const QString& prefix, bool saved);
    void saveAgain();
    void tellUnsavedChanges();

    HTTPAccessUtility httpAccessUtility;
    Registry* registry = nullptr;
    ApplInfo* applInfo = nullptr;
    ApplUpdater* applUpdater = nullptr;
    NetworkAccessHelper networkAccessHelper;
    OfflineFileManager* offlineFileManager = nullptr;
    ScreenInfo* screenInfo = nullptr;
    QTimer timer;
    DateTimeNotifier refreshNotifier;
    int exitCode = 1;
    QStringList arguments;
    QString openFilePath;
    // Makes the saves that wait for another run's lock.
    QTimer saveTimer;
    // What the user changed since the last save, while a save waits for the lock or has failed.
    QStringList unsavedChanges;
};
