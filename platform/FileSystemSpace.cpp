/*
 * Asks statvfs for the free blocks and converts them to bytes.
 */
#include "FileSystemSpace.h"

#include <QFile>

#include <sys/statvfs.h>

FileSystemSpace::FileSystemSpace(const QString& path)
    : path(QFile::encodeName(path))
{
}

bool FileSystemSpace::measure()
{
    struct statvfs info
    {
    };
    if (statvfs(path.constData(), &info) != 0) {
        available = 0;
        block = 0;
        return false;
    }
    // f_bavail counts in f_frsize units, with f_bsize standing in when that is 0: 10 blocks of
    // 4096 give 40960 bytes.
    block = qint64(info.f_frsize ? info.f_frsize : info.f_bsize);
    available = qint64(info.f_bavail) * block;
    return true;
}
