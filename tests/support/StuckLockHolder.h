#pragma once

#include <QProcess>
#include <QString>

#include <memory>

// Stands in for a run that stopped while it holds a file's lock (under a debugger, after
// SIGSTOP, on a hung disk), and for what a user or a tool may have left at the lock's path. The
// path is freed again when the object is destroyed.
//
//     StuckLockHolder holder(statePath + QStringLiteral(".lock"));
//     QVERIFY2(holder.hold(StuckLockHolder::HeldByFlock), qPrintable(holder.failure()));
class StuckLockHolder
{
public:
    enum Kind {
        // flock(1) holds the file and never lets go, as a stopped run holds its lock file.
        HeldByFlock,
        Directory,
        Fifo,
        // A link to a file that does not exist.
        DanglingLink,
    };

    explicit StuckLockHolder(const QString& lockPath);
    ~StuckLockHolder();
    StuckLockHolder(const StuckLockHolder&) = delete;
    StuckLockHolder& operator=(const StuckLockHolder&) = delete;

    // Returns once the path is held; false, with failure() telling why, when it could not be.
    bool hold(Kind kind);
    QString failure() const { return failureText; }
    // Whether flock(1) is there to run.
    static bool canHoldByFlock();
    void release();

private:
    QString path;
    std::unique_ptr<QProcess> holder;
    QString failureText;
};
