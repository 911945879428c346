#include "DerivedFile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>
#include <cstring>

#include "platform/RegularFile.h"

DerivedFile::Outcome DerivedFile::replace(const QString& givenPath, const QByteArray& bytes)
{
    // A link stays a link: the file it names is replaced, as QSaveFile does, when that is a
    // regular file.
    if (!RegularFile::mayReplace(givenPath))
        return Outcome::OpenFailed;
    const QString path = RegularFile::replacedPath(givenPath);
    const QFileInfo existing(path);
    // The owner's write bit, not access(): the superuser may write anything, but a file marked
    // read-only still stays as it is.
    if (existing.exists() && !(existing.permissions() & QFileDevice::WriteOwner))
        return Outcome::ReadOnly;
    if (existing.isFile() && holds(path, bytes))
        return Outcome::Unchanged;
    QTemporaryFile file(path + QStringLiteral(".XXXXXX"));
    if (!file.open())
        return Outcome::OpenFailed;
    // A temporary file is private to its owner; the file it replaces keeps its permissions.
    const QFileDevice::Permissions permissions = existing.exists() ? existing.permissions()
                                                                   : QFileDevice::ReadOwner
            | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    if (file.write(bytes) != bytes.size() || !file.flush() || !file.setPermissions(permissions))
        return Outcome::WriteFailed;
    // rename() replaces the old file in one step; QFile::rename would refuse an existing one.
    if (std::rename(
            QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData())
        != 0)
        return Outcome::WriteFailed;
    file.setAutoRemove(false);
    return Outcome::Replaced;
}

bool DerivedFile::holds(const QString& path, const QByteArray& bytes)
{
    QFile file;
    if (RegularFile::open(file, path, QIODevice::ReadOnly | QIODevice::Unbuffered)
            != RegularFile::Outcome::Opened
        || file.size() != bytes.size())
        return false;
    constexpr qint64 PieceSize = 64 * 1024;
    QByteArray piece(int(PieceSize), Qt::Uninitialized);
    for (qint64 at = 0; at < bytes.size();) {
        const qint64 read = file.read(piece.data(), PieceSize);
        if (read <= 0 || read > bytes.size() - at
            || std::memcmp(piece.constData(), bytes.constData() + at, size_t(read)) != 0)
            return false;
        at += read;
    }
    // Nothing beyond the size it had when opened.
    return file.read(piece.data(), 1) == 0;
}
