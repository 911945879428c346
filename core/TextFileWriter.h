#pragma once

#include "core/BaseObject.h"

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
    bool appendFile(const QString& text);

protected:
    QString filePath;

private:
    bool isReadOnly() const;
};
