#pragma once

#include <QByteArray>
#include <QString>

// A file that the program derives from other data and rebuilds whenever that data is read again,
// such as the catalogue's mirror of the registry. It is replaced atomically, so a reader never
// sees half of it, but it is not synced to the disk: after a power cut it may be an older copy
// or missing, and the next rebuild writes it again.
class DerivedFile
{
public:
    enum class Outcome {
        Unchanged, // the file already held the bytes; it was not touched
        Replaced,
        ReadOnly, // the file exists and its owner may not write it; it was not touched
        // No temporary file could be made beside it, or a link there names what is no regular
        // file (a FIFO, a device, a folder); nothing was touched.
        OpenFailed,
        WriteFailed, // the bytes could not all be written or the rename failed
    };

    static Outcome replace(const QString& path, const QByteArray& bytes);
    // Whether the file at the path holds exactly these bytes. It is read in pieces, so a large
    // file compared with what was read from it before costs no memory of its size.
    static bool holds(const QString& path, const QByteArray& bytes);
};
