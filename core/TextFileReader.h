#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include "core/BaseObject.h"

// Reads a whole text file (UTF-8, or the encoding of its byte-order mark). A file larger than
// MaxSize is not read.
class TextFileReader : public BaseObject
{
public:
    static constexpr qint64 MaxSize = 64 * 1024 * 1024;

    explicit TextFileReader(QString filePath);

    bool fileExists();
    bool read();
    QString getContents() const { return contents; }
    // The file's bytes as they are, with the failure texts of read().
    bool readBytes(QByteArray& bytes);
    // Opens the file at the path for reading when it is a regular file; otherwise false, with
    // the failure text, which names the path, in failure.
    static bool openRegularFile(QFile& file, const QString& path, QString& failure);
    // The failure text of a file that cannot be read.
    static QString unreadableText(const QString& path);
    // Whether the file holds exactly these bytes. It is read in pieces: a large file that is
    // compared with what was read from it before costs no memory of its size.
    bool holds(const QByteArray& bytes) const;

protected:
    QString filePath;
    QString contents;
};
