/*
 * Checks HistoryEntries against Qt's own JSON classes, on entries spelled out byte by byte.
 * entryText, arrayText and documentText wrap a list of values into an entry, an array and a
 * complete document. checkAgainstQt parses that document with Qt, works out from it whether scan
 * has to take the array, and compares the outcome. One test feeds it fixed spellings with known
 * answers, another feeds it arrays put together at random from a seed. The last test makes the
 * same edits to a HistoryEntries and to a QJsonArray and compares their texts.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTest>

#include "core/HistoryEntries.h"
#include "core/HistoryInfo.h"
#include "core/JsonText.h"

// The recent-use entries taken from the state file's text: an array is taken exactly when it is
// in the form that the file's writer gives it, which is what Qt's parser and the writer agree
// on, so that what is taken is what Qt would have read and writing it gives the same bytes.
class TestHistoryEntries : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls the slot ending in _data first and then runs the slot of the same name once
    // for each row.
    void takesOnlyTheWrittenForm_data();
    void takesOnlyTheWrittenForm();
    void agreesWithQtOnRandomTexts_data();
    void agreesWithQtOnRandomTexts();
    void editsEntriesAsTheirText();

private:
    static QByteArray entryText(const QList<QByteArray>& values);
    static QByteArray arrayText(const QList<QByteArray>& entries);
    static QByteArray documentText(const QByteArray& array);
    // *taken tells whether the array was taken.
    static void checkAgainstQt(const QByteArray& array, bool* taken = nullptr);
};

namespace {
// In sorted order, which is also how QJsonObject keeps its members, so an entry spelled in this
// order can come back from Qt unchanged. The values lists below follow the same order by index.
const char* const Keys[]
    = { "appl_type", "applname", "edition", "openfilepath", "serial_no", "timestamp", "version" };
const int PathValue = 3;
const int SerialValue = 4;

// Values are JSON spellings, not plain texts: strings carry their own quotes and the serial number
// has none.
QList<QByteArray> wholeValues()
{
    return { "\"editor\"", "\"Zarmot Editor 1.0\"", "\"release\"",
        "\"/home/user/Projects/model.zrm\"", "7", "\"2024/01/02 03:04:05\"", "\"1.0.05\"" };
}

// The value goes in as given, even if it is of the wrong type or no valid JSON, which the refused
// rows rely on.
QList<QByteArray> withValue(int member, const QByteArray& value)
{
    QList<QByteArray> values = wholeValues();
    values[member] = value;
    return values;
}

// Pieces of a JSON string's spelling, as the writer puts them or otherwise.
const QByteArray TextPieces[] = {
    "a",
    "Z",
    " ",
    "/",
    "~",
    "\x7f",
    "\\\"",
    "\\\\",
    "\\/",
    "\\b",
    "\\f",
    "\\n",
    "\\r",
    "\\t",
    "\\u0000",
    "\\u001f",
    "\\u001F",
    "\\u0008",
    "\\u0041",
    "\\u00e9",
    "\\ud800",
    "\\udbff",
    "\\udc00",
    "\\udfff",
    "\\uD800",
    "\\ud83d\\ude00",
    "\\x",
    "\x01",
    "\t",
    "\xc3\xa9",
    "\xe3\x83\xa6",
    "\xf0\x9f\x98\x80",
    "\xef\xbf\xbf",
    "\xef\xbb\xbf",
    "\\ufeff",
    "\\uFEFF",
    "\xf4\x8f\xbf\xbf",
    "\xc0\x80",
    "\xe0\x80\xaf",
    "\xed\xa0\x80",
    "\xf4\x90\x80\x80",
    "\x80",
    "\xff",
    "\xc3",
};
} // namespace

// Puts 16 spaces before each member and 12 before the closing brace, but none before the opening
// brace, as arrayText indents that one. At most seven values fit, one for each key; with fewer,
// the last members are left out.
QByteArray TestHistoryEntries::entryText(const QList<QByteArray>& values)
{
    QByteArray text = "{\n";
    for (int i = 0; i < values.size(); ++i) {
        text += QByteArray(16, ' ') + '"' + Keys[i] + "\": " + values.at(i);
        text += i + 1 < values.size() ? ",\n" : "\n";
    }
    return text + QByteArray(12, ' ') + '}';
}

QByteArray TestHistoryEntries::arrayText(const QList<QByteArray>& entries)
{
    // An empty array still takes two lines, "[", then "]" after 8 spaces. The short form "[]" is
    // refused, as a row below checks.
    if (entries.isEmpty())
        return "[\n" + QByteArray(8, ' ') + ']';
    QByteArray text = "[\n";
    for (int i = 0; i < entries.size(); ++i)
        text += QByteArray(12, ' ') + entries.at(i) + (i + 1 < entries.size() ? ",\n" : "\n");
    return text + QByteArray(8, ' ') + ']';
}

// The text in front of the array has no '[', so the first '[' in the document is where the array
// begins. The callers find the place to scan from in this way.
QByteArray TestHistoryEntries::documentText(const QByteArray& array)
{
    return "{\n    \"1.0.0\": {\n        \"histories\": " + array + "\n    }\n}\n";
}

// Takes the array as the state file holds it and compares with what Qt reads from it and what
// the writer writes of that.
void TestHistoryEntries::checkAgainstQt(const QByteArray& array, bool* taken)
{
    const QByteArray document = documentText(array);
    QJsonParseError error;
    const QJsonDocument parsed = QJsonDocument::fromJson(document, &error);
    const QJsonArray qtEntries = parsed.object()
                                     .value(QStringLiteral("1.0.0"))
                                     .toObject()
                                     .value(QStringLiteral("histories"))
                                     .toArray();
    // The first two conditions for taking the array: the document parses, and writing the parsed
    // form gives back the same bytes. After a parse error the second is not tried.
    bool written
        = error.error == QJsonParseError::NoError && JsonText::indentedDocument(parsed) == document;
    // A third condition, since an entry can survive the round trip and still lack what a stored
    // entry needs, such as a path. With no entries, the two conditions above decide alone.
    for (const QJsonValue& entry : qtEntries)
        written = written && HistoryInfo::isWholeInStoredForm(entry.toObject());

    HistoryEntries entries;
    const int begin = document.indexOf('[');
    int end = -1;
    // Set before the first comparison, because a failing QCOMPARE leaves this function at once.
    if (taken)
        *taken = written;
    QCOMPARE(entries.scan(document, begin, &end), written);
    // A refused array must leave nothing behind, not even the good entries that came before the
    // bad one.
    if (!written) {
        QVERIFY(entries.isEmpty());
        return;
    }
    // end is the position just after the closing bracket, so that reading of the document could go
    // on from there.
    QCOMPARE(end, begin + array.size());
    QCOMPARE(entries.toArray(), qtEntries);
    QByteArray text;
    entries.appendText(text);
    QCOMPARE(text, array);
    for (int i = 0; i < entries.size(); ++i) {
        const QJsonObject entry = qtEntries.at(i).toObject();
        QCOMPARE(entries.serialNoAt(i), entry.value(QStringLiteral("serial_no")).toInt());
        // The path and the type are looked up in the form that quoted gives them, while recordAt
        // below is compared by the plain text.
        QVERIFY(entries.hasPathAt(
            i, HistoryEntries::quoted(entry.value(QStringLiteral("openfilepath")).toString())));
        QVERIFY(entries.hasTypeAt(
            i, HistoryEntries::quoted(entry.value(QStringLiteral("appl_type")).toString())));
        QCOMPARE(entries.recordAt(i).getOpenFilePath(),
            entry.value(QStringLiteral("openfilepath")).toString());
    }
}

void TestHistoryEntries::takesOnlyTheWrittenForm_data()
{
    QTest::addColumn<QByteArray>("array");
    QTest::addColumn<bool>("taken");
    const QByteArray whole = entryText(wholeValues());
    // The path is put between quotes without any escaping, so a row has to give the JSON spelling
    // itself: "\\n" in the source is a backslash and an n in the array.
    const auto withPath = [](const QByteArray& path) {
        return arrayText({ entryText(withValue(PathValue, '"' + path + '"')) });
    };
    const auto withSerialNo = [](const QByteArray& serialNo) {
        return arrayText({ entryText(withValue(SerialValue, serialNo)) });
    };

    QTest::newRow("no entries") << arrayText({}) << true;
    QTest::newRow("one entry") << arrayText({ whole }) << true;
    QTest::newRow("three entries") << arrayText({ whole, whole, whole }) << true;
    QTest::newRow("Japanese path") << withPath("/home/ユーザー/プロジェクト/モデル.zrm") << true;
    QTest::newRow("escapes as written") << withPath("a\\\"b\\\\c\\n\\t\\u0001\\u007f") << false;
    QTest::newRow("escapes and DEL as written") << withPath("a\\\"b\\\\c\\n\\t\\u0001\x7f") << true;
    QTest::newRow("lone surrogate halves") << withPath("\\ud800x\\udfff") << true;
    QTest::newRow("escaped pair") << withPath("\\ud83d\\ude00") << false;
    QTest::newRow("pair as UTF-8") << withPath("\xf0\x9f\x98\x80") << true;
    QTest::newRow("escaped slash") << withPath("\\/home") << false;
    QTest::newRow("escaped letter") << withPath("\\u0041") << false;
    QTest::newRow("capital hex digits") << withPath("\\u001F") << false;
    QTest::newRow("raw control character") << withPath("a\tb") << false;
    QTest::newRow("byte-order mark first") << withPath("\xef\xbb\xbf/home") << false;
    QTest::newRow("byte-order mark inside") << withPath("/home\xef\xbb\xbf") << true;
    QTest::newRow("escaped byte-order mark first") << withPath("\\ufeff/home") << true;
    QTest::newRow("escaped byte-order mark inside") << withPath("/home\\ufeff") << false;
    QTest::newRow("escaped and plain byte-order marks first")
        << withPath("\\ufeff\xef\xbb\xbf/home") << true;
    QTest::newRow("byte-order mark first in type") << arrayText({ entryText(withValue(0,
        "\"\xef\xbb\xbf"
        "editor\"")) }) << false;
    QTest::newRow("byte-order mark alone in type")
        << arrayText({ entryText(withValue(0, "\"\xef\xbb\xbf\"")) }) << false;
    QTest::newRow("overlong UTF-8") << withPath("\xc0\xaf") << false;
    QTest::newRow("surrogate in UTF-8") << withPath("\xed\xa0\x80") << false;
    // These three rows are valid JSON with an empty string. The name may be empty, but the path
    // and the time stamp may not.
    QTest::newRow("empty path") << withPath("") << false;
    QTest::newRow("empty name") << arrayText({ entryText(withValue(1, "\"\"")) }) << true;
    QTest::newRow("empty time stamp") << arrayText({ entryText(withValue(5, "\"\"")) }) << false;
    QTest::newRow("serial number 0") << withSerialNo("0") << true;
    QTest::newRow("negative serial number") << withSerialNo("-12") << true;
    QTest::newRow("highest serial number") << withSerialNo("2147483647") << true;
    QTest::newRow("lowest serial number") << withSerialNo("-2147483648") << true;
    // One above the highest int. It is a valid JSON number, but the serial number is handled as an
    // int.
    QTest::newRow("serial number beyond int") << withSerialNo("2147483648") << false;
    QTest::newRow("serial number -0") << withSerialNo("-0") << false;
    QTest::newRow("serial number 3.0") << withSerialNo("3.0") << false;
    // Valid JSON for 1000, but writing that number gives other bytes than 1e3.
    QTest::newRow("serial number 1e3") << withSerialNo("1e3") << false;
    QTest::newRow("serial number with zeros") << withSerialNo("007") << false;
    QTest::newRow("serial number as text") << withSerialNo("\"7\"") << false;
    QTest::newRow("type as number") << arrayText({ entryText(withValue(0, "1")) }) << false;
    // The replacement is as long as the real key, so the length of a key is not enough to tell
    // them apart.
    QTest::newRow("other member in place of one")
        << arrayText({ QByteArray(whole).replace("\"applname\"", "\"aaaaname\"") }) << false;
    QTest::newRow("missing member") << arrayText({ entryText(wholeValues().mid(0, 6)) }) << false;
    QTest::newRow("extra member") << arrayText({ QByteArray(whole).replace(
        "\"version\"", "\"version2\": \"x\",\n                \"version\"") })
                                  << false;
    // This row and the next two are still valid JSON and differ from the written form in white
    // space alone.
    QTest::newRow("space before colon")
        << arrayText({ QByteArray(whole).replace("\"edition\":", "\"edition\" :") }) << false;
    QTest::newRow("CR LF line ends")
        << QByteArray(arrayText({ whole })).replace("\n", "\r\n") << false;
    QTest::newRow("tab indent")
        << QByteArray(arrayText({ whole })).replace(QByteArray(16, ' '), "\t\t\t\t") << false;
    QTest::newRow("trailing comma")
        << QByteArray(arrayText({ whole })).replace("}\n", "},\n") << false;
    QTest::newRow("not an object") << arrayText({ "7" }) << false;
    QTest::newRow("empty object") << arrayText({ "{\n" + QByteArray(12, ' ') + '}' }) << false;
    QTest::newRow("compact array") << QByteArray("[]") << false;
    // The first 100 bytes end inside the string of the second member.
    QTest::newRow("cut short") << arrayText({ whole }).left(100) << false;
}

void TestHistoryEntries::takesOnlyTheWrittenForm()
{
    QFETCH(QByteArray, array);
    QFETCH(bool, taken);
    HistoryEntries entries;
    int end = -1;
    const QByteArray document = documentText(array);
    // Compares scan with the answer fixed in the row. checkAgainstQt then compares it with the
    // answer worked out from Qt, so a wrong expectation in a row shows up too.
    QCOMPARE(entries.scan(document, document.indexOf('['), &end), taken);
    // Holds for the "cut short" row alone, which is checked by the scan above and not against Qt.
    if (!array.endsWith(']'))
        return;
    checkAgainstQt(array);
}

// The seed is the name of the row, so a failing sequence can be run again by itself.
void TestHistoryEntries::agreesWithQtOnRandomTexts_data()
{
    QTest::addColumn<quint32>("seed");
    for (quint32 seed = 1; seed <= 20; ++seed)
        QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed;
}

void TestHistoryEntries::agreesWithQtOnRandomTexts()
{
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    // Pieces can join into something new: "\xc3" followed by "\x80" is a valid two-byte character,
    // though each of them alone is broken UTF-8.
    const auto randomText = [&random](int pieces) {
        QByteArray text;
        for (int i = 0; i < pieces; ++i)
            text += TextPieces[random.bounded(int(std::size(TextPieces)))];
        return '"' + text + '"';
    };
    int taken = 0;
    const int rounds = 500;
    for (int round = 0; round < rounds; ++round) {
        QList<QByteArray> entries;
        const int count = random.bounded(4);
        for (int i = 0; i < count; ++i) {
            QList<QByteArray> values = wholeValues();
            // Mostly texts as they are written, so that many arrays are taken.
            const int member = random.bounded(7);
            // At most one member of an entry changes, and none when the serial number is drawn.
            // The inner draw picks the range of the length: 1 to 3 pieces or 1 to 8.
            if (member != SerialValue)
                values[member] = randomText(1 + random.bounded(random.bounded(2) ? 3 : 8));
            entries.append(entryText(values));
        }
        bool wasTaken = false;
        checkAgainstQt(arrayText(entries), &wasTaken);
        // A failed check inside checkAgainstQt returns from that function only, so the loop has to
        // stop by itself.
        if (QTest::currentTestFailed())
            return;
        taken += wasTaken;
    }
    // Both roads, many times each.
    QVERIFY2(taken > rounds / 5 && taken < rounds * 4 / 5, qPrintable(QString::number(taken)));
}

void TestHistoryEntries::editsEntriesAsTheirText()
{
    QJsonArray qtEntries;
    HistoryEntries entries;
    // The serial numbers differ, so they show the order of the entries through the edits below.
    for (int serialNo : { 5, 9, 2 }) {
        // The quotes and the Japanese letters in the path make append use both an escape and plain
        // UTF-8.
        HistoryInfo entry(QStringLiteral("editor"), QStringLiteral("release"),
            QStringLiteral("1.0.05"),
            QStringLiteral("/home/ユーザー/プロジェクト %1/\"model\".zrm").arg(serialNo));
        entry.setSerialNo(serialNo);
        entry.setTimestamp(QStringLiteral("2024/01/02 03:04:05"));
        qtEntries.append(entry.toJson());
        entries.append(entry.toJson());
    }
    // Writes the array inside a full document and cuts it out again, because the indentation
    // depends on the depth at which the array stands.
    const auto written = [](const QJsonArray& array) {
        const QJsonDocument document(QJsonObject {
            { QStringLiteral("1.0.0"), QJsonObject { { QStringLiteral("histories"), array } } } });
        const QByteArray text = JsonText::indentedDocument(document);
        const int begin = text.indexOf('[');
        return text.mid(begin, text.lastIndexOf(']') - begin + 1);
    };
    const auto textOf = [](const HistoryEntries& list) {
        QByteArray text;
        list.appendText(text);
        return text;
    };
    QCOMPARE(textOf(entries), written(qtEntries));

    // The serial numbers go from 5, 9, 2 to 2, 5, 9, and after the next edit to 2, -4, 9.
    entries.moveLastToFront();
    qtEntries.prepend(qtEntries.takeAt(2));
    entries.setSerialNoAt(1, -4);
    // toObject gives a copy, so the changed object has to be put back with replace.
    QJsonObject renumbered = qtEntries.at(1).toObject();
    renumbered.insert(QStringLiteral("serial_no"), -4);
    qtEntries.replace(1, renumbered);
    // Each number is the old index of the entry that goes to that place: 2, -4, 9 becomes 9, 2,
    // -4. Removing index 1 then leaves 9, -4.
    entries.reorder({ 2, 0, 1 });
    qtEntries = QJsonArray { qtEntries.at(2), qtEntries.at(0), qtEntries.at(1) };
    entries.removeAt(1);
    qtEntries.removeAt(1);
    QCOMPARE(textOf(entries), written(qtEntries));
    QCOMPARE(entries.toArray(), qtEntries);
    QCOMPARE(entries.serialNoAt(1), -4);

    // A list read from the text must equal the one that came about by edits, and must stop being
    // equal once an entry is gone.
    HistoryEntries scanned;
    const QByteArray document = documentText(textOf(entries));
    int end = -1;
    QVERIFY(scanned.scan(document, document.indexOf('['), &end));
    QVERIFY(scanned == entries);
    scanned.removeAt(0);
    QVERIFY(scanned != entries);
}

// A class with Q_OBJECT in a .cpp file needs the output of moc included after it, or its slots and
// meta-object are not defined.
QTEST_GUILESS_MAIN(TestHistoryEntries)
#include "tst_historyentries.moc"
