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
    flock = std::make_unique<QProcess>();
    // The shell speaks only once flock(1) holds the file.
    flock->start(QStringLiteral("flock"),
        { path, QStringLiteral("sh"), QStringLiteral("-c"),
            QStringLiteral("echo held; exec sleep 600") });
    if (flock->waitForReadyRead(30000) && flock->readAll().startsWith("held"))
        return true;
    failureText = QStringLiteral("flock(1) did not hold %1: %2")
                      .arg(path, QString::fromLocal8Bit(flock->readAllStandardError()));
    return false;
}

void StuckLockHolder::release()
{
    if (flock) {
        flock->kill();
        flock->waitForFinished();
        flock.reset();
    }
    if (QFileInfo(path).isDir())
        QDir().rmdir(path);
    else
        QFile::remove(path);
}
