#pragma once

#include <QtGlobal>

class ProcessLauncher;

// The program's windows, in a library of their own (ZarmotLauncherWindows) that the program
// loads only when it shows one, so that a project opened from the command line does not load
// QtWebKit and what it pulls in. The program finds exec under EntryName.
namespace LauncherWindows {
enum Window { LauncherUpdate, Main };

// Shows the window, given the application object, and runs the event loop; the window is gone
// when it returns the loop's result.
int exec(ProcessLauncher* launcher, Window window);

using Entry = int (*)(ProcessLauncher* launcher, int window);
constexpr const char EntryName[] = "zarmotLauncherWindowsExec";
} // namespace LauncherWindows

extern "C" Q_DECL_EXPORT int zarmotLauncherWindowsExec(ProcessLauncher* launcher, int window);
