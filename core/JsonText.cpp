#include "JsonText.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QVariant>

namespace JsonText {

namespace {
char hexDigit(uint value)
{
    return static_cast<char>(value < 10 ? '0' + value : 'a' + value - 10);
}

char* putCodeUnit(char* cursor, ushort unit)
{
    *cursor++ = '\\';
    *cursor++ = 'u';
    for (int shift = 12; shift >= 0; shift -= 4)
        *cursor++ = hexDigit((unit >> shift) & 0xf);
    return cursor;
}

char escapeLetter(ushort unit)
{
    switch (unit) {
    case '"':
        return '"';
    case '\\':
        return '\\';
    case '\b':
        return 'b';
    case '\f':
        return 'f';
    case '\n':
        return 'n';
    case '\r':
        return 'r';
    case '\t':
        return 't';
    default:
        return 0;
    }
}

bool appendValue(QByteArray& out, const QJsonValue& value, int indent);
bool appendObject(QByteArray& out, const QJsonObject& object, int indent, const Splice* splice);

void appendIndent(QByteArray& out, int indent)
{
    out.append(4 * indent, ' ');
}

bool appendArray(QByteArray& out, const QJsonArray& array, int indent)
{
    out += "[\n";
    for (int i = 0; i < array.size(); ++i) {
        appendIndent(out, indent + 1);
        if (!appendValue(out, array.at(i), indent + 1))
            return false;
        out += i + 1 < array.size() ? ",\n" : "\n";
    }
    appendIndent(out, indent);
    out += ']';
    return true;
}

// With a splice, the object is the top-level one (indent 0) or the one under its outer key.
bool appendMember(
    QByteArray& out, const QString& key, const QJsonValue& value, int indent, const Splice* splice)
{
    if (splice && indent == 0 && key == splice->outerKey && value.isObject())
        return appendObject(out, value.toObject(), indent + 1, splice);
    if (splice && indent == 1 && key == splice->innerKey) {
        splice->write(out);
        return true;
    }
    return appendValue(out, value, indent + 1);
}

bool appendObject(QByteArray& out, const QJsonObject& object, int indent, const Splice* splice)
{
    out += "{\n";
    for (auto member = object.constBegin(); member != object.constEnd();) {
        appendIndent(out, indent + 1);
        appendString(out, member.key());
        out += ": ";
        if (!appendMember(out, member.key(), member.value(), indent, splice))
            return false;
        out += ++member != object.constEnd() ? ",\n" : "\n";
    }
    appendIndent(out, indent);
    out += '}';
    return true;
}

// False for what is left to Qt: numbers that are not integers that fit a double exactly, whose
// form Qt chooses.
bool appendValue(QByteArray& out, const QJsonValue& value, int indent)
{
    switch (value.type()) {
    case QJsonValue::Null:
        out += "null";
        return true;
    case QJsonValue::Bool:
        out += value.toBool() ? "true" : "false";
        return true;
    case QJsonValue::Double: {
        // Beyond 2^53 Qt keeps a double even for a whole number.
        const QVariant number = value.toVariant();
        if (number.userType() != QMetaType::LongLong || qAbs(number.toLongLong()) >= (1LL << 53))
            return false;
        out += QByteArray::number(number.toLongLong());
        return true;
    }
    case QJsonValue::String:
        appendString(out, value.toString());
        return true;
    case QJsonValue::Array:
        return appendArray(out, value.toArray(), indent);
    case QJsonValue::Object:
        return appendObject(out, value.toObject(), indent, nullptr);
    case QJsonValue::Undefined:
        break;
    }
    return false;
}
} // namespace

// As Qt escapes: the two-letter escapes, other control characters as \u00xx, everything else
// as UTF-8 but a surrogate without its partner, which has no UTF-8 form. Written through a
// pointer into room made for the longest form: a byte at a time through append is most of the
// cost of a large document.
void appendString(QByteArray& out, const QString& text)
{
    const int start = out.size();
    out.resize(start + 6 * text.size() + 2);
    char* cursor = out.data() + start;
    *cursor++ = '"';
    const ushort* unit = text.utf16();
    const ushort* const end = unit + text.size();
    while (unit != end) {
        const ushort u = *unit++;
        if (u >= 0x20 && u < 0x80 && u != '"' && u != '\\') {
            *cursor++ = static_cast<char>(u);
        } else if (const char letter = escapeLetter(u)) {
            *cursor++ = '\\';
            *cursor++ = letter;
        } else if (u < 0x20) {
            cursor = putCodeUnit(cursor, u);
        } else if (u < 0x800) {
            *cursor++ = static_cast<char>(0xc0 | (u >> 6));
            *cursor++ = static_cast<char>(0x80 | (u & 0x3f));
        } else if (!QChar::isSurrogate(u)) {
            *cursor++ = static_cast<char>(0xe0 | (u >> 12));
            *cursor++ = static_cast<char>(0x80 | ((u >> 6) & 0x3f));
            *cursor++ = static_cast<char>(0x80 | (u & 0x3f));
        } else if (QChar::isHighSurrogate(u) && unit != end && QChar::isLowSurrogate(*unit)) {
            const uint code = QChar::surrogateToUcs4(u, *unit++);
            *cursor++ = static_cast<char>(0xf0 | (code >> 18));
            *cursor++ = static_cast<char>(0x80 | ((code >> 12) & 0x3f));
            *cursor++ = static_cast<char>(0x80 | ((code >> 6) & 0x3f));
            *cursor++ = static_cast<char>(0x80 | (code & 0x3f));
        } else {
            cursor = putCodeUnit(cursor, u);
        }
    }
    *cursor++ = '"';
    out.resize(static_cast<int>(cursor - out.constData()));
}

QByteArray indented(const QJsonDocument& document)
{
    if (document.isNull())
        return document.toJson(QJsonDocument::Indented);
    QByteArray out;
    const bool written = document.isArray() ? appendArray(out, document.array(), 0)
                                            : appendObject(out, document.object(), 0, nullptr);
    if (!written)
        return document.toJson(QJsonDocument::Indented);
    out += '\n';
    return out;
}

QByteArray indented(const QJsonDocument& document, const Splice& splice)
{
    if (!document.isObject())
        return indented(document);
    QByteArray out;
    if (!appendObject(out, document.object(), 0, &splice))
        return QByteArray();
    out += '\n';
    return out;
}

} // namespace JsonText
