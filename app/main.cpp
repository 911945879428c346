#include <QLibrary>
#include <QLockFile>
#include <QMessageBox>
#include <QTranslator>

#include "core/ApplInfo.h"
#include "launcher/ProcessLauncher.h"
#include "platform/CLocaleScope.h"
#include "platform/PlatformFonts.h"
#include "ui/HighDpiScaling.h"
#include "ui/LauncherWindows.h"
#include "ui/StyleSheet.h"

namespace {
// The box of a start-up that failed, untranslated.
void showStartUpFailure()
{
    QMessageBox::critical(
        nullptr, QStringLiteral("Error"), QStringLiteral("Failed in initialize."), QMessageBox::Ok);
}

// The loader words its reason as the load fails, in the user's language unless the thread runs
// in the C locale meanwhile; that reason goes to the log, which stays in English.
LauncherWindows::Entry resolveEntry(QLibrary& library)
{
    const CLocaleScope englishReasons;
    return reinterpret_cast<LauncherWindows::Entry>(library.resolve(LauncherWindows::EntryName));
}

// Loads the window library beside the program; without it no window can be shown, which is a
// start-up that failed. Every symbol that it takes from the program and from Qt is looked up as
// it loads, so that a library of another build fails here, not in the middle of a run.
int execWindow(ProcessLauncher& launcher, LauncherWindows::Window window)
{
    QLibrary library(QCoreApplication::applicationDirPath() + QStringLiteral("/")
        + QStringLiteral(ZARMOT_WINDOW_LIBRARY));
    library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    const LauncherWindows::Entry entry = resolveEntry(library);
    if (!entry) {
        launcher.writeLog(
            QStringLiteral("main: Failed to load the windows: %1").arg(library.errorString()));
        showStartUpFailure();
        return 1;
    }
    return entry(&launcher, window);
}
} // namespace

int main(int argc, char* argv[])
{
    HighDpiScaling::enable();
    QTranslator translator;
    ProcessLauncher launcher(argc, argv);
    PlatformFonts::substituteWindowsFamilies();
    // Start-up shows its boxes (the proxy warning, the command-line failures) without a window.
    StyleSheet::applyDarkToApplication();
    if (!launcher.initialize(&translator)) {
        showStartUpFailure();
        return launcher.getExitCode();
    }
    if (launcher.hasLauncherUpdate())
        return execWindow(launcher, LauncherWindows::LauncherUpdate);
    if (launcher.detectWhetherOpenWithFiles())
        return launcher.getExitCode();
    QLockFile lockFile(launcher.getApplInfo()->getLockFileName());
    if (launcher.detectWhetherAlreadyLaunched(&lockFile))
        return launcher.getExitCode();
    const int result = execWindow(launcher, LauncherWindows::Main);
    launcher.saveBeforeExit();
    return result;
}
