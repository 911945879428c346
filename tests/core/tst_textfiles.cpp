/*
 * Checks how text, JSON and log files are read and written, and the small helpers for time stamps,
 * versions, padding and file names. Each test, and each row of a table, works in a temporary
 * folder of its own that init() makes, so what one leaves behind can't reach the next. The _data()
 * methods fill tables whose columns the test of the same name fetches by name and type. Failures
 * are checked by their exact text where the program words them, and files are read back as raw
 * bytes where the reader's own decoding could hide a difference.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "core/JsonFileReader.h"
#include "core/JsonText.h"
#include "core/LogWriter.h"
#include "core/TextFileReader.h"
#include "core/TextFileWriter.h"
#include "core/Utility.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TestFiles.h"

class TestTextFiles : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void readsContents_data();
    void readsContents();
    void readFailures_data();
    void readFailures();
    void parsesJson_data();
    void parsesJson();

    void createsAndReplacesFile();
    void createWithEmptyPathSetsNoText();
    void createRefusesReadOnlyFile();
    void updateRefusesReadOnlyFileNamingIt();
    void failedReplaceKeepsOldFileWhole_data();
    void failedReplaceKeepsOldFileWhole();
    void refusesToReplaceWhatLinkNames_data();
    void refusesToReplaceWhatLinkNames();
    void writesUtf8WhateverTheLocale();
    void appendsAndCreates();

    void logLineFormat();
    void timeStampsInAsciiDigits_data();
    void timeStampsInAsciiDigits();
    void writesJsonAsQtDoes_data();
    void writesJsonAsQtDoes();
    void logEscapesControlCharacters_data();
    void logEscapesControlCharacters();
    void logIntoMissingFolderIsLost();
    void logCutsLongAddresses_data();
    void logCutsLongAddresses();

    void majorMinor_data();
    void majorMinor();
    void comparesMajorMinorAsText_data();
    void comparesMajorMinorAsText();
    void zeroPadding_data();
    void zeroPadding();
    void fileNameOfPath();

private:
    QString write(const QString& name, const QByteArray& bytes);

    QScopedPointer<QTemporaryDir> dir;
};

void TestTextFiles::init()
{
    // Resetting the pointer destroys the folder of the test or row before, and removes it from the
    // disk with its files.
    dir.reset(new QTemporaryDir);
    QVERIFY(dir->isValid());
}

// Returns the full path of the new file, or an empty string if it could not be written. Callers
// hand the result straight to a reader or writer, so a failed layout shows up as a failed check
// there.
QString TestTextFiles::write(const QString& name, const QByteArray& bytes)
{
    const QString path = dir->filePath(name);
    return TestFiles::write(path, bytes) ? path : QString();
}

void TestTextFiles::readsContents_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    // A lone line end counts as contents. Only a file with no bytes at all is tested as blank, in
    // readFailures().
    QTest::newRow("line end only") << QByteArray("\n") << QStringLiteral("\n");
    QTest::newRow("utf-8") << QByteArray("\xe3\x83\x97\xe3\x83\xad/a.zrm")
                           << QStringLiteral("プロ/a.zrm");
    QTest::newRow("utf-8 bom") << QByteArray("\xef\xbb\xbf{}") << QStringLiteral("{}");
    // The length is given because the text has NUL bytes in it: two for the mark and two for each
    // brace make 6. Without it the array would end at the first NUL, after three bytes.
    QTest::newRow("utf-16 bom") << QByteArray("\xff\xfe{\0}\0", 6) << QStringLiteral("{}");
    // Line ends come out as a single line feed, so a text read here need not have the same length
    // as its file.
    QTest::newRow("crlf") << QByteArray("a\r\nb") << QStringLiteral("a\nb");
}

void TestTextFiles::readsContents()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    TextFileReader reader(write(QStringLiteral("f.txt"), bytes));
    QVERIFY(reader.read());
    QCOMPARE(reader.getContents(), expected);
}

void TestTextFiles::readFailures_data()
{
    QTest::addColumn<QString>("laidOut");
    QTest::addColumn<QString>("pattern");
    // The %1 stays open in the table, since the table is built before init() makes the folder for
    // a row. The test puts the path in.
    QTest::newRow("missing") << QString() << QStringLiteral("File does not exist: %1");
    QTest::newRow("blank") << QStringLiteral("file")
                           << QStringLiteral("Blank contents in file: %1");
    // Opening a FIFO would wait for a writer, for good.
    QTest::newRow("FIFO") << QStringLiteral("FIFO")
                          << QStringLiteral("Failed to read from file: %1");
    QTest::newRow("folder") << QStringLiteral("folder")
                            << QStringLiteral("Failed to read from file: %1");
}

// Each way of failing must give the same text through the plain reader and the JSON reader, so
// that a caller can show either. A missing file has no branch below: nothing is laid out for it.
void TestTextFiles::readFailures()
{
    QFETCH(QString, laidOut);
    QFETCH(QString, pattern);
    const QString path = dir->filePath(QStringLiteral("f.txt"));
    if (laidOut == QLatin1String("file"))
        write(QStringLiteral("f.txt"), QByteArray());
    else if (laidOut == QLatin1String("FIFO"))
        QVERIFY(TestFiles::makeFifo(path));
    else if (laidOut == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(path));
    TextFileReader reader(path);
    QVERIFY(!reader.read());
    QCOMPARE(reader.getErrorMessage(), pattern.arg(path));
    QVERIFY(reader.getContents().isEmpty());
    JsonFileReader jsonReader(path);
    QVERIFY(!jsonReader.read());
    QCOMPARE(jsonReader.getErrorMessage(), pattern.arg(path));
    // A file that can't be read holds nothing, so the comparison gives false and no error of its
    // own.
    QVERIFY(!reader.holds("{}"));
}

void TestTextFiles::parsesJson_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("isArray");
    QTest::newRow("object") << QByteArray("{\"a\": 1}") << true << false;
    QTest::newRow("empty array") << QByteArray("[]") << true << true;
    QTest::newRow("opening brace") << QByteArray("{") << false << false;
    QTest::newRow("not json") << QByteArray("<html></html>") << false << false;
}

void TestTextFiles::parsesJson()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, ok);
    QFETCH(bool, isArray);
    JsonFileReader reader(write(QStringLiteral("f.json"), bytes));
    QCOMPARE(reader.read(), ok);
    // This holds for the failing rows too: their document is null, and a null document is no
    // array.
    QCOMPARE(reader.document.isArray(), isArray);
    if (ok)
        return;
    QVERIFY(reader.document.isNull());
    // The number and the message come from Qt's parser and may change with it, so only the shape
    // of the text is fixed.
    const QRegularExpression text(
        QStringLiteral("^Failed to parse JSON document: code\\[\\d+\\] message\\[.+\\]$"));
    QVERIFY2(text.match(reader.getErrorMessage()).hasMatch(), qPrintable(reader.getErrorMessage()));
}

void TestTextFiles::createsAndReplacesFile()
{
    const QString path = dir->filePath(QStringLiteral("state.json"));
    TextFileWriter writer(path);
    QVERIFY(writer.createFile(QStringLiteral("first")));
    // An update replaces the contents and does not add to them, so second is all that the reader
    // finds.
    QVERIFY(writer.updateFile(QStringLiteral("second")));
    TextFileReader reader(path);
    QVERIFY(reader.read());
    QCOMPARE(reader.getContents(), QStringLiteral("second"));
    // No temporary file is left beside it.
    QCOMPARE(
        QDir(dir->path()).entryList(QDir::Files), QStringList { QStringLiteral("state.json") });
    QVERIFY(writer.getMessage().isEmpty());
}

void TestTextFiles::createWithEmptyPathSetsNoText()
{
    // A writer without a path refuses all three ways of writing and leaves both texts empty. The
    // false result is then the only sign of failure, and a caller that shows the error text would
    // show nothing.
    TextFileWriter writer;
    QVERIFY(!writer.createFile(QStringLiteral("x")));
    QVERIFY(!writer.updateFile(QStringLiteral("x")));
    QVERIFY(!writer.appendFile(QStringLiteral("x")));
    QVERIFY(writer.getMessage().isEmpty());
    QVERIFY(writer.getErrorMessage().isEmpty());
}

void TestTextFiles::createRefusesReadOnlyFile()
{
    const QString path = write(QStringLiteral("ro.json"), "old");
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner));
    TextFileWriter writer(path);
    QVERIFY(!writer.createFile(QStringLiteral("new")));
    // Creating reports a read-only file as one that failed to open; only updateFile() gives the
    // reason, as the next test shows.
    QCOMPARE(writer.getErrorMessage(), QStringLiteral("Failed to open new file: %1").arg(path));
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// The mode bit decides, so a run as the superuser refuses the file too.
void TestTextFiles::updateRefusesReadOnlyFileNamingIt()
{
    const QString path = write(QStringLiteral("ro.json"), "old");
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner));
    TextFileWriter writer(path);
    QVERIFY(!writer.updateFile(QStringLiteral("new")));
    QCOMPARE(writer.getErrorMessage(), QStringLiteral("File is read-only: %1").arg(path));
    TextFileReader reader(path);
    QVERIFY(reader.read());
    QCOMPARE(reader.getContents(), QStringLiteral("old"));
    // The file is made writable again before its folder is removed, as some platforms do not
    // delete a read-only file.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void TestTextFiles::failedReplaceKeepsOldFileWhole_data()
{
    QTest::addColumn<int>("size");

    QTest::newRow("larger than the write buffer") << 100000;
    // Held in the buffer until the commit, where a short write must still be noticed.
    QTest::newRow("smaller than the write buffer") << 5000;
}

void TestTextFiles::failedReplaceKeepsOldFileWhole()
{
    // Each x is one byte in UTF-8, so the size is also the number of bytes. Both rows go past the
    // limit of 4096 set below, the smaller one by 904 bytes, while the 8 bytes of precious are
    // written before the limit is set.
    QFETCH(int, size);
    const QString path = dir->filePath(QStringLiteral("state.json"));
    TextFileWriter writer(path);
    QVERIFY(writer.createFile(QStringLiteral("precious")));
    // Declared outside the block so that the result outlives the limit: the checks and the reading
    // below run after the limit object is gone.
    bool written = false;
    {
        FileSizeLimit limit(4096);
        QVERIFY(limit.isActive());
        written = writer.updateFile(QString(size, QLatin1Char('x')));
    }
    QVERIFY(!written);
    QCOMPARE(writer.getErrorMessage(), QStringLiteral("Failed to write file: %1").arg(path));
    TextFileReader reader(path);
    QVERIFY(reader.read());
    // The old text is there whole, neither cut short nor mixed with x. That needs the new text to
    // be complete elsewhere before it takes the place of the old one.
    QCOMPARE(reader.getContents(), QStringLiteral("precious"));
    // The partly written temporary file must be gone as well, or each failure would leave one more
    // in the folder.
    QCOMPARE(
        QDir(dir->path()).entryList(QDir::Files), QStringList { QStringLiteral("state.json") });
}

void TestTextFiles::refusesToReplaceWhatLinkNames_data()
{
    QTest::addColumn<QString>("named");
    QTest::newRow("FIFO") << QStringLiteral("FIFO");
    QTest::newRow("device") << QStringLiteral("device");
}

// A link to a regular file is written through; what else a link names lies outside the
// program's files, and is neither replaced nor opened.
void TestTextFiles::refusesToReplaceWhatLinkNames()
{
    QFETCH(QString, named);
    const QString target = dir->filePath(QStringLiteral("elsewhere/") + named);
    // The condition also makes the device, so nothing more is laid out for that row. An ordinary
    // user can't make one, and the row is then skipped, not failed.
    if (named == QLatin1String("device") && !TestFiles::makeDevice(target))
        QSKIP("only the superuser can make a device");
    if (named == QLatin1String("FIFO"))
        QVERIFY(TestFiles::makeFifo(target));
    const QString path = dir->filePath(QStringLiteral("state.json"));
    QVERIFY(QFile::link(target, path));

    TextFileWriter writer(path);
    // Opening a FIFO to write waits until something reads from it. A writer that opened the target
    // before looking at its kind would hang here instead of failing.
    QVERIFY(!writer.createFile(QStringLiteral("created")));
    QCOMPARE(writer.getErrorMessage(), QStringLiteral("Failed to open new file: %1").arg(path));
    QVERIFY(!writer.updateFile(QStringLiteral("updated")));
    QCOMPARE(writer.getErrorMessage(), QStringLiteral("Failed to open new file: %1").arg(path));
    // QFileInfo follows links, so this looks at the target itself: it is still there, and no
    // regular file has been put in its place.
    QVERIFY(QFileInfo(target).exists() && !QFileInfo(target).isFile());
    // QDir leaves out FIFOs, devices and hidden files unless asked for them. With them listed, a
    // temporary file left beside the target would be seen too.
    QCOMPARE(QDir(QFileInfo(target).path())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System),
        QStringList { named });
}

void TestTextFiles::writesUtf8WhateverTheLocale()
{
    const QString path = dir->filePath(QStringLiteral("u.txt"));
    TextFileWriter writer(path);
    QVERIFY(writer.createFile(QStringLiteral("プロジェクト")));
    // Read as raw bytes and not through TextFileReader, which could undo a wrong encoding on the
    // way back and so hide it.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QStringLiteral("プロジェクト").toUtf8());
}

void TestTextFiles::appendsAndCreates()
{
    const QString path = dir->filePath(QStringLiteral("a.txt"));
    TextFileWriter writer(path);
    // The first call finds no file and makes it, the second adds to its end. The writer puts in no
    // line ends: they are part of the texts given.
    QVERIFY(writer.appendFile(QStringLiteral("one\n")));
    QVERIFY(writer.appendFile(QStringLiteral("two\n")));
    TextFileReader reader(path);
    QVERIFY(reader.read());
    QCOMPARE(reader.getContents(), QStringLiteral("one\ntwo\n"));
}

void TestTextFiles::logLineFormat()
{
    LogWriter log;
    log.setLogFile(dir->path(), QStringLiteral("ZarmotLauncher"));
    // The message is written as it stands. If it were used as a format, %1 and %2 would be filled
    // in or lost, and real messages can hold percent signs, as in encoded addresses.
    log.writeLog(QStringLiteral("Registry::x: value %1 and %2 stay"));
    log.writeLog(QStringLiteral("second"));
    TextFileReader reader(dir->filePath(QStringLiteral("ZarmotLauncher.log")));
    QVERIFY(reader.read());
    // Two lines that each end in a line feed split into three parts, the last one empty. A missing
    // final line feed would give two parts.
    const QStringList lines = reader.getContents().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines.last().isEmpty());
    const QRegularExpression stamp(QStringLiteral("^\\d{4}/\\d{2}/\\d{2} \\d{2}:\\d{2}:\\d{2} "));
    QVERIFY(stamp.match(lines.at(0)).hasMatch());
    // The stamp takes 20 characters: 10 for the date, a space, 8 for the time and one more space.
    // The message begins right after them.
    QCOMPARE(lines.at(0).mid(20), QStringLiteral("Registry::x: value %1 and %2 stay"));
    QCOMPARE(lines.at(1).mid(20), QStringLiteral("second"));
}

void TestTextFiles::timeStampsInAsciiDigits_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::newRow("C") << QLocale::c();
    QTest::newRow("Arabic, Egypt") << QLocale(QLocale::Arabic, QLocale::Egypt);
    QTest::newRow("Persian, Iran") << QLocale(QLocale::Persian, QLocale::Iran);
    // The run registered with LC_ALL=ar_EG.UTF-8 has a system locale with other digits.
    QTest::newRow("system") << QLocale::system();
}

void TestTextFiles::timeStampsInAsciiDigits()
{
    QFETCH(QLocale, locale);
    // Makes sure that the Arabic run really has other digits. If that locale were not installed,
    // the system would fall back to plain digits and the row would pass without testing anything.
    if (qEnvironmentVariable("LC_ALL").startsWith(QLatin1String("ar_")))
        QVERIFY(QLocale::system().zeroDigit() != QLatin1Char('0'));
    // A default-constructed QLocale is a copy of the current default, kept so that it can be put
    // back.
    const QLocale before;
    QLocale::setDefault(locale);
    const QString stamp = getDateTimeString(QDateTime(QDate(2026, 12, 19), QTime(4, 5, 6)));
    const QString now = getCurrentDateTimeString();
    LogWriter log;
    log.setLogFile(dir->path(), QStringLiteral("ZarmotLauncher"));
    log.writeLog(QStringLiteral("line"));
    // Put back before the first check, because a failed check returns from the method at once and
    // would leave the foreign locale to the tests that follow.
    QLocale::setDefault(before);

    QCOMPARE(stamp, QStringLiteral("2026/12/19 04:05:06"));
    // In QRegularExpression \d matches only 0 to 9 unless Unicode properties are switched on, so
    // Arabic or Persian digits fail here. The pattern has no end mark, and so it also fits a log
    // line, where the message follows the stamp.
    const QRegularExpression ascii(QStringLiteral("^\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d"));
    QVERIFY2(ascii.match(now).hasMatch(), qPrintable(now));
    const QString line
        = QString::fromUtf8(TestFiles::read(dir->filePath(QStringLiteral("ZarmotLauncher.log"))));
    QVERIFY2(ascii.match(line).hasMatch(), qPrintable(line));
}

// Sets Qt's own indented output as the measure for JsonText, row by row. Only the row on
// byte-order marks spells out its bytes, as the two are meant to differ there.
void TestTextFiles::writesJsonAsQtDoes_data()
{
    QTest::addColumn<QJsonDocument>("document");
    // Empty: as QJsonDocument::toJson writes it.
    QTest::addColumn<QByteArray>("written");
    const auto parsed = [](const char* text) { return QJsonDocument::fromJson(text); };
    QString everyUnit;
    // The counter is wider than 16 bits on purpose: a ushort would wrap from 0xffff to 0 and the
    // loop would never end.
    for (uint unit = 0; unit <= 0xffff; ++unit)
        everyUnit.append(QChar(static_cast<ushort>(unit)));
    QJsonArray entries;
    for (int i = 0; i < 100; ++i)
        entries.append(QJsonObject { { QStringLiteral("serial_no"), i },
            { QStringLiteral("openfilepath"),
                QStringLiteral("/home/ユーザー/プロジェクト %1.zrm").arg(i) },
            { QStringLiteral("timestamp"), QStringLiteral("2026/12/19 04:05:06") } });
    const QString mark(QChar(0xfeff));

    QTest::newRow("no document") << QJsonDocument() << QByteArray();
    QTest::newRow("empty object") << parsed("{}") << QByteArray();
    QTest::newRow("empty array") << parsed("[]") << QByteArray();
    QTest::newRow("empty members")
        << parsed(R"({"a": [], "b": {}, "c": [[], {}]})") << QByteArray();
    QTest::newRow("nested") << parsed(R"({"1.0.0": {"x": [1, [2, {"y": null}], true, false]}})")
                            << QByteArray();
    // A double can't hold 9007199254740993, which is 2^53 + 1, so a writer that went through
    // double would print its neighbour. The row also has both ends of the 64-bit range, and whole
    // numbers written as 3.0 and 1e6.
    QTest::newRow("integers") << parsed("[0, -1, 2147483647, -2147483648, 9007199254740993, "
                                        "-9223372036854775808, 9223372036854775807, 3.0, 1e6, "
                                        "9007199254740992, 9007199254740991, -9007199254740991]")
                              << QByteArray();
    QTest::newRow("numbers Qt writes itself")
        << parsed(R"({"a": [1, 3.5], "b": 1e300})") << QByteArray();
    QTest::newRow("escapes in keys and texts") << QJsonDocument(
        QJsonObject { { QStringLiteral("a\"b\\c\n"), QStringLiteral("\t\b\f\r/\x7f") } })
                                               << QByteArray();
    // The string begins with U+0000, so the byte-order mark falls inside it and needs no escape.
    // That is why this row can still be compared with Qt's output.
    QTest::newRow("every UTF-16 code unit")
        << QJsonDocument(QJsonArray { everyUnit }) << QByteArray();
    // One proper pair comes first, then a high half followed by a letter, then a low half before a
    // high one, which make no pair in that order. The last half also ends the string, where a look
    // at the next unit would run past the end.
    QTest::newRow("surrogate pairs and lone halves") << QJsonDocument(
        QJsonArray { QString::fromUtf8("\xf0\x9f\x98\x80x") + QChar(0xd800) + QStringLiteral("a")
            + QChar(0xdc00) + QChar(0xdbff) }) << QByteArray();
    QTest::newRow("recent-use entries") << QJsonDocument(QJsonObject {
        { QStringLiteral("1.0.0"), QJsonObject { { QStringLiteral("histories"), entries } } } })
                                        << QByteArray();
    // Qt's parser drops a mark that begins a text, and only there.
    QTest::newRow("byte-order marks")
        << QJsonDocument(
               QJsonObject { { mark + QStringLiteral("key"), mark + QStringLiteral("value") },
                   { QStringLiteral("inside"), QStringLiteral("a") + mark + mark },
                   { QStringLiteral("after a quote"), QStringLiteral("\"") + mark },
                   { QStringLiteral("alone"), QJsonArray { mark, mark + mark } } })
        << QByteArray(
               "{\n    \"after a quote\": \"\\\"\xef\xbb\xbf\",\n"
               "    \"alone\": [\n        \"\\ufeff\",\n        \"\\ufeff\xef\xbb\xbf\"\n    ],\n"
               "    \"inside\": \"a\xef\xbb\xbf\xef\xbb\xbf\",\n"
               "    \"\\ufeffkey\": \"\\ufeffvalue\"\n}\n");
}

void TestTextFiles::writesJsonAsQtDoes()
{
    QFETCH(QJsonDocument, document);
    QFETCH(QByteArray, written);
    const QByteArray text = JsonText::indentedDocument(document);
    if (written.isEmpty()) {
        // Equal byte for byte, with the indentation and the final line feed included.
        QCOMPARE(text, document.toJson(QJsonDocument::Indented));
        return;
    }
    QCOMPARE(text, written);
    // Reading the text back gives the same document, so the marks that begin a key or a text are
    // kept.
    QCOMPARE(QJsonDocument::fromJson(text), document);
    // Four spaces are the indentation of the outermost members. appendString() adds to the array
    // it is given, quotes included, so each key gets an empty one. A key written on its own must
    // look the same as in the whole document.
    for (const QString& key : document.object().keys()) {
        QByteArray quoted;
        JsonText::appendString(quoted, key);
        QVERIFY2(text.contains("\n    " + quoted + ": "), quoted.constData());
    }
}

void TestTextFiles::logEscapesControlCharacters_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QByteArray>("written");
    // Looks like a genuine line of the log. With a raw line feed before it, a reader of the file
    // would take it for an entry of its own.
    const QString forged = QStringLiteral("2024/01/02 03:04:05 ApplUpdater::readReplyFinished: ok");
    QTest::newRow("line feed") << QStringLiteral("x: a.run\n") + forged
                               << "x: a.run\\n" + forged.toUtf8();
    QTest::newRow("carriage return") << QStringLiteral("x: a\r\nb") << QByteArray("x: a\\r\\nb");
    QTest::newRow("tab, escape, NUL, DEL") << QStringLiteral("x: \t\x1b[2J") + QChar(0)
            + QChar(0x7f) << QByteArray("x: \\t\\u001b[2J\\u0000\\u007f");
    QTest::newRow("next line (C1)")
        << QStringLiteral("x: a") + QChar(0x85) + QStringLiteral("b") << QByteArray("x: a\\u0085b");
    QTest::newRow("line and paragraph separators") << QStringLiteral("x: a") + QChar(0x2028)
            + QStringLiteral("b") + QChar(0x2029) << QByteArray("x: a\\u2028b\\u2029");
    // A backslash is not doubled, so a written \n may stand for a line feed or for those two
    // characters. The log is for reading and can't be turned back into the exact message.
    QTest::newRow("printable text unchanged") << QStringLiteral("x: C:\\work\\名前 ä €")
                                              << QStringLiteral("x: C:\\work\\名前 ä €").toUtf8();
}

void TestTextFiles::logEscapesControlCharacters()
{
    QFETCH(QString, message);
    QFETCH(QByteArray, written);
    LogWriter log;
    log.setLogFile(dir->path(), QStringLiteral("ZarmotLauncher"));
    log.writeLog(message);
    const QByteArray bytes = TestFiles::read(dir->filePath(QStringLiteral("ZarmotLauncher.log")));
    // One message makes exactly one line, whatever it holds.
    QCOMPARE(bytes.count('\n'), 1);
    QVERIFY(bytes.endsWith('\n'));
    // Cuts off the 20 bytes of stamp and space in front and the line feed at the end. Bytes can be
    // counted as characters here because the stamp is plain ASCII.
    QCOMPARE(bytes.mid(20).chopped(1), written);
}

void TestTextFiles::logIntoMissingFolderIsLost()
{
    // The log does not make its folder, and writeLog() reports nothing: the message is dropped and
    // the program goes on. Whoever sets the log file has to see to the folder first.
    LogWriter log;
    log.setLogFile(dir->filePath(QStringLiteral("missing")), QStringLiteral("x"));
    log.writeLog(QStringLiteral("lost"));
    QVERIFY(!QFile::exists(dir->filePath(QStringLiteral("missing/x.log"))));
}

void TestTextFiles::logCutsLongAddresses_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("cut");
    // The limit itself is still allowed. One character more is cut, even though the notice makes
    // the result longer than the address was.
    QTest::newRow("at the limit") << LogWriter::MaximumAddressLength << false;
    QTest::newRow("past the limit") << LogWriter::MaximumAddressLength + 1 << true;
}

void TestTextFiles::logCutsLongAddresses()
{
    QFETCH(int, length);
    QFETCH(bool, cut);
    // The fixed part is 19 characters long, so the letters fill the address up to exactly the
    // wanted length.
    const QString address
        = QStringLiteral("http://maker.test/?") + QString(length - 19, QLatin1Char('a'));
    // The number in the notice is the length of the whole address, not of the part cut off. It is
    // filled in before the two are joined, so a percent sign in the address is left alone.
    const QString expected = cut ? address.left(LogWriter::MaximumAddressLength)
            + QStringLiteral("... (cut, %1 characters in all)").arg(length)
                                 : address;
    QCOMPARE(LogWriter::shortened(address), expected);
}

void TestTextFiles::majorMinor_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("expected");
    QTest::newRow("three parts") << "0.5.01"
                                 << "0.5";
    QTest::newRow("one part") << "1"
                              << "1";
    QTest::newRow("empty") << ""
                           << "";
    // The leading dot counts as the one between major and minor, with nothing before it, so the
    // text comes back whole.
    QTest::newRow("leading dot") << ".5"
                                 << ".5";
    QTest::newRow("two parts") << "1.10"
                               << "1.10";
}

void TestTextFiles::majorMinor()
{
    QFETCH(QString, version);
    QFETCH(QString, expected);
    QCOMPARE(getMajorMinor(version), expected);
}

void TestTextFiles::comparesMajorMinorAsText_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("expected");
    // Only the first two parts count: both sides are reduced to 0.5, and 01 against 99 makes no
    // difference.
    QTest::newRow("same major.minor") << "0.5.01"
                                      << "0.5.99" << 0;
    QTest::newRow("newer minor") << "0.6.0"
                                 << "0.5.9" << 1;
    // Compared as texts, 0.10 comes before 0.9, since 1 sorts before 9 at the first character that
    // differs. Minor versions of two digits are thus older than 0.9 here.
    QTest::newRow("textual, not numeric") << "0.10.0"
                                          << "0.9.0" << -1;
    QTest::newRow("zero-padded differs") << "0.05"
                                         << "0.5" << -1;
}

void TestTextFiles::comparesMajorMinorAsText()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, expected);
    // The result is exactly -1, 0 or 1 in these rows, not just any number of the right sign.
    QCOMPARE(compareMajorMinor(a, b), expected);
}

void TestTextFiles::zeroPadding_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("padded") << 12 << "00000012";
    // The width is a minimum: nine digits asked for in a width of 8 all stay, so the results need
    // not have the same length.
    QTest::newRow("wider than width") << 123456789 << "123456789";
}

void TestTextFiles::zeroPadding()
{
    QFETCH(int, value);
    QFETCH(QString, expected);
    QCOMPARE(formatZeroPadded(value, 8), expected);
}

void TestTextFiles::fileNameOfPath()
{
    // A drive letter needs no special care, as the name is what follows the last slash. Spaces in
    // it are kept.
    QCOMPARE(getFileName(QStringLiteral("C:/work/model.zrm")), QStringLiteral("model.zrm"));
    QCOMPARE(getFileName(QStringLiteral("/home/u/a b.zrm")), QStringLiteral("a b.zrm"));
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc file is included below
// because the class with Q_OBJECT is declared in this source and not in a header.
QTEST_GUILESS_MAIN(TestTextFiles)
#include "tst_textfiles.moc"
