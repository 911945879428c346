#include "TextFileReader.h"

#include <QFile>
#include <QTextCodec>

#include "platform/DerivedFile.h"
#include "platform/RegularFile.h"

TextFileReader::TextFileReader(QString filePath)
    : filePath(std::move(filePath))
{
}

bool TextFileReader::fileExists()
{
    if (QFile::exists(filePath))
        return true;
    errorMessage = QStringLiteral("File does not exist: %1").arg(filePath);
    return false;
}

bool TextFileReader::read()
{
    QByteArray bytes;
    if (!readBytes(bytes))
        return false;
    // As a text stream reads: the byte-order mark decides and is dropped, UTF-8 without one, and
    // the line ends of text mode.
    QTextCodec* codec = QTextCodec::codecForUtfText(bytes, QTextCodec::codecForMib(106));
    contents = codec->toUnicode(bytes);
    // Every carriage return goes, not just those before a line feed: "a\r\nb\rc" becomes "a\nbc".
    contents.remove(QLatin1Char('\r'));
    // Not the same test as in readBytes(): a file of only a byte-order mark or carriage returns
    // has bytes but no text.
    if (contents.isEmpty()) {
        errorMessage = QStringLiteral("Blank contents in file: %1").arg(filePath);
        return false;
    }
    return true;
}

bool TextFileReader::readBytes(QByteArray& bytes)
{
    if (!fileExists())
        return false;
    QFile file;
    if (!openRegularFile(file, filePath, errorMessage))
        return false;
    // Far beyond any file of the program's own: taken as one that cannot be read, before its
    // bytes are.
    if (file.size() > MaxSize) {
        errorMessage = unreadableText(filePath);
        return false;
    }
    bytes = file.readAll();
    if (bytes.isEmpty()) {
        contents.clear();
        errorMessage = QStringLiteral("Blank contents in file: %1").arg(filePath);
        return false;
    }
    return true;
}

bool TextFileReader::openRegularFile(QFile& file, const QString& path, QString& failure)
{
    // A folder or a FIFO is a file that cannot be read, as one without permission is.
    if (RegularFile::open(file, path, QIODevice::ReadOnly) == RegularFile::Outcome::Opened)
        return true;
    failure = unreadableText(path);
    return false;
}

QString TextFileReader::unreadableText(const QString& path)
{
    return QStringLiteral("Failed to read from file: %1").arg(path);
}

bool TextFileReader::holds(const QByteArray& bytes) const
{
    return DerivedFile::holds(filePath, bytes);
}
