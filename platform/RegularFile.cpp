#include "RegularFile.h"

#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// As deep as QSaveFile follows links.
constexpr int MostLinksFollowed = 128;

int openFlags(QIODevice::OpenMode mode)
{
    const int common = O_NONBLOCK | O_CLOEXEC;
    if (mode & QIODevice::Append)
        return common | O_WRONLY | O_APPEND | O_CREAT;
    return common | O_RDONLY;
}

bool isNotRegular(const QByteArray& path)
{
    struct stat status = {};
    return ::stat(path.constData(), &status) == 0 && !S_ISREG(status.st_mode);
}
} // namespace

RegularFile::Outcome RegularFile::open(QFile& file, const QString& path, QIODevice::OpenMode mode)
{
    const QByteArray name = QFile::encodeName(path);
    // Not opened at all when it is known to be no file: opening a device may already act.
    if (isNotRegular(name))
        return Outcome::NotRegular;
    const int fd = ::open(name.constData(), openFlags(mode), 0666);
    if (fd < 0)
        return Outcome::Failed;
    struct stat status = {};
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &status) != 0 || flags < 0) {
        ::close(fd);
        return Outcome::Failed;
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(fd);
        return Outcome::NotRegular;
    }
    // A regular file never waits; the flag goes so that the descriptor works as usual.
    if (::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0
        || !file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return Outcome::Failed;
    }
    return Outcome::Opened;
}

QString RegularFile::notRegularText(const QString& path)
{
    return QStringLiteral("Not a regular file: %1").arg(path);
}

QString RegularFile::replacedPath(const QString& path)
{
    QFileInfo info(path);
    for (int followed = 0; info.isSymLink() && followed < MostLinksFollowed; ++followed)
        info.setFile(info.symLinkTarget());
    return info.isSymLink() ? path : info.filePath();
}

bool RegularFile::mayReplace(const QString& path)
{
    if (!QFileInfo(path).isSymLink())
        return true;
    const QFileInfo target(replacedPath(path));
    return !target.exists() || target.isFile();
}
