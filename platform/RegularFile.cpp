/*
 * Opens a path without waiting, asks the resulting descriptor for its kind, and hands it to the
 * QFile only when it is a regular file.
 */
#include "RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

RegularFile::Outcome RegularFile::open(QFile& file, const QString& path, QIODevice::OpenMode mode)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return Outcome::Failed;
    struct stat status = {};
    // Read here so that clearing O_NONBLOCK further down leaves the descriptor's other flags as
    // they were.
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &status) != 0 || flags < 0) {
        ::close(fd);
        return Outcome::Failed;
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(fd);
        return Outcome::NotRegular;
    }
    // Reading a regular file never waits; the flag goes so that the descriptor reads as usual.
    if (::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0
        || !file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return Outcome::Failed;
    }
    // With AutoCloseHandle the QFile now owns the descriptor and closes it.
    return Outcome::Opened;
}

QString RegularFile::notRegularText(const QString& path)
{
    return QStringLiteral("Not a regular file: %1").arg(path);
}
