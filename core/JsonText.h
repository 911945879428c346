#pragma once

#include <QByteArray>
#include <QJsonDocument>

// The JSON text of documents that this program writes often and large (the state file with
// thousands of recent-use entries), byte for byte what QJsonDocument::toJson writes, in a
// fraction of its time.
namespace JsonText {
// QJsonDocument::toJson(QJsonDocument::Indented) of the document.
QByteArray indented(const QJsonDocument& document);
} // namespace JsonText
