#include "JsonFileReader.h"

#include <QJsonParseError>
#include <QTextCodec>

JsonFileReader::JsonFileReader(QString filePath)
    : TextFileReader(std::move(filePath))
{
}

bool JsonFileReader::read()
{
    if (!readBytes(bytes))
        return false;
    QString errorText;
    document = parse(bytes, &errorText);
    if (!errorText.isEmpty()) {
        errorMessage = errorText;
        return false;
    }
    return true;
}

QJsonDocument JsonFileReader::parse(const QByteArray& bytes, QString* errorText)
{
    // The parser takes UTF-8 and passes over its byte-order mark; a file saved as UTF-16 or
    // UTF-32 by an editor is converted first.
    QTextCodec* utf8 = QTextCodec::codecForMib(106);
    QTextCodec* codec = QTextCodec::codecForUtfText(bytes, utf8);
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(
        codec == utf8 ? bytes : codec->toUnicode(bytes).toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        *errorText = QStringLiteral("Failed to parse JSON document: code[%1] message[%2]")
                         .arg(parseError.error)
                         .arg(parseError.errorString());
    }
    return document;
}
