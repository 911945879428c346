#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QString>

#include <functional>

// The JSON text of documents that this program writes often and large (the state file with
// thousands of recent-use entries), byte for byte what QJsonDocument::toJson writes, in a
// fraction of its time.
namespace JsonText {
// QJsonDocument::toJson(QJsonDocument::Indented) of the document.
QByteArray indented(const QJsonDocument& document);
// One member of an object that is a member of the top-level object, whose value's text the
// caller writes instead: `write` appends it where the value stands.
struct Splice
{
    QString outerKey;
    QString innerKey;
    std::function<void(QByteArray& out)> write;
};
// The same with the spliced member's value written by the caller; empty when the document holds
// a number that only Qt writes, which only QJsonDocument::toJson of the whole document can.
QByteArray indented(const QJsonDocument& document, const Splice& splice);
// Appends the text as a JSON string, quotes included, as QJsonDocument::toJson writes it.
void appendString(QByteArray& out, const QString& text);
} // namespace JsonText
