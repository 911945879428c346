#include "TextFileReader.h"

#include <QFile>
#include <QTextStream>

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
    if (!fileExists())
        return false;
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        errorMessage = QStringLiteral("Failed to read from file: %1").arg(filePath);
        return false;
    }
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    contents = stream.readAll();
    if (contents.isEmpty()) {
        errorMessage = QStringLiteral("Blank contents in file: %1").arg(filePath);
        return false;
    }
    return true;
}
