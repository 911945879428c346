/*
 * Creates the requested window on the stack, gives it the launcher before showing it, and returns
 * the event loop's result after the window has been destroyed.
 */
#include "LauncherWindows.h"

#include <QApplication>

#include "ui/HomeForm.h"
#include "ui/LauncherUpdateWidget.h"

namespace LauncherWindows {

namespace {
template<typename Window> int show(ProcessLauncher* launcher)
{
    Window window;
    window.setLauncher(launcher);
    window.show();
    return QApplication::exec();
}
} // namespace

int exec(ProcessLauncher* launcher, Window window)
{
    return window == LauncherUpdate ? show<LauncherUpdateWidget>(launcher)
                                    : show<HomeForm>(launcher);
}

} // namespace LauncherWindows

// The plain int is converted back to the enum here: 0 is LauncherUpdate, 1 is Main.
int zarmotLauncherWindowsExec(ProcessLauncher* launcher, int window)
{
    return LauncherWindows::exec(launcher, static_cast<LauncherWindows::Window>(window));
}
