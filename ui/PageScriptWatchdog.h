#pragma once

// Stops a page script that runs past TimeLimit, so that a page cannot hold the window: the
// engine throws an exception that the page cannot catch at the script's next loop or call, and
// the window takes its events again. The engine tells no one of the stop; the log gets one line
// for each event of the window that a script held past the limit.
namespace PageScriptWatchdog {
constexpr int TimeLimit = 3000;

// Call once the application object exists and before the first web page of the process is made:
// the engine takes its limit as it starts, for every page of the process alike. Later calls do
// nothing.
void arm();
} // namespace PageScriptWatchdog
