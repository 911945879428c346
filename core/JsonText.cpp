#include "JsonText.h"

namespace JsonText {

namespace {
constexpr ushort ByteOrderMark = 0xfeff;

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
} // namespace

QByteArray indentedDocument(const QJsonDocument& document)
{
    static const QByteArray MarkedStart = QByteArrayLiteral("\"\xef\xbb\xbf");
    static const QByteArray EscapedStart = QByteArrayLiteral("\"\\ufeff");
    QByteArray text = document.toJson(QJsonDocument::Indented);
    // A quote before the mark opens the text, unless it is an escaped one inside a text: Qt
    // puts a comma, a colon or white space after a closing quote.
    for (int at = text.indexOf(MarkedStart); at >= 0; at = text.indexOf(MarkedStart, at + 1)) {
        if (at == 0 || text.at(at - 1) != '\\')
            text.replace(at, MarkedStart.size(), EscapedStart);
    }
    return text;
}

// As Qt escapes: the two-letter escapes, other control characters as \u00xx, everything else
// as UTF-8 but a surrogate without its partner, which has no UTF-8 form, and a byte-order mark
// that begins the text, which Qt's parser would drop. Written through a pointer into room made
// for the longest form: a byte at a time through append is most of the cost of a large
// document.
void appendString(QByteArray& out, const QString& text)
{
    const int start = out.size();
    out.resize(start + 6 * text.size() + 2);
    char* cursor = out.data() + start;
    *cursor++ = '"';
    const ushort* unit = text.utf16();
    const ushort* const end = unit + text.size();
    if (unit != end && *unit == ByteOrderMark)
        cursor = putCodeUnit(cursor, *unit++);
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

} // namespace JsonText
