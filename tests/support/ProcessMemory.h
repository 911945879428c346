#pragma once

#include <QString>
#include <QtGlobal>

// The resident memory of the test process, as /proc/self/status tells it, in kibibytes.
namespace ProcessMemory {
// Starts the peak anew at the present use; false when the system does not allow it.
bool resetPeak();
qint64 peakKiB();
qint64 currentKiB();
// The peak of another process of this user, such as a child; -1 once it has ended.
qint64 peakKiBOf(qint64 processId);

// For a test that bounds what an operation costs: resets the peak and gives the present use, or
// -1 when the peak cannot be reset.
qint64 startRise();
// Why the peak has risen by boundKiB or more above the use that startRise gave, or the empty
// text. Always empty in the sanitizer build, whose own bookkeeping and quarantine make the figure
// meaningless.
QString riseBeyond(qint64 startKiB, qint64 boundKiB);
} // namespace ProcessMemory
