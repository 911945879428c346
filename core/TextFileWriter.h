#pragma once

#include <QIODevice>
#include <QString>

#include "core/BaseObject.h"

class QSaveFile;

// Writes text files as UTF-8. Creating and updating replace the file atomically: the text goes
// to a temporary file in the same folder, which is then renamed over the old one, so a crash or
// a full disk never leaves a half-written or missing file behind. Through a link, the file that
// it names is replaced, but only a regular file (or a missing one): a FIFO or a device named
// so is refused as a file that cannot be opened, and stays as it is.
class TextFileWriter : public BaseObject
{
public:
    TextFileWriter();
    explicit TextFileWriter(const QString& filePath);
    virtual ~TextFileWriter();

    void setFilePath(const QString& path);
    bool createFile(const QString& text);
    bool updateFile(const QString& text);
    // The same for text already encoded as UTF-8 (a JSON document's text), written as it is.
    bool createFile(const QByteArray& utf8);
    bool updateFile(const QByteArray& utf8);
    bool appendFile(const QString& text);
    // Replaces the file, atomically as well, with a byte-for-byte copy of another file, of any
    // size: it is copied in pieces.
    bool copyFile(const QString& sourcePath);
    // Whether the file exists and is marked read-only, which updating refuses.
    bool isReadOnly() const;

protected:
    QString filePath;

private:
    bool replaceWith(const QByteArray& bytes, QIODevice::OpenMode textMode);
    // Opens the temporary file that replaces filePath, and renames it over filePath once all
    // was written; each with the failure text.
    bool openReplacement(QSaveFile& file, QIODevice::OpenMode textMode);
    bool commitReplacement(QSaveFile& file, bool written);
};
