#pragma once

#include "core/BaseObject.h"

#include <QByteArray>
#include <QString>

class QSaveFile;

// Writes a downloaded file. The data goes to a temporary file in the same folder, which is then
// renamed over the target: a failed or short write never leaves a partial file under the
// target's name, and the old file stays whole until the new one is complete. The file is
// always written without execute permission, whatever an older file of that name had.
class BinaryFileWriter : public BaseObject
{
public:
    explicit BinaryFileWriter(const QString& filePath);

    bool removeFile();
    bool createFile(const QByteArray& data);
    bool writeData(QSaveFile& file, const QByteArray& data);
    bool updateFile(const QByteArray& data);

private:
    QString filePath;
};
