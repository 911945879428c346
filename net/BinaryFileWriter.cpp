#include "BinaryFileWriter.h"

#include <QFile>
#include <QSaveFile>

namespace {
// What a newly made file gets here; the temporary file would otherwise take over the old
// file's bits, an execute bit among them.
const QFileDevice::Permissions PlainFilePermissions = QFileDevice::ReadOwner
    | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
} // namespace

BinaryFileWriter::BinaryFileWriter(const QString& filePath)
    : filePath(filePath)
{
}

bool BinaryFileWriter::removeFile()
{
    if (!QFile::exists(filePath))
        return true;
    if (!QFile::remove(filePath)) {
        errorMessage = QStringLiteral("Failed to remove file: %1").arg(filePath);
        return false;
    }
    message = QStringLiteral("File is removed: %1").arg(filePath);
    return true;
}

bool BinaryFileWriter::createFile(const QByteArray& data)
{
    if (filePath.isEmpty()) {
        errorMessage = QStringLiteral("File name is blank.");
        return false;
    }
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(PlainFilePermissions)) {
        errorMessage = QStringLiteral("Failed to open new file: %1").arg(filePath);
        return false;
    }
    return writeData(file, data);
}

bool BinaryFileWriter::writeData(QSaveFile& file, const QByteArray& data)
{
    // A write cut short by a full disk or a size limit reports fewer bytes, not an error.
    if (file.write(data) != data.size() || !file.commit()) {
        file.cancelWriting();
        errorMessage = QStringLiteral("Failed to write: %1").arg(filePath);
        return false;
    }
    return true;
}

bool BinaryFileWriter::updateFile(const QByteArray& data)
{
    // The rename replaces the old file, so it is not removed first: a failed write keeps it.
    return createFile(data);
}
