#pragma once

#include "core/TextFileReader.h"

#include <QJsonDocument>

// Reads a whole text file and parses it as JSON into document.
class JsonFileReader : public TextFileReader
{
public:
    explicit JsonFileReader(QString filePath);

    bool read();

    QJsonDocument document;
};
