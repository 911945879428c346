#include "BinaryFileWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>

namespace {
// What a file gets once it is in place; a user's other programs may read a download.
const QFileDevice::Permissions PlainFilePermissions = QFileDevice::ReadOwner
    | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
} // namespace

BinaryFileWriter::BinaryFileWriter(const QString& filePath)
    : filePath(filePath)
{
}

BinaryFileWriter::~BinaryFileWriter() = default;

bool BinaryFileWriter::createFile()
{
    if (filePath.isEmpty()) {
        errorMessage = QStringLiteral("File name is blank.");
        return false;
    }
    file = std::make_unique<QTemporaryFile>(
        QFileInfo(filePath).absolutePath() + QStringLiteral("/.zarmot-download-XXXXXX"));
    if (!file->open()) {
        file.reset();
        errorMessage = QStringLiteral("Failed to open new file: %1").arg(filePath);
        return false;
    }
    return true;
}

bool BinaryFileWriter::writeData(const char* data, qint64 size)
{
    // A write cut short by a full disk or a size limit reports fewer bytes, not an error.
    if (!file || file->write(data, size) != size) {
        errorMessage = QStringLiteral("Failed to write: %1").arg(filePath);
        return false;
    }
    return true;
}

bool BinaryFileWriter::closeFile()
{
    if (!file || !file->flush()) {
        errorMessage = QStringLiteral("Failed to write: %1").arg(filePath);
        return false;
    }
    file->close();
    return true;
}

bool BinaryFileWriter::updateFile()
{
    if (!file || !file->setPermissions(PlainFilePermissions)) {
        errorMessage = QStringLiteral("Failed to write: %1").arg(filePath);
        return false;
    }
    // A rename within the folder replaces the older file at once, so the name always holds a
    // whole file. It is not synced first: a download can be fetched again, and the signature
    // check refuses a file that a crash left short.
    if (std::rename(QFile::encodeName(file->fileName()).constData(),
            QFile::encodeName(filePath).constData())
        != 0) {
        errorMessage = QStringLiteral("Failed to move the file into place: %1").arg(filePath);
        return false;
    }
    file->setAutoRemove(false);
    file.reset();
    return true;
}

QString BinaryFileWriter::temporaryPath() const
{
    return file ? file->fileName() : QString();
}
