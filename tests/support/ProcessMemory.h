#pragma once

#include <QByteArray>

// This process's resident memory, from /proc/self/status, for tests and benchmarks that bound
// what an operation costs.
namespace ProcessMemory {
// A field of /proc/self/status in MiB ("VmHWM", the peak; "VmRSS", the present); -1 when it
// cannot be read.
double statusMiB(const QByteArray& field);
// Sets the peak back to the present size, so that the next peak is the next operation's own.
void resetPeak();
} // namespace ProcessMemory
