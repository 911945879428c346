#include "BinaryFileWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>

namespace {
// What a file gets once it is in place; a user's other programs may read a download.
const QFileDevice::Permissions PlainFilePermissions = QFileDevice::ReadOwner
    | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;

// rename(), which replaces a file of the new name in one step; QFile::rename would refuse it.
bool renamed(const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}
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
    return moveIntoPlace(false);
}

bool BinaryFileWriter::updateFileKeepingFormer()
{
    return moveIntoPlace(true);
}

void BinaryFileWriter::restoreFormerFile()
{
    if (!former) {
        QFile::remove(filePath);
        return;
    }
    // Left under its hidden name if it cannot go back: the user's file is never removed.
    former->setAutoRemove(false);
    renamed(former->fileName(), filePath);
    former.reset();
}

bool BinaryFileWriter::moveIntoPlace(bool keepFormer)
{
    if (!file || !file->setPermissions(PlainFilePermissions)) {
        errorMessage = QStringLiteral("Failed to write: %1").arg(filePath);
        return false;
    }
    const QString moveFailure = QStringLiteral("Failed to move the file into place: %1");
    if (keepFormer && !setFormerAside()) {
        errorMessage = moveFailure.arg(filePath);
        return false;
    }
    // A rename within the folder replaces the older file at once, so the name always holds a
    // whole file. It is not synced first: a download can be fetched again, and the signature
    // check refuses a file that a crash left short.
    if (!renamed(file->fileName(), filePath)) {
        if (former)
            restoreFormerFile();
        errorMessage = moveFailure.arg(filePath);
        return false;
    }
    file->setAutoRemove(false);
    file.reset();
    return true;
}

bool BinaryFileWriter::setFormerAside()
{
    // Nothing to keep, or a folder, which is not moved: the file cannot take its name anyway.
    const QFileInfo standing(filePath);
    if (!standing.isSymLink() && (!standing.exists() || standing.isDir()))
        return true;
    auto aside = std::make_unique<QTemporaryFile>(
        standing.absolutePath() + QStringLiteral("/.zarmot-former-XXXXXX"));
    if (!aside->open())
        return false;
    aside->close();
    if (!renamed(filePath, aside->fileName()))
        return false;
    former = std::move(aside);
    return true;
}

QString BinaryFileWriter::temporaryPath() const
{
    return file ? file->fileName() : QString();
}
