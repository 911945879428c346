#pragma once

#include <QtGlobal>

// The resident memory of the test process, as /proc/self/status tells it, in kibibytes.
namespace ProcessMemory {
// Starts the peak anew at the present use; false when the system does not allow it.
bool resetPeak();
qint64 peakKiB();
qint64 currentKiB();
} // namespace ProcessMemory
