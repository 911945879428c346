#pragma once

#include <QByteArray>
#include <QString>

// The room left on the file system that holds a path, as a user's program may fill it (what the
// file system keeps back for the superuser does not count). Asked anew by each measure, since
// other programs fill the same file system.
class FileSystemSpace
{
public:
    explicit FileSystemSpace(const QString& path);

    // False when the file system cannot be asked; the sizes are then 0.
    bool measure();
    qint64 bytesAvailable() const { return available; }
    // A file takes its space in whole blocks of this size.
    qint64 blockSize() const { return block; }

private:
    QByteArray path;
    qint64 available = 0;
    qint64 block = 0;
};
