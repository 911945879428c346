#include "StuckLockHolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>

StuckLockHolder::StuckLockHolder(const QString& lockPath)
    : path(lockPath)
{
}

StuckLockHolder::~StuckLockHolder()
{
    release();
}

bool StuckLockHolder::canHoldByFlock()
{
    return !QStandardPaths::findExecutable(QStringLiteral("flock")).isEmpty();
}

bool StuckLockHolder::hold(Kind kind)
{
    if (kind == Directory) {
        if (QDir().mkpath(path))
            return true;
        failureText = QStringLiteral("cannot make the folder %1").arg(path);
        return false;
    }
    if (kind == Fifo) {
        if (::mkfifo(QFile::encodeName(path).constData(), 0600) == 0)
            return true;
        failureText = QStringLiteral("cannot make the FIFO %1").arg(path);
        return false;
    }
    if (kind == DanglingLink) {
        if (QFile::link(path + QStringLiteral(".missing"), path))
            return true;
        failureText = QStringLiteral("cannot make the link %1").arg(path);
        return false;
    }
    holder = std::make_unique<QProcess>();
    // One process holds the lock, so that ending it frees the lock: the shell opens the file,
    // flock(1) locks what the shell opened and ends, and the shell speaks once the file is held
    // and becomes the sleep, which keeps it open. flock(1) running a command would hold the file
    // in that command too, a child that outlives it.
    holder->start(QStringLiteral("sh"),
        { QStringLiteral("-c"),
            QStringLiteral("exec 9>>\"$0\" && flock 9 && echo held && exec sleep 600"), path });
    if (holder->waitForReadyRead(30000) && holder->readAll().startsWith("held"))
        return true;
    failureText = QStringLiteral("flock(1) did not hold %1: %2")
                      .arg(path, QString::fromLocal8Bit(holder->readAllStandardError()));
    return false;
}

void StuckLockHolder::release()
{
    if (holder) {
        holder->kill();
        holder->waitForFinished();
        holder.reset();
    }
    if (QFileInfo(path).isDir())
        QDir().rmdir(path);
    else
        QFile::remove(path);
}
