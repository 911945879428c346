#include "TextFileReader.h"

#include <QFile>
#include <QTextCodec>

#include <cstring>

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
    contents.remove(QLatin1Char('\r'));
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
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        errorMessage = QStringLiteral("Failed to read from file: %1").arg(filePath);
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

bool TextFileReader::holds(const QByteArray& bytes) const
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) || file.size() != bytes.size())
        return false;
    constexpr qint64 PieceSize = 64 * 1024;
    QByteArray piece(int(PieceSize), Qt::Uninitialized);
    for (qint64 at = 0; at < bytes.size();) {
        const qint64 read = file.read(piece.data(), PieceSize);
        if (read <= 0 || read > bytes.size() - at
            || std::memcmp(piece.constData(), bytes.constData() + at, size_t(read)) != 0)
            return false;
        at += read;
    }
    // Nothing beyond the size it had when opened.
    return file.read(piece.data(), 1) == 0;
}
