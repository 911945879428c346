#pragma once

#include <QFile>
#include <QString>

// Opens the files that the program reads only when they are regular files. Opening a FIFO for
// reading waits for a writer, so a FIFO at the path of a file that the program reads would stop
// it for good; a device or a folder is no file to read either. The kind is asked of what was
// opened without waiting, so a file swapped for a FIFO in between cannot block the open.
class RegularFile
{
public:
    enum class Outcome { Opened, NotRegular, Failed };

    // Opens the file at the path with the mode, a reading one. The file then has no name of its
    // own: the caller names the path in its texts.
    static Outcome open(QFile& file, const QString& path, QIODevice::OpenMode mode);
    // The failure text of a path that is not a regular file.
    static QString notRegularText(const QString& path);
};
