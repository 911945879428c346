#pragma once

#include <QByteArray>
#include <QJsonDocument>

#include "core/TextFileReader.h"

// Reads a whole text file and parses it as JSON into document.
class JsonFileReader : public TextFileReader
{
public:
    explicit JsonFileReader(QString filePath);

    bool read();
    // Parses bytes as a file's contents (a byte-order mark decides their encoding); the failure
    // text names no file.
    static QJsonDocument parse(const QByteArray& bytes, QString* errorText);

    QJsonDocument document;
    // The file's bytes as read, which a writer compares with what it holds.
    QByteArray bytes;
};
