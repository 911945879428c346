#include "FileLock.h"

#include <QDeadlineTimer>
#include <QThread>

namespace {
// An edit holds the lock for one read and one write of the file: milliseconds, seconds for a
// very long file on a busy disk.
constexpr int StaleLockTimeMs = 30000;
constexpr int WaitMs = 20000;
// QLockFile::tryLock(timeout) sleeps 100 ms and more between attempts; several runs that save at
// once would mostly wait for nothing.
constexpr unsigned long FirstPauseMs = 2;
constexpr unsigned long LongestPauseMs = 50;
} // namespace

FileLock::FileLock(const QString& filePath)
    : lockPath(filePath + QStringLiteral(".lock"))
    , lockFile(lockPath)
{
    lockFile.setStaleLockTime(StaleLockTimeMs);
    const QDeadlineTimer deadline(WaitMs);
    unsigned long pause = FirstPauseMs;
    while (!lockFile.tryLock(0)) {
        if (lockFile.error() != QLockFile::LockFailedError) {
            lockState = Unavailable;
            return;
        }
        if (deadline.hasExpired()) {
            lockState = Busy;
            return;
        }
        QThread::msleep(pause);
        pause = qMin(pause * 2, LongestPauseMs);
    }
    lockState = Locked;
}

bool FileLock::isBusy(const QString& failure, QString& errorText) const
{
    if (lockState != Busy)
        return false;
    errorText = failure.arg(QStringLiteral("Failed to lock file: %1").arg(lockPath));
    return true;
}
