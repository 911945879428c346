#pragma once

#include "core/BaseObject.h"

#include <QIODevice>
#include <QString>

// Writes text files as UTF-8. Creating and updating replace the file atomically: the text goes
// to a temporary file in the same folder, which is then renamed over the old one, so a crash or
// a full disk never leaves a half-written or missing file behind.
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
    // Replaces the file, atomically as well, with a byte-for-byte copy of another file.
    bool copyFile(const QString& sourcePath);
    // Whether the file exists and is marked read-only, which updating refuses.
    bool isReadOnly() const;

protected:
    QString filePath;

private:
    bool replaceWith(const QByteArray& bytes, QIODevice::OpenMode textMode);
};
