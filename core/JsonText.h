#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QString>

// The JSON text of documents that this program writes often and large (the state file with
// thousands of recent-use entries), byte for byte what QJsonDocument::toJson writes, in a
// fraction of its time.
namespace JsonText {
// QJsonDocument::toJson(QJsonDocument::Indented) of the document.
QByteArray indented(const QJsonDocument& document);
// Appends the text as a JSON string, quotes included, as QJsonDocument::toJson writes it.
void appendString(QByteArray& out, const QString& text);
} // namespace JsonText
