#include "HistoryEntries.h"

#include <QChar>
#include <QJsonDocument>
#include <QtAlgorithms>
#include <QtEndian>

#include <climits>
#include <cstring>
#include <iterator>

#include "core/HistoryInfo.h"
#include "core/JsonText.h"

namespace {
// The members of an entry in the order the writer puts them (ascending keys). The serial number
// is an integer; the other members are texts, of which all but the application name must be
// given for the entry to be whole.
enum class Kind { Text, RequiredText, Number };
const struct
{
    const char* key;
    Kind kind;
} Members[] = {
    { "appl_type", Kind::RequiredText },
    { "applname", Kind::Text },
    { "edition", Kind::RequiredText },
    { "openfilepath", Kind::RequiredText },
    { "serial_no", Kind::Number },
    { "timestamp", Kind::RequiredText },
    { "version", Kind::RequiredText },
};
constexpr int MemberCount = int(std::size(Members));
constexpr int TypeMember = 0;
constexpr int PathMember = 3;
constexpr int SerialNoMember = 4;
constexpr uint ByteOrderMark = 0xfeff;

// The array stands at depth 2 ("histories" in "1.0.0"), its entries at depth 3, their members at
// depth 4, four spaces a level.
const QByteArray ArrayEnd = QByteArray("\n") + QByteArray(8, ' ') + ']';
const QByteArray EntryStart = QByteArray("\n") + QByteArray(12, ' ');
const QByteArray NextEntryStart = ',' + EntryStart;
const QByteArray EntryEnd = QByteArray("\n") + QByteArray(12, ' ') + '}';

QByteArray memberStart(int member)
{
    return QByteArray("\n") + QByteArray(16, ' ') + '"' + Members[member].key + "\": ";
}

const QVector<QByteArray>& memberStarts()
{
    static const QVector<QByteArray> starts = [] {
        QVector<QByteArray> all;
        for (int member = 0; member < MemberCount; ++member)
            all.append(memberStart(member));
        return all;
    }();
    return starts;
}

bool hasEscapeLetter(uint unit)
{
    return unit == '"' || unit == '\\' || unit == '\b' || unit == '\f' || unit == '\n'
        || unit == '\r' || unit == '\t';
}

// Reads the text of one entry, accepting only what JsonText writes: any other spelling of the
// same value (another escape, spaces, a number as 3.0) is another form, which the caller leaves
// to Qt's parser and writer.
class Cursor
{
public:
    Cursor(const QByteArray& text, int at)
        : begin(reinterpret_cast<const uchar*>(text.constData()))
        , cursor(begin + at)
        , end(begin + text.size())
    {
    }

    int at() const { return int(cursor - begin); }

    bool literal(const QByteArray& expected)
    {
        if (end - cursor < expected.size()
            || std::memcmp(cursor, expected.constData(), size_t(expected.size())) != 0)
            return false;
        cursor += expected.size();
        return true;
    }

    bool literal(char expected)
    {
        if (cursor == end || *cursor != uchar(expected))
            return false;
        ++cursor;
        return true;
    }

    // A JSON string as JsonText::appendString writes it: the two-letter escapes, \u00xx for the
    // other control characters, for halves of surrogate pairs without their partner and for a
    // byte-order mark that begins the text, UTF-8 in its shortest form for everything else. A
    // mark in UTF-8 at the start is another form: Qt's parser drops it.
    bool string(bool required)
    {
        if (!literal('"'))
            return false;
        const uchar* const first = cursor;
        bool afterHighSurrogate = false;
        while (cursor != end) {
            const uchar byte = *cursor;
            if (isPlain(byte)) {
                cursor = plainRunEnd(cursor + 1);
                afterHighSurrogate = false;
            } else if (byte == '"') {
                ++cursor;
                return !required || cursor - first > 1;
            } else if (byte == '\\') {
                if (!escape(cursor == first, &afterHighSurrogate))
                    return false;
            } else if ((cursor == first && byteOrderMark()) || !utf8Character()) {
                return false;
            } else {
                afterHighSurrogate = false;
            }
        }
        return false;
    }

    // A whole number that fits an int, as Qt writes one.
    bool integer(int* value)
    {
        const bool negative = literal('-');
        if (cursor == end || *cursor < '0' || *cursor > '9')
            return false;
        if (*cursor == '0') {
            ++cursor;
            *value = 0;
            return !negative;
        }
        qint64 number = 0;
        for (int digits = 0; cursor != end && *cursor >= '0' && *cursor <= '9'; ++digits) {
            if (digits == 10)
                return false;
            number = number * 10 + (*cursor++ - '0');
        }
        number = negative ? -number : number;
        if (number < INT_MIN || number > INT_MAX)
            return false;
        *value = int(number);
        return true;
    }

private:
    static bool isPlain(uchar byte)
    {
        return byte >= 0x20 && byte < 0x80 && byte != '"' && byte != '\\';
    }

    // The end of a run of bytes that stand for themselves, eight at a time: most of a file is
    // plain ASCII. Of the bytes that the masks mark in a word, the first is always one that
    // ends the run (a borrow can mark a later one too, never an earlier one).
    const uchar* plainRunEnd(const uchar* at) const
    {
        constexpr quint64 Ones = 0x0101010101010101ULL;
        constexpr quint64 Highs = 0x8080808080808080ULL;
        const auto zeroBytes = [](quint64 word) { return (word - Ones) & ~word & Highs; };
        while (end - at >= 8) {
            // The first byte lowest, so that it is the first that the trailing zeros find.
            const quint64 word = qFromLittleEndian<quint64>(at);
            const quint64 ending = (word & Highs) | ((word - Ones * 0x20) & ~word & Highs)
                | zeroBytes(word ^ (Ones * '"')) | zeroBytes(word ^ (Ones * '\\'));
            if (ending)
                return at + qCountTrailingZeroBits(ending) / 8;
            at += 8;
        }
        while (at != end && isPlain(*at))
            ++at;
        return at;
    }

    bool escape(bool atStart, bool* afterHighSurrogate)
    {
        if (end - cursor < 2)
            return false;
        const uchar letter = cursor[1];
        if (letter != 'u') {
            cursor += 2;
            *afterHighSurrogate = false;
            return std::strchr("\"\\bfnrt", letter) != nullptr && letter != 0;
        }
        if (end - cursor < 6)
            return false;
        uint unit = 0;
        for (int i = 2; i < 6; ++i) {
            const uchar digit = cursor[i];
            if (digit >= '0' && digit <= '9')
                unit = unit * 16 + (digit - '0');
            else if (digit >= 'a' && digit <= 'f')
                unit = unit * 16 + (digit - 'a' + 10);
            else
                return false;
        }
        cursor += 6;
        // A low half right after a high half is a pair, which the writer puts as UTF-8.
        const bool written = unit < 0x20
            ? !hasEscapeLetter(unit)
            : QChar::isHighSurrogate(unit) || (QChar::isLowSurrogate(unit) && !*afterHighSurrogate)
                || (unit == ByteOrderMark && atStart);
        *afterHighSurrogate = QChar::isHighSurrogate(unit);
        return written;
    }

    bool byteOrderMark() const
    {
        return end - cursor >= 3 && cursor[0] == 0xef && cursor[1] == 0xbb && cursor[2] == 0xbf;
    }

    bool utf8Character()
    {
        const uchar lead = *cursor;
        int length = 0;
        uchar low = 0x80;
        uchar high = 0xbf;
        if (lead >= 0xc2 && lead <= 0xdf) {
            length = 2;
        } else if (lead >= 0xe0 && lead <= 0xef) {
            length = 3;
            // No overlong forms, no surrogates.
            low = lead == 0xe0 ? 0xa0 : low;
            high = lead == 0xed ? 0x9f : high;
        } else if (lead >= 0xf0 && lead <= 0xf4) {
            length = 4;
            // No overlong forms, nothing beyond U+10FFFF.
            low = lead == 0xf0 ? 0x90 : low;
            high = lead == 0xf4 ? 0x8f : high;
        } else {
            return false;
        }
        if (end - cursor < length || cursor[1] < low || cursor[1] > high)
            return false;
        for (int i = 2; i < length; ++i) {
            if (cursor[i] < 0x80 || cursor[i] > 0xbf)
                return false;
        }
        cursor += length;
        return true;
    }

    const uchar* begin;
    const uchar* cursor;
    const uchar* end;
};
} // namespace

bool HistoryEntries::scan(const QByteArray& text, int begin, int* end)
{
    entries.clear();
    Cursor cursor(text, begin);
    if (!cursor.literal('['))
        return false;
    while (!cursor.literal(ArrayEnd)) {
        if (!cursor.literal(entries.isEmpty() ? EntryStart : NextEntryStart)) {
            entries.clear();
            return false;
        }
        Entry entry;
        int at = cursor.at();
        if (!scanEntry(text, &at, &entry)) {
            entries.clear();
            return false;
        }
        entries.append(entry);
        cursor = Cursor(text, at);
    }
    *end = cursor.at();
    return true;
}

bool HistoryEntries::scanEntry(const QByteArray& text, int* at, Entry* entry)
{
    Cursor cursor(text, *at);
    entry->text = text;
    entry->whole.at = *at;
    if (!cursor.literal('{'))
        return false;
    const QVector<QByteArray>& starts = memberStarts();
    for (int member = 0; member < MemberCount; ++member) {
        if (!cursor.literal(starts.at(member)))
            return false;
        const int valueAt = cursor.at();
        const Kind kind = Members[member].kind;
        if (!(kind == Kind::Number ? cursor.integer(&entry->serialNo)
                                   : cursor.string(kind == Kind::RequiredText)))
            return false;
        noteValue(entry, member, Span { valueAt, cursor.at() - valueAt });
        if (member + 1 < MemberCount && !cursor.literal(','))
            return false;
    }
    if (!cursor.literal(EntryEnd))
        return false;
    entry->whole.size = cursor.at() - entry->whole.at;
    *at = cursor.at();
    return true;
}

void HistoryEntries::noteValue(Entry* entry, int member, const Span& value)
{
    if (member == TypeMember)
        entry->type = value;
    else if (member == PathMember)
        entry->path = value;
}

QByteArray HistoryEntries::quoted(const QString& text)
{
    QByteArray out;
    JsonText::appendString(out, text);
    return out;
}

bool HistoryEntries::spanIs(const Entry& entry, const Span& span, const QByteArray& bytes)
{
    return span.size == bytes.size()
        && std::memcmp(entry.text.constData() + span.at, bytes.constData(), size_t(span.size)) == 0;
}

bool HistoryEntries::hasPathAt(int index, const QByteArray& quotedPath) const
{
    const Entry& entry = entries.at(index);
    return spanIs(entry, entry.path, quotedPath);
}

bool HistoryEntries::hasTypeAt(int index, const QByteArray& quotedType) const
{
    const Entry& entry = entries.at(index);
    return spanIs(entry, entry.type, quotedType);
}

HistoryInfo HistoryEntries::recordAt(int index) const
{
    return HistoryInfo(objectAt(index), nullptr);
}

QJsonObject HistoryEntries::objectAt(int index) const
{
    const Entry& entry = entries.at(index);
    return QJsonDocument::fromJson(
        QByteArray::fromRawData(entry.text.constData() + entry.whole.at, entry.whole.size))
        .object();
}

void HistoryEntries::append(const QJsonObject& object)
{
    Entry entry;
    entry.text = QByteArrayLiteral("{");
    for (int member = 0; member < MemberCount; ++member) {
        entry.text += memberStarts().at(member);
        const int valueAt = entry.text.size();
        const QString key = QLatin1String(Members[member].key);
        if (member == SerialNoMember) {
            entry.serialNo = object.value(key).toInt();
            entry.text += QByteArray::number(entry.serialNo);
        } else {
            JsonText::appendString(entry.text, object.value(key).toString());
        }
        noteValue(&entry, member, Span { valueAt, entry.text.size() - valueAt });
        if (member + 1 < MemberCount)
            entry.text += ',';
    }
    entry.text += EntryEnd;
    entry.whole = Span { 0, entry.text.size() };
    entries.append(entry);
}

void HistoryEntries::moveLastToFront()
{
    entries.prepend(entries.takeLast());
}

void HistoryEntries::setSerialNoAt(int index, int serialNo)
{
    QJsonObject object = objectAt(index);
    object.insert(QLatin1String(Members[SerialNoMember].key), serialNo);
    append(object);
    entries[index] = entries.takeLast();
}

void HistoryEntries::reorder(const QVector<int>& order)
{
    QVector<Entry> reordered;
    reordered.reserve(order.size());
    for (int index : order)
        reordered.append(entries.at(index));
    entries = reordered;
}

void HistoryEntries::appendText(QByteArray& out) const
{
    out.reserve(out.size() + textSize());
    out += '[';
    for (const Entry& entry : entries) {
        out += &entry == &entries.first() ? EntryStart : NextEntryStart;
        out.append(entry.text.constData() + entry.whole.at, entry.whole.size);
    }
    out += ArrayEnd;
}

int HistoryEntries::textSize() const
{
    int size = 1 + ArrayEnd.size();
    for (const Entry& entry : entries)
        size += NextEntryStart.size() + entry.whole.size;
    return size;
}

QJsonArray HistoryEntries::toArray() const
{
    QJsonArray array;
    for (int i = 0; i < entries.size(); ++i)
        array.append(objectAt(i));
    return array;
}

bool HistoryEntries::operator==(const HistoryEntries& other) const
{
    if (entries.size() != other.entries.size())
        return false;
    for (int i = 0; i < entries.size(); ++i) {
        const Entry& mine = entries.at(i);
        const Entry& theirs = other.entries.at(i);
        const bool shared = mine.text.constData() == theirs.text.constData()
            && mine.whole.at == theirs.whole.at && mine.whole.size == theirs.whole.size;
        if (!shared
            && !spanIs(mine, mine.whole,
                QByteArray::fromRawData(
                    theirs.text.constData() + theirs.whole.at, theirs.whole.size)))
            return false;
    }
    return true;
}
