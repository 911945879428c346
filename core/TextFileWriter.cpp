#include "TextFileWriter.h"

#include <QFile>
#include <QSaveFile>
#include <QTextStream>

#include "core/TextFileReader.h"
#include "platform/RegularFile.h"

namespace {
constexpr qint64 CopyPieceSize = 64 * 1024;
} // namespace

TextFileWriter::TextFileWriter() = default;

TextFileWriter::TextFileWriter(const QString& filePath)
    : filePath(filePath)
{
}

TextFileWriter::~TextFileWriter() = default;

void TextFileWriter::setFilePath(const QString& path)
{
    filePath = path;
}

bool TextFileWriter::createFile(const QString& text)
{
    return createFile(text.toUtf8());
}

bool TextFileWriter::updateFile(const QString& text)
{
    return updateFile(text.toUtf8());
}

bool TextFileWriter::createFile(const QByteArray& utf8)
{
    if (filePath.isEmpty())
        return false;
    return replaceWith(utf8, QIODevice::Text);
}

bool TextFileWriter::updateFile(const QByteArray& utf8)
{
    if (isReadOnly()) {
        errorMessage = QStringLiteral("File is read-only: %1").arg(filePath);
        return false;
    }
    return createFile(utf8);
}

bool TextFileWriter::appendFile(const QString& text)
{
    if (filePath.isEmpty())
        return false;
    QFile file;
    if (RegularFile::open(file, filePath, QIODevice::Append | QIODevice::Text)
        != RegularFile::Outcome::Opened)
        return false;
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    stream << text;
    stream.flush();
    return true;
}

bool TextFileWriter::copyFile(const QString& sourcePath)
{
    if (filePath.isEmpty())
        return false;
    QFile source;
    if (!TextFileReader::openRegularFile(source, sourcePath, errorMessage))
        return false;
    QSaveFile file(filePath);
    if (!openReplacement(file, QIODevice::NotOpen))
        return false;
    // In pieces: the copy is of any size, a file too large to read included.
    QByteArray piece(int(CopyPieceSize), Qt::Uninitialized);
    bool written = true;
    qint64 read = 0;
    while (written && (read = source.read(piece.data(), CopyPieceSize)) > 0)
        written = file.write(piece.constData(), read) == read;
    if (read < 0) {
        errorMessage = TextFileReader::unreadableText(sourcePath);
        return false;
    }
    return commitReplacement(file, written);
}

bool TextFileWriter::isReadOnly() const
{
    // The owner's write bit, not access(): the superuser may write anything, but a file marked
    // read-only still stays as it is.
    return QFile::exists(filePath) && !(QFile::permissions(filePath) & QFileDevice::WriteOwner);
}

bool TextFileWriter::replaceWith(const QByteArray& bytes, QIODevice::OpenMode textMode)
{
    QSaveFile file(filePath);
    if (!openReplacement(file, textMode))
        return false;
    return commitReplacement(file, file.write(bytes) == bytes.size());
}

bool TextFileWriter::openReplacement(QSaveFile& file, QIODevice::OpenMode textMode)
{
    // The rename would replace a file that the user made read-only, or a FIFO or a device that
    // a link names, outside the program's folders; opening them would not.
    if (isReadOnly() || !RegularFile::mayReplace(filePath)
        || !file.open(QIODevice::WriteOnly | textMode)) {
        errorMessage = QStringLiteral("Failed to open new file: %1").arg(filePath);
        return false;
    }
    return true;
}

bool TextFileWriter::commitReplacement(QSaveFile& file, bool written)
{
    // A short write of what the buffer held shows only in flush: commit would rename the
    // truncated file over the old one.
    if (!written || !file.flush() || !file.commit()) {
        errorMessage = QStringLiteral("Failed to write file: %1").arg(filePath);
        return false;
    }
    return true;
}
