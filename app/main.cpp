#include "core/ApplInfo.h"
#include "core/ProcessLauncher.h"
#include "platform/PlatformFonts.h"
#include "ui/HighDpiScaling.h"
#include "ui/HomeForm.h"
#include "ui/LauncherUpdateWidget.h"
#include "ui/StyleSheet.h"

#include <QLockFile>
#include <QMessageBox>
#include <QTranslator>

int main(int argc, char* argv[])
{
    HighDpiScaling::enable();
    QTranslator translator;
    ProcessLauncher launcher(argc, argv);
    PlatformFonts::substituteWindowsFamilies();
    // Start-up shows its boxes (the proxy warning, the command-line failures) without a window.
    StyleSheet::applyDarkToApplication();
    if (!launcher.initialize(&translator)) {
        QMessageBox::critical(nullptr, QStringLiteral("Error"),
            QStringLiteral("Failed in initialize."), QMessageBox::Ok);
        return launcher.getExitCode();
    }
    if (launcher.hasLauncherUpdate()) {
        LauncherUpdateWidget window;
        window.setLauncher(&launcher);
        window.show();
        return QApplication::exec();
    }
    if (launcher.detectWhetherOpenWithFiles())
        return launcher.getExitCode();
    QLockFile lockFile(launcher.getApplInfo()->getLockFileName());
    if (launcher.detectWhetherAlreadyLaunched(&lockFile))
        return launcher.getExitCode();
    HomeForm window;
    window.setLauncher(&launcher);
    window.show();
    return QApplication::exec();
}
