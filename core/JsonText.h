#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QString>

// The JSON text of the documents that this program writes, spelled so that Qt's parser reads
// back what was written.
namespace JsonText {
// QJsonDocument::toJson(QJsonDocument::Indented) of the document, but for a text that begins
// with a byte-order mark (U+FEFF): Qt writes the mark as it is, and its parser drops it at the
// start of a text, so here it is spelled \ufeff.
QByteArray indentedDocument(const QJsonDocument& document);
// Appends the text as a JSON string, quotes included, as indentedDocument spells it.
void appendString(QByteArray& out, const QString& text);
} // namespace JsonText
