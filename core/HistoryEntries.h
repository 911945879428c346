#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QVector>

class HistoryInfo;

// The recent-use entries of the state file ("histories" in "1.0.0") as the JSON text of each,
// byte for byte as the state file's writer puts the entry there, its texts spelled by
// JsonText::appendString. A file of thousands of entries is read, edited and written again by
// copying bytes: an entry is parsed only when a caller asks for its record. Each entry holds
// the seven members of HistoryInfo::toJson, serial number an integer.
class HistoryEntries
{
public:
    // Takes the entries of the array whose text begins at `begin` (its "[") when the array has
    // exactly the form written inside "1.0.0" and every entry is whole (type, edition, version,
    // time stamp and file path given); *end is then the position after its "]". Any other form
    // is false and leaves no entries.
    bool scan(const QByteArray& text, int begin, int* end);
    // The JSON string of a text as the entries hold it, to find an entry by its texts.
    static QByteArray quoted(const QString& text);

    int size() const { return entries.size(); }
    bool isEmpty() const { return entries.isEmpty(); }
    int serialNoAt(int index) const { return entries.at(index).serialNo; }
    // Whether the entry's file path or application type is the quoted text.
    bool hasPathAt(int index, const QByteArray& quotedPath) const;
    bool hasTypeAt(int index, const QByteArray& quotedType) const;
    HistoryInfo recordAt(int index) const;
    QJsonObject objectAt(int index) const;

    // An object with the members of HistoryInfo::toJson, as it is written.
    void append(const QJsonObject& object);
    void removeAt(int index) { entries.removeAt(index); }
    void moveLastToFront();
    void setSerialNoAt(int index, int serialNo);
    // The entries in the order of their former indexes.
    void reorder(const QVector<int>& order);

    // The array's text as the document's writer puts it under "histories", and its size.
    void appendText(QByteArray& out) const;
    int textSize() const;
    QJsonArray toArray() const;
    bool operator==(const HistoryEntries& other) const;
    bool operator!=(const HistoryEntries& other) const { return !(*this == other); }

private:
    // A span of `text`, which is the file's bytes for a scanned entry (shared, not copied).
    struct Span
    {
        int at = 0;
        int size = 0;
    };
    struct Entry
    {
        QByteArray text;
        Span whole;
        Span type;
        Span path;
        int serialNo = 0;
    };

    static bool scanEntry(const QByteArray& text, int* at, Entry* entry);
    // Keeps where the value of a member that entries are looked up by stands.
    static void noteValue(Entry* entry, int member, const Span& value);
    static bool spanIs(const Entry& entry, const Span& span, const QByteArray& bytes);

    QVector<Entry> entries;
};
