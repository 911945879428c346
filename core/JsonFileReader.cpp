#include "JsonFileReader.h"

#include <QJsonParseError>

JsonFileReader::JsonFileReader(QString filePath)
    : TextFileReader(std::move(filePath))
{
}

bool JsonFileReader::read()
{
    if (!TextFileReader::read())
        return false;
    QJsonParseError parseError;
    document = QJsonDocument::fromJson(contents.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        errorMessage = QStringLiteral("Failed to parse JSON document: code[%1] message[%2]")
                           .arg(parseError.error)
                           .arg(parseError.errorString());
        return false;
    }
    return true;
}
