#pragma once

#include <functional>

// Runs a call as the main window runs its slots: inside an event loop, where the launcher's
// saves wait only briefly for the lock and a failed one is kept for later.
namespace WindowLoop {
// The call's result.
bool call(const std::function<bool()>& action);
} // namespace WindowLoop
