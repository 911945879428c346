#include "FileLock.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QThread>

namespace {
// An edit holds the lock for one read and one write of the file: milliseconds, seconds for a
// very long file on a busy disk.
constexpr int StaleLockTimeMs = 30000;
// QLockFile::tryLock(timeout) sleeps 100 ms and more between attempts; several runs that save at
// once would mostly wait for nothing.
constexpr unsigned long FirstPauseMs = 2;
constexpr unsigned long LongestPauseMs = 50;
} // namespace

int FileLock::usualWaitMs()
{
    return QThread::currentThread()->loopLevel() > 0 ? WaitInEventLoopMs : WaitMs;
}

FileLock::FileLock(const QString& filePath, int waitMs)
    : lockPath(lockPathOf(filePath))
    , lockFile(lockPath)
{
    lockFile.setStaleLockTime(StaleLockTimeMs);
    const QDeadlineTimer deadline(waitMs);
    unsigned long pause = FirstPauseMs;
    // Checked before every attempt: QLockFile would read a FIFO there to see whether its holder
    // still runs, and wait for a writer that never comes.
    while (!isNotAFile()) {
        if (lockFile.tryLock(0)) {
            lockState = Locked;
            return;
        }
        if (lockFile.error() != QLockFile::LockFailedError) {
            lockState = Unavailable;
            return;
        }
        if (deadline.hasExpired()) {
            lockState = Busy;
            holder = holderOfLock();
            return;
        }
        QThread::msleep(pause);
        pause = qMin(pause * 2, LongestPauseMs);
    }
    lockState = NotAFile;
}

QString FileLock::lockPathOf(const QString& filePath)
{
    return filePath + QStringLiteral(".lock");
}

bool FileLock::isRefused() const
{
    return lockState == Busy || lockState == NotAFile;
}

QString FileLock::refusal() const
{
    if (lockState == NotAFile)
        return QStringLiteral("Lock file is not a regular file: %1").arg(lockPath);
    return QStringLiteral("Failed to lock file: %1").arg(lockPath) + holder;
}

bool FileLock::isNotAFile() const
{
    // Like a folder or a FIFO, a link there, dangling or not, is no run's lock: QLockFile cannot
    // make its file in its place and would wait for it to go.
    const QFileInfo info(lockPath);
    return info.isSymLink() || (info.exists() && !info.isFile());
}

QString FileLock::holderOfLock() const
{
    qint64 pid = 0;
    QString host;
    QString application;
    // A lock taken by another program than QLockFile (flock(1) on an empty file) tells nothing.
    if (isNotAFile() || !lockFile.getLockInfo(&pid, &host, &application))
        return QString();
    return QStringLiteral(" (held by process %1 on %2)").arg(pid).arg(host);
}
