#pragma once

#include <QFile>
#include <QString>

// Opens the files that the program reads, and the log it appends to, only when they are regular
// files. Opening a FIFO waits for a process at its other end, so a FIFO at the path of such a
// file would stop the program for good; a device or a folder is no file to read or to log into
// either. The kind is asked of what was opened without waiting as well, so a file swapped for a
// FIFO in between cannot block the open.
//
// It also tells whether a writer may replace what a path names (mayReplace).
class RegularFile
{
public:
    enum class Outcome { Opened, NotRegular, Failed };

    // Opens the file at the path with the mode: a reading one, or Append, which creates a
    // missing file. The file then has no name of its own: the caller names the path in its texts.
    static Outcome open(QFile& file, const QString& path, QIODevice::OpenMode mode);
    // The failure text of a path that is not a regular file.
    static QString notRegularText(const QString& path);
    // The file that replacing the path replaces: what a link there names, through a chain of
    // links, as QSaveFile finds it; the path itself when it is no link.
    static QString replacedPath(const QString& path);
    // Whether a writer may replace the file at the path by a new one. What stands at the path
    // itself is the program's own file. What a link there names lies elsewhere, and is replaced
    // only when it is a regular file or does not exist yet: a FIFO, a device or a folder there is
    // not the program's to replace.
    static bool mayReplace(const QString& path);
};
