/*
 * Small helpers that read, write and create file system entries for tests, reporting failure by
 * their result alone.
 */
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace TestFiles {

QByteArray read(const QString& path)
{
    QFile file(path);
    // An unreadable file and an empty one give the same result here.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool write(const QString& path, const QByteArray& bytes)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile file(path);
    // Written bytes may still sit in QFile's buffer, so an error such as a full disk may show only
    // at the flush.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(bytes) == bytes.size() && file.flush();
}

bool makeFifo(const QString& path)
{
    // mkfifo fails when something already exists at the path, so a second call for the same path
    // returns false.
    return QDir().mkpath(QFileInfo(path).absolutePath())
        && ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

bool makeDevice(const QString& path)
{
    return QDir().mkpath(QFileInfo(path).absolutePath())
        && ::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0600, makedev(1, 3)) == 0;
}

QFileDevice::Permissions permissionBits(const QString& path)
{
    return QFile::permissions(path)
        & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
}

} // namespace TestFiles
