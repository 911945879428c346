/*
 * Tests ApplInfo, which loads, repairs, edits and saves the launcher's JSON state file, against
 * real files in a temporary home. A typical test writes a document derived from
 * completeSections(), loads it, edits the object in memory and calls updateFile() or createFile().
 * It then parses the file again with Qt's own parser, so that the check does not lean on the code
 * under test. init() gives each test function and each data row a new home and a new statePath, so
 * no test sees another's files. The last test feeds random documents through runOn() twice, in two
 * spellings, and demands equal logs and equal bytes.
 */
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <climits>

#include "core/ApplInfo.h"
#include "core/HistoryEntries.h"
#include "core/JsonText.h"
#include "core/LauncherInfo.h"
#include "core/ProxyServerInfo.h"
#include "core/TextFileReader.h"
#include "core/Utility.h"
#include "platform/PlatformSettings.h"
#include "tests/support/ProcessMemory.h"
#include "tests/support/SavedEnvironment.h"
#include "tests/support/StuckLockHolder.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestHome.h"
#include "tests/support/WindowLoop.h"

// Qt Test finds the tests through the meta-object: it calls the private slots in the order of
// their declaration. A slot whose name ends in _data fills the table for the slot of the same name
// without that ending, which then runs once per row. The helpers stand under a plain private
// section, because as slots they would be run as tests.
class TestApplInfo : public QObject
{
    Q_OBJECT

private slots:
    // These four names are reserved by Qt Test. The first two run once around the whole set, the
    // last two around each test function and, for a function with a table, around each row.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void writesDefaultFileOnFirstStart();
    void readsSectionsLeniently_data();
    void readsSectionsLeniently();
    void repairsDocumentsWithoutSections_data();
    void repairsDocumentsWithoutSections();
    void failedLoadKeepsState_data();
    void failedLoadKeepsState();
    void keepsCopyOfReplacedFile_data();
    void keepsCopyOfReplacedFile();
    void refusesRepairWhenCopyFails_data();
    void refusesRepairWhenCopyFails();
    void reportsWriteFailures();
    void unknownKeysSurviveRewrites();
    void readsRecords();

    void numbersHistoryEntries_data();
    void numbersHistoryEntries();
    void replacesEntryOfSamePath();
    void keepsPathsThatDifferInCase();
    void keepsEntryWithSerialZero();
    void listsHistoryOfSelectedType();
    void deletesAndFindsHistoryEntries();
    void pinsVersions();
    void answersSelectedVersion();
    void comparesWebVersions_data();
    void comparesWebVersions();
    void storesSeenWebVersionAndSaves();
    void buildsServerAddresses_data();
    void buildsServerAddresses();
    void namesLockFileBesideState();
    void setsLocaleWithoutSaving();
    void keepsAllowAllVersionsInMemory();
    void emitsSignalsOnlyThroughEmitters();
    void followsHistoriesThatAnotherRunSaves();
    void savesOnWhatAnotherRunSaved_data();
    void savesOnWhatAnotherRunSaved();
    void takesOverLockOfEndedRun();
    void savesBesideStuckLock_data();
    void savesBesideStuckLock();
    void leavesUnchangedFileAlone();
    void writesNumbersAsQtDoes_data();
    void writesNumbersAsQtDoes();
    void writesEntriesBesideAnotherEmptyHistories();
    void readsByteOrderMarksAsQtDoes_data();
    void readsByteOrderMarksAsQtDoes();
    void readsAndWritesAsFromQtsParse();

private:
    QJsonObject topOnDisk() const;
    QJsonObject sectionsOnDisk() const;
    QList<int> serialNosOnDisk() const;
    void loadSections(ApplInfo& info, const QJsonObject& sections);

    // Lives from initTestCase() to cleanupTestCase(), whereas home below is replaced for each
    // test.
    QScopedPointer<SavedEnvironment> savedHost;
    QScopedPointer<TestHome> home;
    // Set by init(). Only the folder exists at that point, not the file, so a test that needs a
    // file writes it or calls createFile() first.
    QString statePath;
};

namespace {
const QString UpdateHost = QStringLiteral("updates.test:8080");
const QString WebRoot = QStringLiteral("http://updates.test:8080");
// A fixed moment in the past, in the form that the program writes. A test can tell a stored entry
// from a new one by comparing with it, as replacesEntryOfSamePath() does.
const QString Stamp = QStringLiteral("2024/01/02 03:04:05");

// The file that a first start writes; %1 is the system locale's name.
const char DefaultFile[] = R"({
    "1.0.0": {
        "editor": {
            "appl_type": "",
            "applname": "",
            "edition": "",
            "path": "",
            "uninstaller_path": "",
            "version": ""
        },
        "histories": [
        ],
        "launcher": {
            "applname": "",
            "path": "",
            "uninstaller_path": "",
            "version": ""
        },
        "locale": "%1",
        "pinned_version": {
            "editor": [
            ]
        },
        "proxy_info": {
            "proxy_ip": "192.168.1.1",
            "proxy_port": "80",
            "proxy_sw": false
        },
        "selected_appl_type": "editor",
        "selected_version": {
            "editor": {
                "appl_type": "",
                "edition": "",
                "version": ""
            }
        },
        "web_versions": {
            "howtoweb": {
                "type": "howtoweb",
                "url": "",
                "version": "0.0.0.0"
            },
            "newsweb": {
                "type": "newsweb",
                "url": "",
                "version": "0.0.0.0"
            }
        }
    }
}
)";

// The result is compared with files byte by byte, so indentation, key order, the line break inside
// empty arrays and the final line end in the text above are part of the expectation. The locale is
// filled in at run time, because the default depends on the machine that runs the tests.
QByteArray defaultFileBytes()
{
    return QString::fromUtf8(DefaultFile).arg(PlatformSettings::systemLocaleName()).toUtf8();
}

// A JSON value written as text, for compact test tables.
QJsonValue json(const char* text)
{
    // The text is wrapped in brackets because fromJson() wants an array or an object at the top.
    // With them a bare null, number or string can be parsed too: "5" becomes "[5]", and element 0
    // is the value.
    QJsonParseError error;
    const QJsonDocument document
        = QJsonDocument::fromJson(QByteArray("[") + text + QByteArray("]"), &error);
    // A typing error in a table ends the whole run here. Otherwise the row would go on with an
    // undefined value and fail later, far from its cause.
    if (error.error != QJsonParseError::NoError)
        qFatal("Bad JSON in test table: %s", text);
    return document.array().at(0);
}

// A text that is valid JSON but not an object gives an empty object, since toObject() falls back
// to that; only a text that does not parse is reported.
QJsonObject object(const char* text)
{
    return json(text).toObject();
}

// The value under a "/"-separated path of object keys and array indexes.
QJsonValue valueAt(QJsonValue value, const QString& path)
{
    // Walks one step per part. "histories/0/applname" takes the key "histories", then element 0 of
    // that array, then the key "applname".
    const QStringList parts = path.split(QLatin1Char('/'));
    for (const QString& part : parts) {
        bool isIndex = false;
        // A part that reads as a whole number counts as an array index, so an object key such as
        // "0" cannot be reached this way. "1.0.0" is no whole number and stays a key.
        const int index = part.toInt(&isIndex);
        value = isIndex ? value.toArray().at(index) : value.toObject().value(part);
    }
    // Undefined if some step led nowhere: toArray() and toObject() turn a value of another kind
    // into an empty one, and looking into that gives undefined. A wrong path therefore fails a
    // comparison and does not crash.
    return value;
}

// The seven keys of a recent-use entry. Their order here has no effect on the file, as QJsonObject
// keeps its keys sorted. An empty timestamp gives an entry that loading is expected to drop.
QJsonObject historyEntry(int serialNo, const QString& path,
    const QString& type = QStringLiteral("editor"), const QString& timestamp = Stamp)
{
    return QJsonObject {
        { QStringLiteral("serial_no"), serialNo },
        { QStringLiteral("appl_type"), type },
        { QStringLiteral("applname"), QStringLiteral("Zarmot Editor 1.2") },
        { QStringLiteral("edition"), QStringLiteral("release") },
        { QStringLiteral("version"), QStringLiteral("1.2.0") },
        { QStringLiteral("timestamp"), timestamp },
        { QStringLiteral("openfilepath"), path },
    };
}

// Takes values and not objects, so that a row can put a number or an empty object between proper
// entries.
QJsonArray historyArray(const QList<QJsonValue>& entries)
{
    QJsonArray array;
    for (const QJsonValue& entry : entries)
        array.append(entry);
    return array;
}

// A complete "1.0.0" object that loads without a repair.
QJsonObject completeSections()
{
    QJsonObject sections = object(R"({
        "editor": {"appl_type": "editor", "applname": "Zarmot Editor 1.2", "edition": "release",
            "version": "1.2.0", "path": "/opt/z/zarmot-editor", "uninstaller_path": "/opt/z/un.sh"},
        "launcher": {"applname": "Zarmot Launcher", "version": "1.0.4", "path": "/opt/l/run",
            "uninstaller_path": "/opt/l/un.sh"},
        "locale": "ja_JP",
        "pinned_version": {"editor": [{"appl_type": "editor", "edition": "release",
            "version": "1.2.0"}]},
        "proxy_info": {"proxy_ip": "10.0.0.8", "proxy_port": "3128", "proxy_sw": false},
        "selected_appl_type": "editor",
        "selected_version": {"editor": {"appl_type": "editor", "edition": "release",
            "version": "1.2.0"}},
        "web_versions": {
            "howtoweb": {"type": "howtoweb", "url": "http://cdn.test/h.htm", "version": "1.0.0.3"},
            "newsweb": {"type": "newsweb", "url": "http://cdn.test/n.htm", "version": "1.0.0.2"}}
    })");
    // The numbers 3, 7, 5 are out of order on purpose for the checks: the next number is 8, one
    // above the highest, and not 6, one above the last. File order and listing order can be told
    // apart as well.
    sections.insert(QStringLiteral("histories"),
        historyArray({ historyEntry(3, QStringLiteral("/p/a.zrm")),
            historyEntry(7, QStringLiteral("/p/b.zrm")),
            historyEntry(5, QStringLiteral("/p/c.zrm")) }));
    return sections;
}

// otherKeys become neighbours of "1.0.0" at the top level, not sections inside it. The sections
// are inserted last, so they win over a "1.0.0" in otherKeys.
QByteArray documentBytes(const QJsonObject& sections, const QJsonObject& otherKeys = QJsonObject())
{
    QJsonObject top = otherKeys;
    top.insert(QStringLiteral("1.0.0"), sections);
    return QJsonDocument(top).toJson();
}

// The document followed by blanks, one byte more than the reader takes.
QByteArray largerThanReadable(const QByteArray& document)
{
    // Blanks after the closing brace are allowed in JSON, so the document stays valid and only its
    // size is at issue. A document of 1000 bytes gets MaxSize - 999 blanks, which makes MaxSize +
    // 1 bytes in total. The document itself must not be larger than that.
    return document + QByteArray(int(TextFileReader::MaxSize) + 1 - document.size(), ' ');
}

// Without an address the entry stands for a page whose address is not stored; getUrl() is then
// expected to answer with the default page.
WebUpdateInfo webEntry(const QString& type, const QString& version, const QString& url = QString())
{
    return WebUpdateInfo(type, version, url);
}

// Texts with what the JSON text escapes or spells in UTF-8, lone surrogate halves included.
QString randomText(QRandomGenerator& random)
{
    // The two lone halves can also be drawn one after the other, 0xd800 before 0xdc00, and then
    // form the valid pair for U+10000. Texts thus hold broken and whole pairs from the same
    // pieces.
    static const QString pieces[] = { QStringLiteral("/home/user/Projects/"),
        QStringLiteral("プロジェクト"), QStringLiteral("Plant "), QStringLiteral("model.zrm"),
        QStringLiteral("\""), QStringLiteral("\\"), QStringLiteral("\n"), QStringLiteral("\t"),
        QString(QChar(1)), QString(QChar(0x7f)), QString(QChar(0xd800)), QString(QChar(0xdc00)),
        QString::fromUtf8("\xf0\x9f\x98\x80"), QStringLiteral("é"), QStringLiteral(" ") };
    QString text;
    // The upper bound is exclusive, so one to four pieces are joined. No piece is empty, hence the
    // text never is either, which readsAndWritesAsFromQtsParse() uses when it needs a path.
    for (int i = random.bounded(1, 5); i > 0; --i)
        text += pieces[random.bounded(int(std::size(pieces)))];
    return text;
}

// A recent-use entry as this program writes it, mostly, or as a hand edit leaves it.
QJsonValue randomHistoryEntry(QRandomGenerator& random, int serialNo)
{
    // Seven of eight entries are of the type "editor", the type that completeSections() selects.
    // The others have to be left out of the listing but kept in the file.
    QJsonObject entry = historyEntry(serialNo, randomText(random),
        random.bounded(8) ? QStringLiteral("editor") : QStringLiteral("launcher"));
    if (random.bounded(2))
        entry.insert(QStringLiteral("applname"), randomText(random));
    // Taken before the switch, so the first case picks from the seven keys that the entry really
    // has.
    const QStringList keys = entry.keys();
    // Seven of sixteen draws change the entry as a hand edit might; the other nine fall to the
    // default and leave it whole.
    switch (random.bounded(16)) {
    case 0:
        entry.remove(keys.at(random.bounded(keys.size())));
        break;
    case 1:
        entry.insert(QStringLiteral("timestamp"), QString());
        break;
    case 2:
        // Still a JSON number, but not a whole one. The next case stores the number as text.
        entry.insert(QStringLiteral("serial_no"), serialNo + 0.5);
        break;
    case 3:
        entry.insert(QStringLiteral("serial_no"), QString::number(serialNo));
        break;
    case 4:
        entry.insert(QStringLiteral("comment"), 1);
        break;
    case 5:
        // No object at all: the number itself takes the entry's place in the array, so the changes
        // made above are dropped.
        return QJsonValue(serialNo);
    case 6:
        entry.insert(QStringLiteral("applname"), QJsonValue::Null);
        break;
    default:
        break;
    }
    return entry;
}

// The serial numbers as every append leaves them, sorted, or in any order.
QList<int> randomSerialNos(QRandomGenerator& random, int count)
{
    // Even numbers in falling order: a count of 3 gives 6, 4, 2.
    QList<int> serialNos;
    for (int i = count; i > 0; --i)
        serialNos.append(i * 2);
    // Case 0 keeps the falling order. Case 1 moves the highest to the end, 4, 2, 6, which is how
    // an append leaves the file. Case 2 puts the largest int first, so that the next append has no
    // higher number to give and must renumber. The two remaining draws scatter the numbers.
    switch (random.bounded(5)) {
    case 0:
        break;
    case 1:
        // An empty list is possible, since the count may be 0, and takeFirst() needs an element.
        // The next case has the same guard for its index.
        if (!serialNos.isEmpty())
            serialNos.append(serialNos.takeFirst());
        break;
    case 2:
        if (!serialNos.isEmpty())
            serialNos[0] = INT_MAX;
        break;
    default:
        // The range runs from -2 to count + 1, because the upper bound is exclusive. With so few
        // values, duplicates, zero and negative numbers come up, as in a file edited by hand.
        for (int& serialNo : serialNos)
            serialNo = random.bounded(-2, count + 2);
        break;
    }
    return serialNos;
}

// A state file's document: sections and entries as this program writes them or as an editor
// leaves them, with keys this program does not know, one of them holding "histories" as well.
QJsonDocument randomStateDocument(QRandomGenerator& random)
{
    // Each choice below draws from the one generator in a fixed sequence. An added or removed draw
    // changes what the later ones give, and with that the document of every seed that reaches it.
    QJsonObject sections = completeSections();
    QJsonArray histories;
    // Zero to 29 entries. Two of three are whole ones with a random path; the third goes through
    // randomHistoryEntry(), which may damage it.
    for (int serialNo : randomSerialNos(random, random.bounded(30)))
        histories.append(random.bounded(3) ? QJsonValue(historyEntry(serialNo, randomText(random)))
                                           : randomHistoryEntry(random, serialNo));
    sections.insert(QStringLiteral("histories"), histories);
    // One document in eight lacks a section, which can be "histories" itself. Some of these
    // sections are required, so the first load fails and runOn() takes its repair branch.
    if (!random.bounded(8))
        sections.remove(sections.keys().at(random.bounded(sections.size())));
    // "aaa" sorts before "histories", so in the text this inner "histories" comes first, though
    // deeper down than the real one.
    if (!random.bounded(4))
        sections.insert(QStringLiteral("aaa"), json(R"([1, "x", {"histories": []}])"));
    QJsonObject top { { QStringLiteral("1.0.0"), sections } };
    if (!random.bounded(4)) {
        // "0" sorts before "1.0.0", so this array comes first in the text, and at the same depth
        // as the real one. Code that looks for the entries by their text alone would meet the
        // wrong array.
        top.insert(QStringLiteral("0"),
            QJsonObject { { QStringLiteral("histories"),
                QJsonArray { historyEntry(1, QStringLiteral("/elsewhere.zrm")) } } });
    }
    // A key behind the sections, with a fraction, so that the text after the entries has to come
    // out right too.
    if (!random.bounded(8))
        top.insert(QStringLiteral("zz"), 1.5);
    return QJsonDocument(top);
}

// What a run of the launcher makes of a state file: its load and repair, the recent projects
// it shows, the edits of a page and the bytes saved. Paths are given as "<file>".
struct Outcome
{
    // The results, messages and listed entries in the order in which the run produced them. Two
    // runs agree if the lists are equal, and the first difference shows the step that parted them.
    QStringList log;
    QByteArray saved;
};

struct Edits
{
    // An index into the listing, not a serial number. It may lie past the end, and then nothing is
    // deleted.
    int deletedEntry;
    QString appendedPath;
    QString locale;
};

// Goes through the steps in a fixed order: load, repair if needed, list, delete, find, append, set
// the locale, save, list again. Both runs of a comparison must get the same edits and start from
// equal documents, as each step builds on the state that the one before left.
Outcome runOn(const QString& path, const Edits& edits)
{
    Outcome outcome;
    ApplInfo info(path, false);
    // Copies the two texts before replacing, because QString::replace() changes the string it is
    // called on and would alter the members of info. With the path replaced, runs on two different
    // files can be compared.
    const auto record = [&outcome, &info, &path](bool result) {
        outcome.log << QString::number(result) << QString(info.message).replace(path, "<file>")
                    << QString(info.errorMessage).replace(path, "<file>");
    };
    // Logs the total beside the entries, so a difference in the entries that are counted but not
    // listed shows up as well. The list is returned because the deletion below picks from it.
    const auto listed = [&outcome, &info] {
        int total = 0;
        const QList<HistoryInfo> shown = info.getHistoryInfoList(4, &total);
        outcome.log << QString::number(total);
        for (const HistoryInfo& entry : shown)
            outcome.log << QJsonDocument(entry.toJson()).toJson(QJsonDocument::Compact);
        return shown;
    };
    bool loaded = info.loadFile();
    record(loaded);
    // A failed load is not the end: createFile() writes a complete file from what could be read,
    // and the second load must then go through. The outcome of each call is logged, failures
    // included.
    if (!loaded) {
        record(info.createFile());
        record(info.loadFile());
    }
    const QList<HistoryInfo> shown = listed();
    // The listing may be shorter than the index, down to empty, and at() needs an index inside the
    // list.
    if (edits.deletedEntry < shown.size())
        info.deleteHistoryInfo(shown.at(edits.deletedEntry));
    // Looks the entry up by its path alone; the other fields of the probe are empty. This has to
    // come before the append, which would put a new entry with this path in place of the stored
    // one.
    outcome.log << info.findHistoryInfo(
                           HistoryInfo(QString(), QString(), QString(), edits.appendedPath))
                       .getTimestamp();
    info.appendHistoryInfo(HistoryInfo(QStringLiteral("editor"), QStringLiteral("release"),
        QStringLiteral("1.0.05"), edits.appendedPath));
    // The caller gives each seed its own locale, different from the one in completeSections(), so
    // the save has a changed section besides the histories.
    info.setLocale(edits.locale);
    record(info.updateFile());
    listed();
    outcome.saved = TestFiles::read(path);
    return outcome;
}
} // namespace

void TestApplInfo::initTestCase()
{
    // Built before qputenv() overwrites the variable; after that the value from outside could no
    // longer be read. ApplInfo objects made from here on use the test host.
    savedHost.reset(new SavedEnvironment({ "ZARMOT_UPDATE_HOST" }));
    qputenv("ZARMOT_UPDATE_HOST", UpdateHost.toUtf8());
}

void TestApplInfo::cleanupTestCase()
{
    savedHost.reset();
}

// Runs before each row as well, so rows that leave a FIFO, a folder or a read-only file behind do
// not disturb the next one.
void TestApplInfo::init()
{
    home.reset(new TestHome);
    QVERIFY(home->isValid());
    // The launcher's folder must exist before the tests put a file, a FIFO or a lock into it.
    QVERIFY(QDir().mkpath(home->launcherFolder()));
    statePath = home->stateFile();
}

void TestApplInfo::cleanup()
{
    home.reset();
}

// Parses with Qt and not with ApplInfo. A missing or unparsable file gives an empty object, so the
// comparison that follows fails instead of the helper.
QJsonObject TestApplInfo::topOnDisk() const
{
    return QJsonDocument::fromJson(TestFiles::read(statePath)).object();
}

QJsonObject TestApplInfo::sectionsOnDisk() const
{
    return topOnDisk().value(QStringLiteral("1.0.0")).toObject();
}

// Lists the numbers in the order of the file, which differs from the order of
// getHistoryInfoList(): that one puts the highest first. An entry without a number counts as 0.
QList<int> TestApplInfo::serialNosOnDisk() const
{
    QList<int> serialNos;
    const QJsonArray histories = sectionsOnDisk().value(QStringLiteral("histories")).toArray();
    for (const QJsonValue& entry : histories)
        serialNos.append(entry.toObject().value(QStringLiteral("serial_no")).toInt());
    return serialNos;
}

// For documents that need no repair, since it demands that loadFile() returns true. A failing
// QVERIFY returns from this helper only; the test is marked as failed, but its own body runs on.
void TestApplInfo::loadSections(ApplInfo& info, const QJsonObject& sections)
{
    QVERIFY(TestFiles::write(statePath, documentBytes(sections)));
    QVERIFY(info.loadFile());
}

void TestApplInfo::writesDefaultFileOnFirstStart()
{
    ApplInfo info(statePath, false);
    // No file exists yet. The load fails with an error text, which sets this case apart from a
    // file that was read but lacks something: there loadFile() returns false with an empty
    // errorMessage.
    QVERIFY(!info.loadFile());
    QCOMPARE(info.errorMessage,
        QStringLiteral("Failed to load ApplInfo file: File does not exist: %1").arg(statePath));

    QVERIFY(info.createFile());
    QCOMPARE(info.message, QStringLiteral("ApplInfo file created: %1").arg(statePath));
    QCOMPARE(TestFiles::read(statePath), defaultFileBytes());
    // There was no old file, so there must be no copy of one either.
    QVERIFY(!QFile::exists(statePath + QStringLiteral(".bak")));

    QVERIFY(info.loadFile());
    QCOMPARE(info.message, QStringLiteral("ApplInfo file loaded: %1").arg(statePath));
}

// Each row changes the complete document in one place. "loaded" is what loadFile() returns, and
// false means that the file needs a repair. The message can still say that the file was loaded,
// because reading and parsing it went well.
void TestApplInfo::readsSectionsLeniently_data()
{
    QTest::addColumn<QJsonObject>("changes"); // section -> new value; null removes the section
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QJsonObject>("repaired"); // path below "1.0.0" -> value after the repair

    const QString loaded = QStringLiteral("ApplInfo file loaded: %1");
    // Compared letter by letter, spelling included, so this has to stay equal to the program's
    // text.
    const QString edited = QStringLiteral("Registory file is edit.");
    const QString systemLocale = PlatformSettings::systemLocaleName();
    const QJsonObject a = historyEntry(3, QStringLiteral("/p/a.zrm"));
    const QJsonObject c = historyEntry(5, QStringLiteral("/p/c.zrm"));
    // An empty time stamp marks an entry as unusable; the row that uses it expects the entries
    // before and after it to stay, in their order.
    const QJsonObject untimed
        = historyEntry(7, QStringLiteral("/p/b.zrm"), QStringLiteral("editor"), QString());
    // A missing application name, by contrast, is accepted and becomes an empty text.
    QJsonObject unnamed = historyEntry(9, QStringLiteral("/p/n.zrm"));
    unnamed.remove(QStringLiteral("applname"));
    const auto histories = [](const QList<QJsonValue>& entries) {
        return QJsonObject { { QStringLiteral("histories"), historyArray(entries) } };
    };
    const QJsonObject unseenNews
        = object(R"({"type": "newsweb", "url": "", "version": "0.0.0.0"})");
    const QJsonObject unseenHowto
        = object(R"({"type": "howtoweb", "url": "", "version": "0.0.0.0"})");
    // Compared as a whole object, so a page entry with an extra or a missing key would fail too.
    const QJsonObject bothUnseen { { QStringLiteral("web_versions"),
        QJsonObject { { QStringLiteral("newsweb"), unseenNews },
            { QStringLiteral("howtoweb"), unseenHowto } } } };

    QTest::newRow("complete") << QJsonObject() << true << loaded
                              << object(R"({"proxy_info/proxy_ip": "10.0.0.8", "locale": "ja_JP",
            "launcher/version": "1.0.4", "web_versions/newsweb/version": "1.0.0.2"})");
    QTest::newRow("launcher missing")
        << object(R"({"launcher": null})") << false << loaded
        << object(R"({"launcher": {"applname": "", "path": "", "uninstaller_path": "",
            "version": ""}})");
    QTest::newRow("launcher empty") << object(R"({"launcher": {}})") << false << loaded
                                    << object(R"({"launcher/applname": ""})");
    // A text where an object belongs counts as a missing section. The type is still "editor" after
    // the repair, as it comes from the section and not from the lost value.
    QTest::newRow("editor not an object")
        << object(R"({"editor": "1.2.0"})") << false << loaded
        << object(R"({"editor/appl_type": "editor", "editor/version": ""})");
    // Here the object exists, so the load succeeds, and the missing type and paths are filled in.
    // The section is needed; its single fields are not.
    QTest::newRow("editor without type")
        << object(R"({"editor": {"edition": "release", "version": "1.2.0"}})") << true << loaded
        << object(R"({"editor/appl_type": "editor", "editor/path": ""})");
    QTest::newRow("history without time stamp")
        << histories({ a, untimed, c }) << false << edited << histories({ a, c });
    // Dropping an element changes the message as well as the result, unlike the repairs of other
    // sections, which keep the usual text.
    QTest::newRow("history element not an object")
        << histories({ a, 42, c }) << false << edited << histories({ a, c });
    QTest::newRow("history element empty")
        << histories({ a, QJsonObject(), c }) << false << edited << histories({ a, c });
    QTest::newRow("history without application name")
        << histories({ unnamed }) << true << loaded
        << object(R"({"histories/0/applname": "", "histories/0/serial_no": 9})");
    // No list and an empty list mean the same, so this needs no repair. A missing launcher, locale
    // or proxy record does.
    QTest::newRow("histories missing")
        << object(R"({"histories": null})") << true << loaded << object(R"({"histories": []})");
    QTest::newRow("histories not an array")
        << object(R"({"histories": {}})") << true << loaded << object(R"({"histories": []})");
    QTest::newRow("selected type a number")
        << object(R"({"selected_appl_type": 5})") << false << loaded
        << object(R"({"selected_appl_type": "editor"})");
    QTest::newRow("selected type empty") << object(R"({"selected_appl_type": ""})") << false
                                         << loaded << object(R"({"selected_appl_type": "editor"})");
    QTest::newRow("selected and pinned versions missing")
        << object(R"({"selected_version": null, "pinned_version": null})") << true << loaded
        << object(R"({"selected_version/editor": {"appl_type": "", "edition": "", "version": ""},
            "pinned_version": {"editor": []}})");
    // Pins are read without a check: the number 7 is kept as a pin with three empty fields and not
    // dropped, as a bad history element would be.
    QTest::newRow("pinned entries taken unchecked")
        << object(R"({"pinned_version": {"editor": [{"version": "1.0.0"}, 7]}})") << true << loaded
        << object(
               R"({"pinned_version/editor": [{"appl_type": "", "edition": "", "version": "1.0.0"},
            {"appl_type": "", "edition": "", "version": ""}]})");
    // Only the list of the type "editor" is read and written again; the one for "viewer" is gone
    // after the rewrite.
    QTest::newRow("pinned versions of another type only")
        << object(R"({"pinned_version": {"viewer": [{"version": "1"}]}})") << true << loaded
        << object(R"({"pinned_version": {"editor": []}})");
    // Without its type the news entry falls back as a whole: its address and its version "2" are
    // lost too. The how-to entry beside it keeps version "3".
    QTest::newRow("web entry without type")
        << object(R"({"web_versions": {"newsweb": {"url": "http://cdn.test/n.htm", "version": "2"},
            "howtoweb": {"type": "howtoweb", "url": "http://cdn.test/h.htm", "version": "3"}}})")
        << false << loaded
        << QJsonObject { { QStringLiteral("web_versions/newsweb"), unseenNews },
               { QStringLiteral("web_versions/howtoweb/version"), QStringLiteral("3") } };
    QTest::newRow("web entry with type only")
        << object(R"({"web_versions": {"howtoweb": {"type": "howtoweb"},
            "newsweb": {"type": "newsweb"}}})")
        << true << loaded << bothUnseen;
    QTest::newRow("web versions empty")
        << object(R"({"web_versions": {}})") << false << loaded << bothUnseen;
    QTest::newRow("proxy switched on")
        << object(R"({"proxy_info": {"proxy_ip": "10.0.0.8", "proxy_port": "3128",
            "proxy_sw": true}})")
        << true << loaded << object(R"({"proxy_info/proxy_sw": true})");
    // The text "true" is not taken for the boolean. The switch falls back to off, while the
    // address and the port beside it are kept.
    QTest::newRow("proxy switch as text")
        << object(R"({"proxy_info": {"proxy_ip": "10.0.0.8", "proxy_port": "3128",
            "proxy_sw": "true"}})")
        << false << loaded
        << object(R"({"proxy_info": {"proxy_ip": "10.0.0.8", "proxy_port": "3128",
            "proxy_sw": false}})");
    QTest::newRow("proxy address empty")
        << object(R"({"proxy_info": {"proxy_ip": "", "proxy_port": "3128", "proxy_sw": false}})")
        << false << loaded << object(R"({"proxy_info/proxy_ip": "192.168.1.1"})");
    // The reverse case: the missing port gets its default, and the switch stays on. Proxy fields
    // are repaired one by one, not as a record.
    QTest::newRow("proxy port missing")
        << object(R"({"proxy_info": {"proxy_ip": "10.0.0.8", "proxy_sw": true}})") << false
        << loaded << object(R"({"proxy_info/proxy_port": "80", "proxy_info/proxy_sw": true})");
    QTest::newRow("proxy record missing")
        << object(R"({"proxy_info": null})") << false << loaded
        << object(R"({"proxy_info": {"proxy_ip": "192.168.1.1", "proxy_port": "80",
            "proxy_sw": false}})");
    QTest::newRow("locale empty") << object(R"({"locale": ""})") << false << loaded
                                  << QJsonObject { { QStringLiteral("locale"), systemLocale } };
    QTest::newRow("locale missing") << object(R"({"locale": null})") << false << loaded
                                    << QJsonObject { { QStringLiteral("locale"), systemLocale } };
}

void TestApplInfo::readsSectionsLeniently()
{
    QFETCH(QJsonObject, changes);
    QFETCH(bool, loaded);
    QFETCH(QString, message);
    QFETCH(QJsonObject, repaired);

    QJsonObject sections = completeSections();
    // A null in the table removes the section, since a missing section cannot be written as a
    // value. A row can therefore not test a section that holds null.
    for (auto it = changes.constBegin(); it != changes.constEnd(); ++it) {
        if (it.value().isNull())
            sections.remove(it.key());
        else
            sections.insert(it.key(), it.value());
    }
    QVERIFY(TestFiles::write(statePath, documentBytes(sections)));

    ApplInfo info(statePath, false);
    QCOMPARE(info.loadFile(), loaded);
    QCOMPARE(info.message, QString(message).replace(QLatin1String("%1"), statePath));
    // A file that needs a repair is no error. Only a file that cannot be read or parsed sets this
    // text.
    QVERIFY(info.errorMessage.isEmpty());

    // Called for the rows that loaded well too: writing the held state again must give the values
    // in the table, with missing fields filled in.
    QVERIFY2(info.createFile(), qPrintable(info.errorMessage));
    const QJsonObject written = sectionsOnDisk();
    // Checks just the paths that the row names, and prints the one that differs.
    for (auto it = repaired.constBegin(); it != repaired.constEnd(); ++it)
        QVERIFY2(valueAt(written, it.key()) == it.value(), qPrintable(it.key()));
    // One repair has to be enough: a new object must find nothing more to mend in the file.
    ApplInfo restarted(statePath, false);
    QVERIFY(restarted.loadFile());
}

void TestApplInfo::repairsDocumentsWithoutSections_data()
{
    QTest::addColumn<QByteArray>("contents");
    // In sorted order, because QJsonObject::keys() gives them sorted and the lists are compared in
    // order.
    QTest::addColumn<QStringList>("topKeys");

    // The sections inside the array are valid, but an array is not the file's format.
    QTest::newRow("top-level array")
        << "[" + documentBytes(completeSections()) + "]" << QStringList { "1.0.0" };
    QTest::newRow("empty 1.0.0 and a second key")
        << QByteArray(R"({"1.0.0": {}, "other": {"keep": [1, 2]}})")
        << QStringList { "1.0.0", "other" };
    QTest::newRow("1.0.0 not an object")
        << QByteArray(R"({"1.0.0": "sections", "other": 3})") << QStringList { "1.0.0", "other" };
    QTest::newRow("1.0.0 missing")
        << QByteArray(R"({"other": 3})") << QStringList { "1.0.0", "other" };
}

void TestApplInfo::repairsDocumentsWithoutSections()
{
    QFETCH(QByteArray, contents);
    QFETCH(QStringList, topKeys);
    QVERIFY(TestFiles::write(statePath, contents));
    // Undefined for the row with the array, whose document has no top-level object. The repaired
    // file has no "other" then either, and two undefined values compare equal.
    const QJsonValue other
        = QJsonDocument::fromJson(contents).object().value(QStringLiteral("other"));

    ApplInfo info(statePath, false);
    // The document parses, so the message says loaded and no error is set, yet no section could be
    // taken from it.
    QVERIFY(!info.loadFile());
    QCOMPARE(info.message, QStringLiteral("ApplInfo file loaded: %1").arg(statePath));
    QVERIFY(info.errorMessage.isEmpty());

    QVERIFY(info.createFile());
    const QJsonObject top = topOnDisk();
    // The neighbours of "1.0.0" survive the repair, and nothing else is added beside them.
    QCOMPARE(top.keys(), topKeys);
    QCOMPARE(top.value(QStringLiteral("other")), other);
    // Nothing was read, so every section holds its default.
    QCOMPARE(top.value(QStringLiteral("1.0.0")),
        QJsonDocument::fromJson(defaultFileBytes()).object().value(QStringLiteral("1.0.0")));
}

void TestApplInfo::failedLoadKeepsState_data()
{
    // The error column is a regular expression, because Qt's parse error code and text are not
    // fixed here. The patterns without a closing "$" check only how the message begins.
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<bool>("fifo");
    QTest::addColumn<QString>("error");
    QTest::newRow("blank") << QByteArray() << false
                           << "^Failed to load ApplInfo file: Blank contents in file: ";
    QTest::newRow("not json") << QByteArray("ZarmotManager") << false
                              << "^Failed to load ApplInfo file: Failed to parse JSON document: "
                                 "code\\[\\d+\\] message\\[.+\\]$";
    // The first 300 bytes of a valid document: the text breaks off before its objects are closed.
    QTest::newRow("cut short") << documentBytes(completeSections()).left(300) << false
                               << "^Failed to load ApplInfo file: Failed to parse JSON document: ";
    // Reading a FIFO without a writer would wait for one, so the load has to refuse it and return.
    QTest::newRow("FIFO")
        << QByteArray() << true
        << "^Failed to load ApplInfo file: Failed to read from file: .+/ZarmotManager.json$";
    QTest::newRow("larger than 64 MiB")
        << largerThanReadable(documentBytes(completeSections())) << false
        << "^Failed to load ApplInfo file: Failed to read from file: .+/ZarmotManager.json$";
}

void TestApplInfo::failedLoadKeepsState()
{
    QFETCH(QByteArray, contents);
    QFETCH(bool, fifo);
    QFETCH(QString, error);
    ApplInfo info(statePath, false);
    // A good load comes first, so there is a state to lose. The file is then replaced by one that
    // cannot be loaded.
    loadSections(info, completeSections());
    const QString loadedMessage = info.message;

    // The old file has to go before the FIFO can be made under the same name.
    if (fifo)
        QVERIFY(QFile::remove(statePath) && TestFiles::makeFifo(statePath));
    else
        QVERIFY(TestFiles::write(statePath, contents));
    QVERIFY(!info.loadFile());
    QVERIFY2(QRegularExpression(error).match(info.errorMessage).hasMatch(),
        qPrintable(info.errorMessage));
    // message stays as the good load left it; a failed load touches errorMessage alone.
    QCOMPARE(info.message, loadedMessage);
    QString locale;
    info.getLocale(locale);
    QCOMPARE(locale, QStringLiteral("ja_JP"));
    QCOMPARE(info.getHistoryInfoList().size(), 3);
    // The save has to work although the file on disk is unusable at this moment, even when it is a
    // FIFO, and brings the kept state back.
    QVERIFY(info.updateFile());
    // Arrays compare in order, so the entries must still stand as 3, 7, 5. The listing two steps
    // earlier, which puts the highest number first, must not have changed what is saved.
    QCOMPARE(sectionsOnDisk(), completeSections());
}

void TestApplInfo::keepsCopyOfReplacedFile_data()
{
    QTest::addColumn<QByteArray>("contents");
    // Bytes that are not UTF-8 and a CR LF line end must survive in the copy as they were.
    QTest::newRow("unparsable") << QByteArray(
        "{\"1.0.0\": {\"histories\": [\r\n\xff\xfe \"/p/\xe9t\xe9.zrm\"");
    QJsonObject sections = completeSections();
    sections.remove(QStringLiteral("locale"));
    QTest::newRow("incomplete") << documentBytes(sections);
    // Valid, but too large to be read: its copy is never held in memory whole.
    QTest::newRow("larger than 64 MiB") << largerThanReadable(documentBytes(completeSections()));
}

void TestApplInfo::keepsCopyOfReplacedFile()
{
    QFETCH(QByteArray, contents);
    const QString backupPath = statePath + QStringLiteral(".bak");
    // An earlier copy is in the way and has to be replaced, not kept and not appended to.
    QVERIFY(TestFiles::write(backupPath, "an older copy"));
    QVERIFY(TestFiles::write(statePath, contents));

    ApplInfo info(statePath, false);
    // Measured across both the load and the repair, since either could pull the large file into
    // memory. riseBeyond() answers with a text that is empty as long as the rise stays within the
    // bound.
    const qint64 before = ProcessMemory::startRise();
    QVERIFY(!info.loadFile());
    QVERIFY2(info.createFile(), qPrintable(info.errorMessage));
    const QString excess = ProcessMemory::riseBeyond(before, 16 * 1024);
    QVERIFY2(excess.isEmpty(), qPrintable(excess));
    // The copy must equal the old file byte for byte; decoding it as text and encoding it again
    // would already change the first row.
    QCOMPARE(TestFiles::read(backupPath), contents);
    QVERIFY(info.loadFile());
}

void TestApplInfo::refusesRepairWhenCopyFails_data()
{
    // The failure texts hold %1 for the state file's path, which the test fills in before it puts
    // them into the outer message.
    QTest::addColumn<QString>("inPlace");
    QTest::addColumn<QString>("failure");
    // A folder where the copy should go cannot be replaced by a file, not even by the superuser.
    QTest::newRow("folder in the copy's place")
        << QStringLiteral("folder") << QStringLiteral("Failed to open new file: %1.bak");
    // Nor can a FIFO be copied, which would wait for a writer.
    QTest::newRow("FIFO in the file's place")
        << QStringLiteral("FIFO") << QStringLiteral("Failed to read from file: %1");
    // What the link names lies outside the launcher's folder.
    QTest::newRow("link to a FIFO in the copy's place")
        << QStringLiteral("link") << QStringLiteral("Failed to open new file: %1.bak");
}

void TestApplInfo::refusesRepairWhenCopyFails()
{
    QFETCH(QString, inPlace);
    QFETCH(QString, failure);
    const QByteArray contents("{\"1.0.0\": {\"histories\": [");
    const QString backupPath = statePath + QStringLiteral(".bak");
    const QString elsewhere = home->path() + QStringLiteral("/elsewhere");
    const bool fifo = inPlace == QLatin1String("FIFO");
    QVERIFY(fifo ? TestFiles::makeFifo(statePath) : TestFiles::write(statePath, contents));
    if (inPlace == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(backupPath));
        // With a file inside, the folder cannot be removed by a plain rmdir either, so nothing can
        // clear the way for the copy by accident.
        QVERIFY(TestFiles::write(backupPath + QStringLiteral("/inside"), "x"));
    } else if (inPlace == QLatin1String("link")) {
        // The FIFO lies outside the launcher's folder and only the link stands at the copy's path,
        // so a check of the link alone does not show what it leads to.
        QVERIFY(TestFiles::makeFifo(elsewhere));
        QVERIFY(QFile::link(elsewhere, backupPath));
    }

    ApplInfo info(statePath, false);
    QVERIFY(!info.loadFile());
    const QString before = info.message;
    // The old contents would be lost if the file were replaced without a copy. The repair
    // therefore has to stop as soon as the copy fails.
    QVERIFY(!info.createFile());
    // Filled from the inside out: the path goes into the row's text first, and the result goes
    // into the outer one. For a folder in the way it ends in "Failed to open new file:
    // <path>.bak".
    QCOMPARE(info.errorMessage,
        QStringLiteral("Failed to create ApplInfo file: Failed to keep a copy of the old file: %1")
            .arg(failure.arg(statePath)));
    QCOMPARE(info.message, before);
    // Whatever stood at the state file's path must still be there: the FIFO as a FIFO, the broken
    // file with its bytes. exists() alone would not show that the FIFO had been replaced by a
    // file.
    if (fifo)
        QVERIFY(!QFileInfo(statePath).isFile() && QFileInfo::exists(statePath));
    else
        QCOMPARE(TestFiles::read(statePath), contents);
    // The target of the link must be untouched as well, neither replaced nor turned into a regular
    // file.
    if (inPlace == QLatin1String("link"))
        QVERIFY(QFileInfo::exists(elsewhere) && !QFileInfo(elsewhere).isFile());
}

void TestApplInfo::reportsWriteFailures()
{
    // Below a regular file no folder can be made, so the file cannot be created.
    QVERIFY(TestFiles::write(home->path() + QStringLiteral("/plain"), "x"));
    const QString unreachable = home->path() + QStringLiteral("/plain/ZarmotManager.json");
    ApplInfo lost(unreachable, false);
    QVERIFY(!lost.createFile());
    QCOMPARE(lost.errorMessage,
        QStringLiteral("Failed to create ApplInfo file: Failed to open new file: %1")
            .arg(unreachable));

    ApplInfo info(statePath, false);
    QVERIFY(info.createFile());
    // The locale is changed below, so there is something to write; without a change the save would
    // succeed even now, as leavesUnchangedFileAlone() shows.
    QVERIFY(QFile::setPermissions(statePath, QFileDevice::ReadOwner));
    info.setLocale(QStringLiteral("ja_JP"));
    const bool updated = info.updateFile();
    // The permissions come back before the first check, because a failing QVERIFY returns at once
    // and would leave the file read-only.
    QFile::setPermissions(statePath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QVERIFY(!updated);
    QCOMPARE(info.errorMessage,
        QStringLiteral("Failed to update ApplInfo file: File is read-only: %1").arg(statePath));
    QCOMPARE(TestFiles::read(statePath), defaultFileBytes());
}

void TestApplInfo::unknownKeysSurviveRewrites()
{
    // Unknown keys are planted at three depths: beside "1.0.0", as a section of its own, and
    // inside the known section "launcher". The first two must last through each rewrite, the third
    // only until its section is written again.
    QJsonObject sections = completeSections();
    sections.insert(QStringLiteral("future_section"), object(R"({"a": [1, 2]})"));
    QJsonObject launcher = sections.value(QStringLiteral("launcher")).toObject();
    launcher.insert(QStringLiteral("build"), QStringLiteral("42"));
    sections.insert(QStringLiteral("launcher"), launcher);
    const QJsonObject otherKeys { { QStringLiteral("comment"), QStringLiteral("keep me") } };
    QVERIFY(TestFiles::write(statePath, documentBytes(sections, otherKeys)));
    const QJsonValue future = sections.value(QStringLiteral("future_section"));

    ApplInfo info(statePath, false);
    QVERIFY(info.loadFile());
    info.appendHistoryInfo(HistoryInfo(QStringLiteral("editor"), QStringLiteral("release"),
        QStringLiteral("1.2.0"), QStringLiteral("/p/new.zrm")));
    QVERIFY(info.updateFile());
    // This call saves by itself, so the file has been written twice when the checks below read it.
    QVERIFY(info.setWebVersion(QStringLiteral("newsweb"),
        webEntry(QStringLiteral("newsweb"), QStringLiteral("2.0"),
            QStringLiteral("http://cdn.test/n2.htm"))));
    QCOMPARE(topOnDisk().value(QStringLiteral("comment")), QJsonValue(QStringLiteral("keep me")));
    QCOMPARE(sectionsOnDisk().value(QStringLiteral("future_section")), future);
    // A section that has not been written again keeps even the keys that nothing reads...
    QCOMPARE(valueAt(sectionsOnDisk(), QStringLiteral("launcher/build")),
        QJsonValue(QStringLiteral("42")));

    // ...and loses them when it is.
    info.writeLauncherInfo(info.launcherInfo);
    QVERIFY(info.createFile());
    QVERIFY(valueAt(sectionsOnDisk(), QStringLiteral("launcher/build")).isUndefined());
    QCOMPARE(topOnDisk().value(QStringLiteral("comment")), QJsonValue(QStringLiteral("keep me")));
    QCOMPARE(sectionsOnDisk().value(QStringLiteral("future_section")), future);
}

void TestApplInfo::readsRecords()
{
    // Starts as true, so the check shows that the constructor clears the flag and not merely
    // leaves it alone.
    bool error = true;
    // The type and edition in the object are ignored: a launcher record always answers "launcher"
    // and "release". The path is a number and becomes an empty text without counting as an error.
    const QJsonObject stored = object(R"({"appl_type": "editor", "edition": "inhouse",
        "applname": "Zarmot Launcher", "version": "0.3.7", "path": 5})");
    const LauncherInfo launcher(stored, &error);
    QVERIFY(!error);
    QCOMPARE(launcher.getApplType(), QStringLiteral("launcher"));
    QCOMPARE(launcher.getEdition(), QStringLiteral("release"));
    // Versions are padded with zeros to four numbers: "0.3.7" gives 0, 3, 7, 0.
    QCOMPARE(launcher.getNumbers(), (QList<quint32> { 0, 3, 7, 0 }));
    const QJsonValue written = json(R"({"applname": "Zarmot Launcher", "version": "0.3.7",
        "path": "", "uninstaller_path": ""})");
    QCOMPARE(QJsonValue(launcher.toJson()), written);

    bool incomplete = false;
    // Three cases in one record: the switch is a number and falls back to off, the address is
    // missing and gets its default, and the port is kept. One bad field is enough to set the flag.
    const ProxyServerInfo proxy(object(R"({"proxy_sw": 1, "proxy_port": "3128"})"), &incomplete);
    QVERIFY(incomplete);
    // Built with other values than those of proxy, and the outputs below start differently too. An
    // assignment that forgot a field would show.
    ProxyServerInfo copy(true, QString(), QString());
    copy = proxy;
    bool enabled = true;
    QString ip;
    QString port;
    copy.getProxyServerInfo(enabled, ip, port);
    QVERIFY(!enabled);
    QCOMPARE(ip, QStringLiteral("192.168.1.1"));
    QCOMPARE(port, QStringLiteral("3128"));
}

void TestApplInfo::numbersHistoryEntries_data()
{
    // "stored" is the order in the file, "added" the number that the new entry gets, "order" the
    // file after the save, and "note" what the message adds when the entries were renumbered.
    QTest::addColumn<QList<int>>("stored");
    QTest::addColumn<int>("added");
    QTest::addColumn<QList<int>>("order");
    QTest::addColumn<QString>("note");
    QTest::newRow("empty") << QList<int>() << 1 << QList<int> { 1 } << QString();
    // The highest number is 7, so the new one is 8. The append leaves the old entries with the
    // highest first, 7, 5, 3, and puts the new one behind them.
    QTest::newRow("3, 7, 5") << QList<int> { 3, 7, 5 } << 8 << QList<int> { 7, 5, 3, 8 }
                             << QString();
    QTest::newRow("serial 0 only") << QList<int> { 0 } << 1 << QList<int> { 0, 1 } << QString();
    // Hand-edited or damaged files: no number below 1, none past the largest, none twice.
    QTest::newRow("negative only") << QList<int> { -7 } << 1 << QList<int> { -7, 1 } << QString();
    // One number is still free: INT_MAX - 1 plus 1 is INT_MAX, which fits, so nothing is
    // renumbered.
    QTest::newRow("just below INT_MAX") << QList<int> { 4, INT_MAX - 1 } << INT_MAX
                                        << QList<int> { INT_MAX - 1, 4, INT_MAX } << QString();
    // INT_MAX plus 1 would overflow. The entries above 0 are counted anew in their order, 5
    // becoming 1 and INT_MAX becoming 2, while 0 and -2 keep theirs. The new entry gets 3, and the
    // file holds 2, 1, 0, -2, 3.
    QTest::newRow("at INT_MAX, renumbered in order")
        << QList<int> { 5, INT_MAX, 0, -2 } << 3 << QList<int> { 2, 1, 0, -2, 3 }
        << QStringLiteral(" (serial numbers renumbered 1 to 2: the highest was 2147483647)");
}

void TestApplInfo::numbersHistoryEntries()
{
    QFETCH(QList<int>, stored);
    QFETCH(int, added);
    QFETCH(QList<int>, order);
    QFETCH(QString, note);
    QJsonArray histories;
    // The path is built from the number, so no two entries share one, and the append adds an entry
    // instead of replacing one.
    for (int serialNo : qAsConst(stored))
        histories.append(historyEntry(serialNo, QStringLiteral("/p/%1.zrm").arg(serialNo)));
    QJsonObject sections = completeSections();
    sections.insert(QStringLiteral("histories"), histories);
    ApplInfo info(statePath, false);
    loadSections(info, sections);

    info.appendHistoryInfo(HistoryInfo(QStringLiteral("editor"), QStringLiteral("release"),
        QStringLiteral("1.2.0"), QStringLiteral("/p/new.zrm")));
    QCOMPARE(info.message, QStringLiteral("HistoryInfo added: serial_no=%1").arg(added) + note);
    QVERIFY(info.updateFile());
    QCOMPARE(serialNosOnDisk(), order);
    QCOMPARE(info.getHistoryInfoList().first().getOpenFilePath(), QStringLiteral("/p/new.zrm"));
    // The new entry stands last in the file. With the four numbers 7, 5, 3, 8 the path is
    // "histories/3/timestamp".
    const QJsonValue timestamp
        = valueAt(sectionsOnDisk(), QStringLiteral("histories/%1/timestamp").arg(order.size() - 1));
    QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d$"))
                .match(timestamp.toString())
                .hasMatch());
}

void TestApplInfo::replacesEntryOfSamePath()
{
    ApplInfo info(statePath, false);
    loadSections(info, completeSections());
    info.appendHistoryInfo(HistoryInfo(QStringLiteral("editor"), QStringLiteral("inhouse"),
        QStringLiteral("1.3.0"), QStringLiteral("/p/a.zrm")));
    // The entry for this path had the number 3. It is dropped and a new one is added, numbered
    // after the highest, 7, so the number moves while the count stays at three.
    QCOMPARE(info.message, QStringLiteral("HistoryInfo added: serial_no=8"));

    const QList<HistoryInfo> list = info.getHistoryInfoList();
    QCOMPARE(list.size(), 3);
    QCOMPARE(list.first().getOpenFilePath(), QStringLiteral("/p/a.zrm"));
    QCOMPARE(list.first().getVersion(), QStringLiteral("1.3.0"));
    QVERIFY(list.first().getTimestamp() != Stamp);
    // Listing sorts the entries in memory; the document keeps the order of the last edit.
    QVERIFY(info.updateFile());
    QCOMPARE(serialNosOnDisk(), (QList<int> { 7, 5, 8 }));
}

// Paths are compared with case, since on a file system that tells them apart the two name
// different projects. Nothing is loaded here: appending works on the state of a new object too.
void TestApplInfo::keepsPathsThatDifferInCase()
{
    ApplInfo info(statePath, false);
    for (const QString& path : { QStringLiteral("/p/Model.zrm"), QStringLiteral("/p/model.zrm") })
        info.appendHistoryInfo(HistoryInfo(
            QStringLiteral("editor"), QStringLiteral("release"), QStringLiteral("1.2.0"), path));
    const QList<HistoryInfo> list = info.getHistoryInfoList();
    QCOMPARE(list.size(), 2);
    QCOMPARE(list.at(0).getOpenFilePath(), QStringLiteral("/p/model.zrm"));
    QCOMPARE(list.at(1).getOpenFilePath(), QStringLiteral("/p/Model.zrm"));
}

void TestApplInfo::keepsEntryWithSerialZero()
{
    QJsonObject sections = completeSections();
    // An entry with the number 0 and the same path as the one to be appended. Zero is also the
    // number with which findHistoryInfo() answers when it knows no such path.
    sections.insert(
        QStringLiteral("histories"), historyArray({ historyEntry(0, QStringLiteral("/p/a.zrm")) }));
    ApplInfo info(statePath, false);
    loadSections(info, sections);

    info.appendHistoryInfo(HistoryInfo(QStringLiteral("editor"), QStringLiteral("release"),
        QStringLiteral("1.2.0"), QStringLiteral("/p/a.zrm")));
    const QList<HistoryInfo> list = info.getHistoryInfoList();
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.first().getSerialNo(), 1);
    QVERIFY(info.updateFile());
    // The old entry is not removed from the file, which then holds 0 and 1, although the listing
    // above shows just the one with number 1.
    QCOMPARE(serialNosOnDisk(), (QList<int> { 0, 1 }));
}

void TestApplInfo::listsHistoryOfSelectedType()
{
    QJsonObject sections = completeSections();
    // Three types mixed, the "launcher" entry with the highest number of all. It must neither lead
    // the list nor appear in it while "editor" is selected.
    sections.insert(QStringLiteral("histories"),
        historyArray({ historyEntry(3, QStringLiteral("/p/a.zrm")),
            historyEntry(9, QStringLiteral("/p/l.zrm"), QStringLiteral("launcher")),
            historyEntry(5, QStringLiteral("/p/c.zrm")),
            historyEntry(4, QStringLiteral("/p/v.zrm"), QStringLiteral("viewer")) }));
    ApplInfo info(statePath, false);
    loadSections(info, sections);

    QList<int> serialNos;
    for (const HistoryInfo& entry : info.getHistoryInfoList())
        serialNos.append(entry.getSerialNo());
    QCOMPARE(serialNos, (QList<int> { 5, 3 }));

    // The type is read when the list is asked for, so setting the member is enough and no reload
    // is needed.
    info.selectedApplType = QStringLiteral("viewer");
    QCOMPARE(info.getHistoryInfoList().size(), 1);
    QCOMPARE(info.getHistoryInfoList().first().getOpenFilePath(), QStringLiteral("/p/v.zrm"));
}

void TestApplInfo::deletesAndFindsHistoryEntries()
{
    ApplInfo info(statePath, false);
    loadSections(info, completeSections());
    HistoryInfo probe(QStringLiteral("editor"), QStringLiteral("release"), QStringLiteral("1.2.0"),
        QStringLiteral("/p/b.zrm"));
    // A number that no entry has. The search must go by the path and ignore it, and return the
    // stored entry with the number 7.
    probe.setSerialNo(42);
    const HistoryInfo found = info.findHistoryInfo(probe);
    QCOMPARE(found.getSerialNo(), 7);
    QCOMPARE(found.getTimestamp(), Stamp);

    info.deleteHistoryInfo(found);
    QCOMPARE(info.message, QStringLiteral("HistoryInfo deleted: serial_no=7"));
    // For an unknown path the answer carries the asked path and the number 0, not the 42 of the
    // probe.
    QCOMPARE(info.findHistoryInfo(probe).getSerialNo(), 0);
    QCOMPARE(info.findHistoryInfo(probe).getOpenFilePath(), QStringLiteral("/p/b.zrm"));

    // Deleting an entry that is not there does nothing, so the message still tells of the deletion
    // before it.
    info.deleteHistoryInfo(probe);
    QCOMPARE(info.message, QStringLiteral("HistoryInfo deleted: serial_no=7"));
    QVERIFY(info.updateFile());
    // A deletion keeps the order of the file, 3, 5, whereas an append puts the highest number
    // first.
    QCOMPARE(serialNosOnDisk(), (QList<int> { 3, 5 }));
}

void TestApplInfo::pinsVersions()
{
    ApplInfo info(statePath, false);
    QVERIFY(info.createFile());
    const EditorInfo release(
        QStringLiteral("editor"), QStringLiteral("release"), QStringLiteral("1.2.0"));
    const EditorInfo inhouse(
        QStringLiteral("editor"), QStringLiteral("inhouse"), QStringLiteral("1.2.0"));
    // Name and paths play no part in equality.
    const EditorInfo installed(QStringLiteral("editor"), QStringLiteral("Zarmot Editor 1.2"),
        QStringLiteral("release"), QStringLiteral("1.2.0"), QStringLiteral("/opt/z"),
        QStringLiteral("/opt/u"));

    // release and installed count as the same version, and both are added: pinning does not look
    // for duplicates, so three entries reach the file.
    info.addPinnedVersionInfo(release);
    info.addPinnedVersionInfo(installed);
    info.addPinnedVersionInfo(inhouse);
    QCOMPARE(info.message, QStringLiteral("Version is pinned on: editor inhouse 1.2.0"));
    QVERIFY(info.isPinnedVersion(release));
    QVERIFY(info.updateFile());
    QCOMPARE(
        valueAt(sectionsOnDisk(), QStringLiteral("pinned_version/editor")).toArray().size(), 3);

    // Unpinning goes the other way and takes out every equal entry, so both release pins go at
    // once and only the inhouse one is left on disk.
    info.deletePinnedVersionInfo(installed);
    QCOMPARE(info.message, QStringLiteral("Version is pinned off: editor release 1.2.0"));
    QVERIFY(!info.isPinnedVersion(release));
    QVERIFY(info.isPinnedVersion(inhouse));
    // No pin has this version. The call changes nothing, the message included.
    info.deletePinnedVersionInfo(
        EditorInfo(QStringLiteral("editor"), QStringLiteral("inhouse"), QStringLiteral("9.9")));
    QCOMPARE(info.message, QStringLiteral("Version is pinned off: editor release 1.2.0"));
    QVERIFY(info.updateFile());
    const QJsonValue stillPinned
        = json(R"([{"appl_type": "editor", "edition": "inhouse", "version": "1.2.0"}])");
    QCOMPARE(valueAt(sectionsOnDisk(), QStringLiteral("pinned_version/editor")), stillPinned);

    // Pins are looked up under the selected type. There are none for "viewer", so the same version
    // is not pinned there.
    info.selectedApplType = QStringLiteral("viewer");
    QVERIFY(!info.isPinnedVersion(inhouse));
}

void TestApplInfo::answersSelectedVersion()
{
    ApplInfo info(statePath, false);
    // A new object has no version chosen for "editor", and the getter then answers with an empty
    // record.
    QVERIFY(!info.hasSelectedVersion());
    QVERIFY(info.getSelectedVersion().isEmpty());

    info.selectedVersions[QStringLiteral("editor")]
        = EditorInfo(QStringLiteral("editor"), QStringLiteral("release"), QStringLiteral("1.2.0"));
    QVERIFY(info.hasSelectedVersion());
    QCOMPARE(info.getSelectedVersion().getVersion(), QStringLiteral("1.2.0"));
    // Differs from the chosen version in name and path alone, which do not count. The inhouse
    // edition below has the same number but is another version.
    QVERIFY(info.isSelectedVersion(EditorInfo(QStringLiteral("editor"),
        QStringLiteral("Zarmot Editor 1.2"), QStringLiteral("release"), QStringLiteral("1.2.0"),
        QStringLiteral("/opt/z"), QString())));
    QVERIFY(!info.isSelectedVersion(
        EditorInfo(QStringLiteral("editor"), QStringLiteral("inhouse"), QStringLiteral("1.2.0"))));

    info.selectedApplType = QStringLiteral("viewer");
    QVERIFY(!info.hasSelectedVersion());
}

void TestApplInfo::comparesWebVersions_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("seen");
    QTest::addColumn<QString>("server");
    QTest::addColumn<bool>("upToDate");
    QTest::newRow("numbers, not text") << "newsweb"
                                       << "1.0.0.2"
                                       << "1.0.0.10" << false;
    // All the numbers that both have are equal, and then the longer version counts as newer.
    // Versions are thus not padded with zeros here.
    QTest::newRow("shorter is older") << "newsweb"
                                      << "1.0.0"
                                      << "1.0.0.0" << false;
    QTest::newRow("equal") << "howtoweb"
                           << "1.0.0.3"
                           << "1.0.0.3" << true;
    QTest::newRow("seen newer") << "howtoweb"
                                << "1.0.1"
                                << "1.0.0.9" << true;
    // An empty version from the server is never newer than a seen one, so there is nothing to
    // show.
    QTest::newRow("server offers no version") << "newsweb"
                                              << "0.0.0.0"
                                              << "" << true;
    // Only the two pages have a seen version. For another key the answer is false even though the
    // versions are equal.
    QTest::newRow("other key") << "launcher_info_web"
                               << "1.0.0.3"
                               << "1.0.0.3" << false;
}

void TestApplInfo::comparesWebVersions()
{
    QFETCH(QString, key);
    QFETCH(QString, seen);
    QFETCH(QString, server);
    QFETCH(bool, upToDate);
    ApplInfo info(statePath, false);
    // Both pages get the version, so the row's key can name either of them.
    for (const QString& page : { QStringLiteral("newsweb"), QStringLiteral("howtoweb") })
        info.setWebVersion(page, webEntry(page, seen, QStringLiteral("http://cdn.test/p.htm")));
    QCOMPARE(info.isWebVersionUpToDate(key, webEntry(key, server)), upToDate);
}

void TestApplInfo::storesSeenWebVersionAndSaves()
{
    ApplInfo info(statePath, false);
    QVERIFY(info.createFile());
    const WebUpdateInfo news = webEntry(QStringLiteral("newsweb"), QStringLiteral("1.0.0.4"),
        QStringLiteral("http://cdn.test/n4.htm"));
    // Stores the entry and saves the file in one call; no updateFile() is needed. The return value
    // tells whether the key is a known page.
    QVERIFY(info.setWebVersion(QStringLiteral("newsweb"), news));
    QCOMPARE(info.message, QStringLiteral("ApplInfo file updated: %1").arg(statePath));
    const QJsonValue bothPages = json(
        R"({"newsweb": {"type": "newsweb", "url": "http://cdn.test/n4.htm", "version": "1.0.0.4"},
            "howtoweb": {"type": "howtoweb", "url": "", "version": "0.0.0.0"}})");
    QCOMPARE(valueAt(sectionsOnDisk(), QStringLiteral("web_versions")), bothPages);
    QVERIFY(info.isWebVersionUpToDate(QStringLiteral("newsweb"), news));

    const QByteArray before = TestFiles::read(statePath);
    // An unknown key is refused before anything is written, so the file keeps its bytes.
    QVERIFY(!info.setWebVersion(QStringLiteral("editor_history_web"), news));
    QCOMPARE(TestFiles::read(statePath), before);

    // A failed save keeps the seen version in memory; only the texts tell.
    QVERIFY(QFile::setPermissions(statePath, QFileDevice::ReadOwner));
    // The result must be true in spite of the failed save, because the key is known. A caller who
    // wants to know about the save has to look at errorMessage.
    const bool known = info.setWebVersion(QStringLiteral("howtoweb"),
        webEntry(QStringLiteral("howtoweb"), QStringLiteral("2"),
            QStringLiteral("http://cdn.test/h2.htm")));
    QFile::setPermissions(statePath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QVERIFY(known);
    QCOMPARE(info.errorMessage,
        QStringLiteral("Failed to update ApplInfo file: File is read-only: %1").arg(statePath));
    QCOMPARE(TestFiles::read(statePath), before);
    // The address comes from memory: the file was not written, yet the new address is used.
    QCOMPARE(info.getUrl(QStringLiteral("howtoweb"), QString()),
        QStringLiteral("http://cdn.test/h2.htm?t=pe1"));
}

void TestApplInfo::buildsServerAddresses_data()
{
    QTest::addColumn<bool>("testMode");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("seenUrls"); // of the news page and of the how-to page
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("extra");
    QTest::addColumn<QString>("expected");

    const QString root = WebRoot;
    // Test mode puts "/Test" between the host and the path. Addresses that already name their own
    // host do not get it.
    const QString testRoot = WebRoot + QStringLiteral("/Test");
    const QStringList unseen { QString(), QString() };
    const QString none;

    QTest::newRow("update document") << false << "en_US" << unseen << "launcher_info_web" << none
                                     << root + "/Zarmot/Launcher/UpdateInfo/updateinfo.json?t=pe1";
    QTest::newRow("update document, test mode")
        << true << "en_US" << unseen << "launcher_info_web" << none
        << testRoot + "/Zarmot/Launcher/UpdateInfo/updateinfo.json?t=pe1";
    QTest::newRow("news page in the locale")
        << false << "ja_JP" << unseen << "newsweb" << none
        << root + "/Zarmot/Launcher/ja_JP/NewsWeb/news.htm?t=pe1";
    QTest::newRow("how-to page, test mode")
        << true << "en_US" << unseen << "howtoweb" << none
        << testRoot + "/Zarmot/Launcher/en_US/HowtoWeb/support.htm?t=pe1";
    QTest::newRow("launcher history")
        << false << "ja_JP" << unseen << "launcher_history_web" << none
        << root + "/Zarmot/Launcher/ja_JP/History/Launcher.htm?t=pe1";
    QTest::newRow("editor history, test mode")
        << true << "en_US" << unseen << "editor_history_web" << none
        << testRoot + "/Zarmot/Launcher/en_US/History/Editor.htm?t=pe1";
    // The %1 in a stored address stands for the locale, as it does in an installer's address.
    QTest::newRow("stored how-to address, news without one")
        << false << "en_US" << QStringList { none, "http://cdn.test/%1/howto.htm" } << "howtoweb"
        << none << "http://cdn.test/en_US/howto.htm?t=pe1";
    QTest::newRow("news default while how-to has an address")
        << false << "en_US" << QStringList { none, "http://cdn.test/howto.htm" } << "newsweb"
        << none << root + "/Zarmot/Launcher/en_US/NewsWeb/news.htm?t=pe1";
    QTest::newRow("stored file address, test mode")
        << true << "en_US" << QStringList { "file:///srv/news.htm", none } << "newsweb" << none
        << testRoot + "/Zarmot/Launcher/en_US/NewsWeb/news.htm?t=pe1";
    QTest::newRow("stored https address")
        << false << "ja_JP" << QStringList { none, "https://cdn.test/howto.htm" } << "howtoweb"
        << none << root + "/Zarmot/Launcher/ja_JP/HowtoWeb/support.htm?t=pe1";
    QTest::newRow("stored script address")
        << false << "en_US" << QStringList { "javascript:alert(1)", none } << "newsweb" << none
        << root + "/Zarmot/Launcher/en_US/NewsWeb/news.htm?t=pe1";
    QTest::newRow("stored address with capital scheme")
        << false << "en_US" << QStringList { none, "HTTP://cdn.test/howto.htm" } << "howtoweb"
        << none << root + "/Zarmot/Launcher/en_US/HowtoWeb/support.htm?t=pe1";
    QTest::newRow("stored relative address")
        << false << "en_US" << QStringList { "news.htm", none } << "newsweb" << none
        << root + "/Zarmot/Launcher/en_US/NewsWeb/news.htm?t=pe1";
    QTest::newRow("stored address without scheme")
        << false << "en_US" << QStringList { "/Other/news.htm", none } << "newsweb" << none
        << root + "/Other/news.htm?t=pe1";
    QTest::newRow("installer with http") << true << "en_US" << unseen << "editor_installer_web"
                                         << "http://dl.test/z.run"
                                         << "http://dl.test/z.run?t=pe1";
    QTest::newRow("installer with file") << false << "en_US" << unseen << "launcher_installer_web"
                                         << "file:///tmp/l.run"
                                         << "file:///tmp/l.run?t=pe1";
    // Anything else is put behind the root unchanged, even a text that looks like an address with
    // a capital scheme.
    QTest::newRow("installer with capital scheme")
        << false << "en_US" << unseen << "editor_installer_web"
        << "HTTP://dl.test/z.run" << root + "HTTP://dl.test/z.run?t=pe1";
    QTest::newRow("installer without scheme")
        << true << "en_US" << unseen << "launcher_installer_web"
        << "/Zarmot/dl/l.run" << testRoot + "/Zarmot/dl/l.run?t=pe1";
    QTest::newRow("installer with locale") << false << "ja_JP" << unseen << "editor_installer_web"
                                           << "/dl/%1/z.run" << root + "/dl/ja_JP/z.run?t=pe1";
    QTest::newRow("installer without address")
        << false << "en_US" << unseen << "editor_installer_web" << none << root + "?t=pe1";
    // An unknown key gives the bare root; the extra text is not used.
    QTest::newRow("unknown key") << false << "en_US" << unseen << "news_web"
                                 << "http://x.test/" << root + "?t=pe1";
    QTest::newRow("no key, test mode")
        << true << "en_US" << unseen << none << none << testRoot + "?t=pe1";
}

void TestApplInfo::buildsServerAddresses()
{
    QFETCH(bool, testMode);
    QFETCH(QString, locale);
    QFETCH(QStringList, seenUrls);
    QFETCH(QString, key);
    QFETCH(QString, extra);
    QFETCH(QString, expected);
    ApplInfo info(statePath, testMode);
    // The locale must be set before getUrl() is asked, as it becomes part of the path.
    info.setLocale(locale);
    const QStringList pages { QStringLiteral("newsweb"), QStringLiteral("howtoweb") };
    // The pages stand in the same order as the two addresses in the column seenUrls. An empty
    // address is stored as well, and must lead to the default page.
    for (int i = 0; i < pages.size(); ++i)
        info.setWebVersion(
            pages.at(i), webEntry(pages.at(i), QStringLiteral("1.0"), seenUrls.at(i)));
    QCOMPARE(info.getUrl(key, extra), expected);
}

// This name is not the lock that guards a save: that one is the state file's full name with
// ".lock" behind it, as takesOverLockOfEndedRun() uses it.
void TestApplInfo::namesLockFileBesideState()
{
    const ApplInfo info(statePath, false);
    QCOMPARE(
        info.getLockFileName(), home->launcherFolder() + QStringLiteral("/ZarmotManager.lock"));
}

void TestApplInfo::setsLocaleWithoutSaving()
{
    ApplInfo info(statePath, false);
    loadSections(info, completeSections());
    // Changes the value in memory only. The file still has the old locale until updateFile() is
    // called.
    QVERIFY(info.setLocale(QStringLiteral("en_GB")));
    QString locale;
    QVERIFY(info.getLocale(locale));
    QCOMPARE(locale, QStringLiteral("en_GB"));
    QCOMPARE(sectionsOnDisk().value(QStringLiteral("locale")), QJsonValue(QStringLiteral("ja_JP")));
    QVERIFY(info.updateFile());
    QCOMPARE(sectionsOnDisk().value(QStringLiteral("locale")), QJsonValue(QStringLiteral("en_GB")));
}

void TestApplInfo::keepsAllowAllVersionsInMemory()
{
    ApplInfo info(statePath, false);
    QVERIFY(info.createFile());
    QVERIFY(info.setAllowAllVersions(true));
    bool allow = false;
    QVERIFY(info.getAllowAllVersions(allow));
    QVERIFY(allow);
    QVERIFY(info.updateFile());
    // Byte for byte the default file: the setting must not leave a trace, not even an unknown key.
    QCOMPARE(TestFiles::read(statePath), defaultFileBytes());

    ApplInfo restarted(statePath, false);
    QVERIFY(restarted.loadFile());
    // allow is still true from the first object, so the check below shows that the getter really
    // writes false into it.
    QVERIFY(restarted.getAllowAllVersions(allow));
    QVERIFY(!allow);
}

void TestApplInfo::emitsSignalsOnlyThroughEmitters()
{
    ApplInfo info(statePath, false);
    QSignalSpy history(&info, &ApplInfo::signalHistoryInfoUpdated);
    QSignalSpy current(&info, &ApplInfo::signalCurrentEditorInfoUpdated);
    QSignalSpy pinned(&info, &ApplInfo::signalPinnedVersionInfoUpdated);
    const EditorInfo version(
        QStringLiteral("editor"), QStringLiteral("release"), QStringLiteral("1.2.0"));

    // Edits, section writes and a save follow one another, and none of them may signal by itself.
    // The caller decides when the views are told, by calling an emitter.
    info.appendHistoryInfo(HistoryInfo(QStringLiteral("editor"), QStringLiteral("release"),
        QStringLiteral("1.2.0"), QStringLiteral("/p/a.zrm")));
    info.deleteHistoryInfo(info.getHistoryInfoList().first());
    info.addPinnedVersionInfo(version);
    info.deletePinnedVersionInfo(version);
    info.writeEditorInfo(version);
    info.writeSelectedVersionInfo();
    QVERIFY(info.createFile());
    QCOMPARE(history.count() + current.count() + pinned.count(), 0);

    info.emitSignalHistoryInfoUpdated();
    QCOMPARE(history.count(), 1);
    info.emitSignalCurrentEditorInfoUpdated();
    QCOMPARE(current.count(), 1);
    info.emitSignalPinnedVersionInfoUpdated();
    QCOMPARE(pinned.count(), 1);
    // Emitting for the pins has not set off either of the other two signals.
    QCOMPARE(history.count() + current.count(), 2);
}

void TestApplInfo::followsHistoriesThatAnotherRunSaves()
{
    ApplInfo window(statePath, false);
    loadSections(window, completeSections());
    // From here on the object watches the file, and a save by another object must reach it without
    // a call.
    window.followHistoriesOnDisk();
    QSignalSpy followed(&window, &ApplInfo::signalHistoryInfoUpdated);
    const EditorInfo version(
        QStringLiteral("editor"), QStringLiteral("release"), QStringLiteral("1.3.0"));
    // A save of its own is nothing to follow.
    window.addPinnedVersionInfo(version);
    // If this save were followed by mistake, the count below would not stop at one.
    QVERIFY(window.updateFile());

    // A run that opens a project named on its command line.
    ApplInfo opening(statePath, false);
    QVERIFY(opening.loadFile());
    opening.appendHistoryInfo(HistoryInfo(QStringLiteral("editor"), QStringLiteral("release"),
        QStringLiteral("1.3.0"), QStringLiteral("/p/opened.zrm")));
    QVERIFY(opening.updateFile());

    // Runs the event loop until the count fits or the time is up; the notice about the changed
    // file can only arrive there.
    QTRY_COMPARE(followed.count(), 1);
    QCOMPARE(window.message, QStringLiteral("HistoryInfo reloaded: %1").arg(statePath));
    const QList<HistoryInfo> list = window.getHistoryInfoList();
    QCOMPARE(list.size(), 4);
    QCOMPARE(list.first().getOpenFilePath(), QStringLiteral("/p/opened.zrm"));
    QCOMPARE(list.first().getSerialNo(), 8);
    // The window's next save keeps the entry, and the file is still followed after the rename
    // that replaced it.
    window.deletePinnedVersionInfo(version);
    QVERIFY(window.updateFile());
    // Sorted because only the set of numbers matters here, not the order in which the save left
    // them.
    QList<int> kept = serialNosOnDisk();
    std::sort(kept.begin(), kept.end());
    QCOMPARE(kept, (QList<int> { 3, 5, 7, 8 }));
    QVERIFY(opening.loadFile());
    // "/p/a.zrm" already has the number 3, so this replaces an entry and adds none. The window has
    // to follow that as well.
    opening.appendHistoryInfo(HistoryInfo(QStringLiteral("editor"), QStringLiteral("release"),
        QStringLiteral("1.2.0"), QStringLiteral("/p/a.zrm")));
    QVERIFY(opening.updateFile());
    // Two, not three: the window's own second save was not counted either.
    QTRY_COMPARE(followed.count(), 2);
    QCOMPARE(window.getHistoryInfoList().first().getOpenFilePath(), QStringLiteral("/p/a.zrm"));
}

void TestApplInfo::savesOnWhatAnotherRunSaved_data()
{
    QTest::addColumn<QString>("edit");
    QTest::newRow("recent project") << "append";
    QTest::newRow("recent project, in one edit") << "append in one edit";
    QTest::newRow("recent project removed") << "delete";
    QTest::newRow("pin") << "pin";
    QTest::newRow("default version") << "default";
    QTest::newRow("language") << "locale";
    QTest::newRow("seen page") << "seen page";
}

void TestApplInfo::savesOnWhatAnotherRunSaved()
{
    QFETCH(QString, edit);
    // A main window loaded the file; a run that opens a project saves after it.
    ApplInfo window(statePath, false);
    // The window loads before the other run saves, so it holds a state that is out of date when
    // its own edit comes.
    loadSections(window, completeSections());
    ApplInfo opening(statePath, false);
    QVERIFY(opening.loadFile());
    opening.appendHistoryInfo(HistoryInfo(QStringLiteral("editor"), QStringLiteral("release"),
        QStringLiteral("1.3.0"), QStringLiteral("/p/opened.zrm")));
    QVERIFY(opening.updateFile());

    const EditorInfo version(
        QStringLiteral("editor"), QStringLiteral("release"), QStringLiteral("1.3.0"));
    const HistoryInfo project(QStringLiteral("editor"), QStringLiteral("release"),
        QStringLiteral("1.2.0"), QStringLiteral("/p/window.zrm"));
    const WebUpdateInfo news = webEntry(
        QStringLiteral("newsweb"), QStringLiteral("1.0.0.9"), QStringLiteral("http://cdn.test/n9"));
    QJsonValue expected;
    QString section;
    if (edit == QLatin1String("append")) {
        window.appendHistoryInfo(project);
        QVERIFY(window.updateFile());
    } else if (edit == QLatin1String("append in one edit")) {
        // While this object lives, the edit works on what is on disk. The window knows numbers up
        // to 7 only, and without the file's state it would give 8, which the other run has used
        // for "/p/opened.zrm".
        const ApplInfo::Edit oneEdit(window);
        window.appendHistoryInfo(project);
        // Numbered after what is on disk, so the message tells what is written.
        QCOMPARE(window.message, QStringLiteral("HistoryInfo added: serial_no=9"));
        QVERIFY(window.updateFile());
    } else if (edit == QLatin1String("delete")) {
        window.deleteHistoryInfo(window.findHistoryInfo(HistoryInfo(QStringLiteral("editor"),
            QStringLiteral("release"), QStringLiteral("1.2.0"), QStringLiteral("/p/b.zrm"))));
        QVERIFY(window.updateFile());
    } else if (edit == QLatin1String("pin")) {
        window.addPinnedVersionInfo(version);
        QVERIFY(window.updateFile());
        // Index 1, because completeSections() already has one pin at index 0, which must stay.
        section = QStringLiteral("pinned_version/editor/1");
        // The argument true asks for the short form with type, edition and version, which is what
        // the file holds for pins and for chosen versions.
        expected = version.toJson(true);
    } else if (edit == QLatin1String("default")) {
        window.selectedVersions.insert(QStringLiteral("editor"), version);
        window.currentEditor = version;
        window.writeEditorInfo(window.currentEditor);
        window.writeSelectedVersionInfo();
        QVERIFY(window.updateFile());
        section = QStringLiteral("selected_version/editor");
        expected = version.toJson(true);
    } else if (edit == QLatin1String("locale")) {
        window.setLocale(QStringLiteral("en_GB"));
        QVERIFY(window.updateFile());
        section = QStringLiteral("locale");
        expected = QStringLiteral("en_GB");
    } else {
        // Saves by itself, so this branch has no updateFile().
        QVERIFY(window.setWebVersion(QStringLiteral("newsweb"), news));
        section = QStringLiteral("web_versions/newsweb");
        expected = news.toJson();
    }

    // Keyed by path, since the order of the entries differs between the edits.
    QHash<QString, int> serialNos;
    for (const QJsonValue& entry : sectionsOnDisk().value(QStringLiteral("histories")).toArray())
        serialNos.insert(entry[QStringLiteral("openfilepath")].toString(),
            entry[QStringLiteral("serial_no")].toInt());
    // The point of the test, checked for each edit: the entry of the other run is still there with
    // its own number 8. A lost entry would give 0.
    QCOMPARE(serialNos.value(QStringLiteral("/p/opened.zrm")), 8);
    QCOMPARE(serialNos.contains(QStringLiteral("/p/b.zrm")), edit != QLatin1String("delete"));
    // Holds for both ways of appending: 9 is one above the other run's 8.
    if (edit.startsWith(QLatin1String("append")))
        QCOMPARE(serialNos.value(QStringLiteral("/p/window.zrm")), 9);
    // Empty for the edits of the recent projects, which are checked through their numbers above.
    if (!section.isEmpty())
        QCOMPARE(valueAt(sectionsOnDisk(), section), expected);
    // What the window holds follows the file too.
    QCOMPARE(window
                 .findHistoryInfo(HistoryInfo(QStringLiteral("editor"), QStringLiteral("release"),
                     QStringLiteral("1.3.0"), QStringLiteral("/p/opened.zrm")))
                 .getSerialNo(),
        8);
}

void TestApplInfo::takesOverLockOfEndedRun()
{
    // The lock of a run that was killed while it saved names a process that no longer runs.
    QProcess ended;
    ended.start(QStringLiteral("sleep"), { QStringLiteral("60") });
    QVERIFY(ended.waitForStarted());
    // Read while the process runs; once it has finished, QProcess answers with 0.
    const qint64 pid = ended.processId();
    ended.kill();
    // Waiting also collects the ended process, so the system no longer knows its id when the lock
    // file names it.
    QVERIFY(ended.waitForFinished());
    const QString lockPath = statePath + QStringLiteral(".lock");
    QVERIFY(TestFiles::write(lockPath, QByteArray::number(pid) + "\nZarmotLauncher\n\n"));

    ApplInfo info(statePath, false);
    QElapsedTimer timer;
    timer.start();
    QVERIFY2(info.createFile(), qPrintable(info.errorMessage));
    // Far above what a save takes, but low enough to notice a lock that is waited for instead of
    // taken over.
    QVERIFY2(timer.elapsed() < 10000, "the lock of the ended run was waited for");
    // The lock taken over must also be released, so the next save finds none.
    QVERIFY(!QFile::exists(lockPath));
    QCOMPARE(TestFiles::read(statePath), defaultFileBytes());
}

void TestApplInfo::savesBesideStuckLock_data()
{
    // Stored as an int, which a Qt Test column takes without the enumeration being registered as a
    // type; the test casts it back.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("refusal");
    const QString notAFile = QStringLiteral("Lock file is not a regular file: %1");
    QTest::newRow("held by flock")
        << int(StuckLockHolder::HeldByFlock) << QStringLiteral("Failed to lock file: %1");
    QTest::newRow("directory at the lock's path") << int(StuckLockHolder::Directory) << notAFile;
    QTest::newRow("FIFO at the lock's path") << int(StuckLockHolder::Fifo) << notAFile;
    QTest::newRow("dangling link at the lock's path")
        << int(StuckLockHolder::DanglingLink) << notAFile;
}

void TestApplInfo::savesBesideStuckLock()
{
    QFETCH(int, kind);
    QFETCH(QString, refusal);
    // Only this kind needs the external tool, so the other rows run without it.
    if (kind == StuckLockHolder::HeldByFlock && !StuckLockHolder::canHoldByFlock())
        QSKIP("flock(1) is not installed");
    ApplInfo info(statePath, false);
    loadSections(info, completeSections());
    // The bytes before the lock is blocked; the refused save must leave exactly these.
    const QByteArray before = TestFiles::read(statePath);
    const QString lockPath = statePath + QStringLiteral(".lock");
    StuckLockHolder holder(lockPath);
    QVERIFY2(holder.hold(StuckLockHolder::Kind(kind)), qPrintable(holder.failure()));

    // Every start records the launcher's own version again: nothing to write needs no lock.
    info.writeLauncherInfo(info.launcherInfo);
    QVERIFY2(info.updateFile(), qPrintable(info.errorMessage));
    QCOMPARE(info.message, QStringLiteral("ApplInfo file updated: %1").arg(statePath));

    // A change saved as the main window saves it, in its event loop: refused at once.
    info.appendHistoryInfo(HistoryInfo(QStringLiteral("editor"), QStringLiteral("release"),
        QStringLiteral("1.2.0"), QStringLiteral("/p/beside.zrm")));
    QElapsedTimer timer;
    timer.start();
    QVERIFY(!WindowLoop::call([&] { return info.updateFile(); }));
    const qint64 waitedMs = timer.elapsed();
    // The bound is loose for slow machines and only catches a save that sits and waits for the
    // lock.
    QVERIFY2(waitedMs < 10000, qPrintable(QString::number(waitedMs)));
    QCOMPARE(info.errorMessage,
        QStringLiteral("Failed to update ApplInfo file: %1").arg(refusal.arg(lockPath)));
    QCOMPARE(TestFiles::read(statePath), before);

    // The edit stays for the next save.
    holder.release();
    QVERIFY2(info.updateFile(), qPrintable(info.errorMessage));
    const QJsonArray histories = sectionsOnDisk().value(QStringLiteral("histories")).toArray();
    QCOMPARE(histories.last().toObject().value(QStringLiteral("openfilepath")),
        QJsonValue(QStringLiteral("/p/beside.zrm")));
}

void TestApplInfo::leavesUnchangedFileAlone()
{
    ApplInfo info(statePath, false);
    loadSections(info, completeSections());
    const QByteArray before = TestFiles::read(statePath);
    // A time far in the past. Two writes shortly after each other could carry the same time, so
    // the present one would not prove that the file was left alone.
    const QDateTime longAgo(QDate(2020, 1, 2), QTime(3, 4, 5));
    // setFileTime() needs an open file, and opening it for reading does not change the contents.
    const auto setModified = [this](const QDateTime& time) {
        QFile file(statePath);
        return file.open(QIODevice::ReadOnly)
            && file.setFileTime(time, QFileDevice::FileModificationTime);
    };
    QVERIFY(setModified(longAgo));

    // The launcher's own version, as every start records it: the same as in the file.
    info.writeLauncherInfo(info.launcherInfo);
    QVERIFY(info.updateFile());
    QCOMPARE(info.message, QStringLiteral("ApplInfo file updated: %1").arg(statePath));
    QCOMPARE(QFileInfo(statePath).lastModified(), longAgo);
    QCOMPARE(TestFiles::read(statePath), before);

    // Nothing to write cannot fail, even on a read-only file; a change is written.
    QVERIFY(QFile::setPermissions(statePath, QFileDevice::ReadOwner));
    const bool saved = info.updateFile();
    // Made writable again before the check, so a failure does not leave the file read-only; the
    // save of the changed locale below needs it too.
    QFile::setPermissions(statePath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QVERIFY(saved);
    QCOMPARE(QFileInfo(statePath).lastModified(), longAgo);
    info.setLocale(QStringLiteral("en_GB"));
    QVERIFY(info.updateFile());
    QVERIFY(QFileInfo(statePath).lastModified() != longAgo);
    QCOMPARE(sectionsOnDisk().value(QStringLiteral("locale")), QJsonValue(QStringLiteral("en_GB")));
}

void TestApplInfo::writesNumbersAsQtDoes_data()
{
    // The spelling as it stands in the file. A value built in code would be a double already, and
    // 9007199254740993, which is 2^53 + 1, has no exact double.
    QTest::addColumn<QByteArray>("number");
    QTest::newRow("smallest 64-bit integer") << QByteArray("-9223372036854775808");
    QTest::newRow("largest 64-bit integer") << QByteArray("9223372036854775807");
    QTest::newRow("smallest as Qt writes it") << QByteArray("-9223372036854776000");
    QTest::newRow("beyond 2^53") << QByteArray("9007199254740993");
    QTest::newRow("below -2^53") << QByteArray("-9007199254740993");
    QTest::newRow("2^53") << QByteArray("9007199254740992");
    QTest::newRow("largest int") << QByteArray("2147483647");
    QTest::newRow("fraction") << QByteArray("3.5");
    QTest::newRow("whole number with a point") << QByteArray("3.0");
    QTest::newRow("exponent") << QByteArray("1e300");
}

// A key that this program does not know may hold any number: the file is written as Qt writes
// the document that Qt reads from it, with the recent-use entries taken from the bytes or not.
void TestApplInfo::writesNumbersAsQtDoes()
{
    QFETCH(QByteArray, number);
    QJsonObject sections = completeSections();
    sections.insert(QStringLiteral("future"), QStringLiteral("NUMBER"));
    const QJsonObject otherKeys { { QStringLiteral("comment"), QStringLiteral("NUMBER") } };
    // The number is put in as a quoted word first, and then the word is replaced together with its
    // quotes: "comment": "NUMBER" becomes "comment": 3.5. This happens in two places, once before
    // and once after the entries or beside them.
    const QByteArray bytes = documentBytes(sections, otherKeys).replace("\"NUMBER\"", number);
    QVERIFY(TestFiles::write(statePath, bytes));

    ApplInfo info(statePath, false);
    QVERIFY(info.loadFile());
    QCOMPARE(info.getHistoryInfoList().size(), 3);
    info.setLocale(QStringLiteral("en_GB"));
    QVERIFY2(info.updateFile(), qPrintable(info.errorMessage));

    // The expectation comes from Qt's reading of the same bytes with the locale changed, so a
    // number that Qt rounds must come out rounded in the same way.
    QJsonObject expected = QJsonDocument::fromJson(bytes).object();
    sections = expected.value(QStringLiteral("1.0.0")).toObject();
    sections.insert(QStringLiteral("locale"), QStringLiteral("en_GB"));
    expected.insert(QStringLiteral("1.0.0"), sections);
    QCOMPARE(TestFiles::read(statePath), QJsonDocument(expected).toJson());
}

// Another key holds an empty "histories" array at the depth of the entries' own, so the text of
// the document does not tell where the entries go: Qt writes them with the rest.
void TestApplInfo::writesEntriesBesideAnotherEmptyHistories()
{
    const QJsonObject other { { QStringLiteral("histories"), QJsonArray() } };
    // "0" sorts before "1.0.0", so the empty array stands first in the text. New entries must not
    // land there.
    QVERIFY(TestFiles::write(
        statePath, documentBytes(completeSections(), { { QStringLiteral("0"), other } })));
    ApplInfo info(statePath, false);
    QVERIFY(info.loadFile());
    QCOMPARE(info.getHistoryInfoList().size(), 3);
    info.appendHistoryInfo(HistoryInfo(QStringLiteral("editor"), QStringLiteral("release"),
        QStringLiteral("1.2.0"), QStringLiteral("/p/new.zrm")));
    QVERIFY(info.updateFile());

    const QByteArray saved = TestFiles::read(statePath);
    // Parsing the file and writing it with Qt must give the same bytes, so its form is the regular
    // one even on this road.
    QCOMPARE(saved, QJsonDocument::fromJson(saved).toJson());
    QCOMPARE(topOnDisk().value(QStringLiteral("0")), QJsonValue(other));
    QCOMPARE(serialNosOnDisk(), (QList<int> { 7, 5, 3, 8 }));
    ApplInfo reader(statePath, false);
    QVERIFY(reader.loadFile());
    QCOMPARE(reader.getHistoryInfoList().size(), 4);
}

void TestApplInfo::readsByteOrderMarksAsQtDoes_data()
{
    // typeText and pathText are pieces of JSON with their quotes, put into the file as they are.
    // path is the text that has to be read from them.
    QTest::addColumn<QByteArray>("typeText");
    QTest::addColumn<QByteArray>("pathText");
    QTest::addColumn<QString>("path");
    const QString mark(QChar(0xfeff));
    const QByteArray markText = "\xef\xbb\xbf";
    QTest::newRow("mark before the type")
        << "\"" + markText + "editor\"" << QByteArray("\"/p/a.zrm\"") << QStringLiteral("/p/a.zrm");
    QTest::newRow("mark before the path")
        << QByteArray("\"editor\"") << "\"" + markText + "/p/a.zrm\"" << QStringLiteral("/p/a.zrm");
    // Spelled as an escape, the mark is part of the text even at its start and must be kept. The
    // same mark as raw bytes in the row above is dropped.
    QTest::newRow("escaped mark before the path")
        << QByteArray("\"editor\"") << QByteArray("\"\\ufeff/p/a.zrm\"")
        << mark + QStringLiteral("/p/a.zrm");
    QTest::newRow("mark inside the path")
        << QByteArray("\"editor\"") << "\"/p/" + markText + "a.zrm\""
        << QStringLiteral("/p/") + mark + QStringLiteral("a.zrm");
    QTest::newRow("escaped mark inside the path")
        << QByteArray("\"editor\"") << QByteArray("\"/p/\\ufeffa.zrm\"")
        << QStringLiteral("/p/") + mark + QStringLiteral("a.zrm");
}

// Qt's parser drops a byte-order mark that begins a text: an entry is read, listed and written
// again as Qt reads it, however its file spells the mark.
void TestApplInfo::readsByteOrderMarksAsQtDoes()
{
    QFETCH(QByteArray, typeText);
    QFETCH(QByteArray, pathText);
    QFETCH(QString, path);
    QJsonObject sections = completeSections();
    // The two words are placeholders for the row's raw spellings, which QJsonObject could not
    // hold, since it would choose a spelling of its own.
    sections.insert(QStringLiteral("histories"),
        historyArray({ historyEntry(4, QStringLiteral("PATH"), QStringLiteral("TYPE")) }));
    QVERIFY(TestFiles::write(statePath,
        documentBytes(sections).replace("\"PATH\"", pathText).replace("\"TYPE\"", typeText)));
    // Uses a new object each time, so it tells what the file gives on a fresh start and not what
    // info remembers. A failed load gives an empty list, which fails the comparison.
    const auto listedPaths = [this] {
        ApplInfo reader(statePath, false);
        QStringList paths;
        if (reader.loadFile()) {
            for (const HistoryInfo& entry : reader.getHistoryInfoList())
                paths.append(entry.getOpenFilePath());
        }
        return paths;
    };
    const auto pathsOnDisk = [this] {
        QStringList paths;
        for (const QJsonValue& entry :
            sectionsOnDisk().value(QStringLiteral("histories")).toArray())
            paths.append(entry[QStringLiteral("openfilepath")].toString());
        return paths;
    };
    QCOMPARE(listedPaths(), QStringList { path });

    ApplInfo info(statePath, false);
    QVERIFY(info.loadFile());
    // The changed locale forces a rewrite while the entry itself stays untouched, so its text has
    // to last through a save that is not about it.
    info.setLocale(QStringLiteral("en_GB"));
    QVERIFY(info.updateFile());
    QCOMPARE(listedPaths(), QStringList { path });
    QCOMPARE(pathsOnDisk(), QStringList { path });

    info.appendHistoryInfo(HistoryInfo(QStringLiteral("editor"), QStringLiteral("release"),
        QStringLiteral("1.2.0"), QStringLiteral("/p/new.zrm")));
    QVERIFY(info.updateFile());
    QCOMPARE(listedPaths(), (QStringList { QStringLiteral("/p/new.zrm"), path }));
    // The listing puts the new entry first, the file puts it last. The old path must be equal in
    // both, now that the list has been edited and saved once more.
    QCOMPARE(pathsOnDisk(), (QStringList { path, QStringLiteral("/p/new.zrm") }));
    QCOMPARE(
        info.findHistoryInfo(HistoryInfo(QString(), QString(), QString(), path)).getSerialNo(), 4);
}

// A file as this program writes it is read and written again through its bytes, any other
// form through Qt's parser: the two must make the same of the same document. Each document is
// given once in the written form and once compact, which only the parser reads.
void TestApplInfo::readsAndWritesAsFromQtsParse()
{
    // Two folders with the same file name, so the files that a save puts beside the state file do
    // not meet.
    const QString written = home->launcherFolder() + QStringLiteral("/written/ZarmotManager.json");
    const QString compact = home->launcherFolder() + QStringLiteral("/compact/ZarmotManager.json");
    // Counts the documents whose entries the byte scan accepts. The check at the end wants 17 to
    // 63 of the 80, so that neither road is tested by accident alone.
    int takenFromBytes = 0;
    const int documents = 80;
    // Fixed seeds make a failure repeatable: the message names the seed, and that number gives the
    // same sequence of draws again.
    for (quint32 seed = 1; seed <= quint32(documents); ++seed) {
        QRandomGenerator random(seed);
        const QJsonDocument document = randomStateDocument(random);
        const QJsonArray histories = document.object()
                                         .value(QStringLiteral("1.0.0"))
                                         .toObject()
                                         .value(QStringLiteral("histories"))
                                         .toArray();
        // The index may be one past the last entry, as the bound is the size plus 1. That also
        // makes the draw work for an empty array: at() then gives undefined, and the path is
        // empty.
        const QString storedPath = histories.at(random.bounded(histories.size() + 1))
                                       .toObject()
                                       .value(QStringLiteral("openfilepath"))
                                       .toString();
        // Half of the time the stored path is used, so the append replaces an entry; otherwise it
        // adds one. Values in braces are evaluated from left to right, which keeps the order of
        // the draws.
        const Edits edits { random.bounded(5),
            storedPath.isEmpty() || random.bounded(2) ? randomText(random) : storedPath,
            QStringLiteral("xx_%1").arg(seed) };
        const QByteArray writtenBytes = JsonText::indentedDocument(document);
        HistoryEntries entries;
        int end = 0;
        // The search text is a line break, eight blanks, the quoted key with its eleven
        // characters, a colon, a blank and the bracket. Adding 1 + 8 + 11 + 1 + 1 = 22 puts the
        // position on the bracket. The exact indent skips the deeper "histories" inside "aaa".
        takenFromBytes += entries.scan(
            writtenBytes, writtenBytes.indexOf("\n        \"histories\": [") + 22, &end);

        Outcome fromBytes;
        Outcome fromParser;
        QString before;
        // The new entry's time stamp is the clock's: both runs within one second.
        do {
            before = getCurrentDateTimeString();
            // Both files are written anew in each round, since runOn() edits and saves them; a
            // repeated round must not start from the result of the last one.
            QVERIFY(TestFiles::write(written, writtenBytes));
            QVERIFY(TestFiles::write(compact, document.toJson(QJsonDocument::Compact)));
            fromBytes = runOn(written, edits);
            fromParser = runOn(compact, edits);
        } while (before != getCurrentDateTimeString());
        // The log is compared before the bytes, because it shows at which step the two runs
        // parted.
        QVERIFY2(fromBytes.log == fromParser.log,
            qPrintable(QStringLiteral("seed %1:\n%2\n---\n%3")
                           .arg(seed)
                           .arg(fromBytes.log.join('\n'), fromParser.log.join('\n'))));
        QVERIFY2(fromBytes.saved == fromParser.saved, qPrintable(QString::number(seed)));
    }
    // Both roads, many times each.
    QVERIFY2(takenFromBytes > documents / 5 && takenFromBytes < documents * 4 / 5,
        qPrintable(QString::number(takenFromBytes)));
}

// Starts a QCoreApplication and no windows: the event loop is enough for the followed file and the
// signals, so no display is needed. The moc file is included because the class with Q_OBJECT is
// declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestApplInfo)
#include "tst_applinfo.moc"
