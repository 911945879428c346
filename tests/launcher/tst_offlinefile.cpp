/*
 * Checks how the launcher keeps local copies of web contents and the JSON index that ties each
 * address to a numbered copy. A test usually calls startUp() to create or load the index, then
 * saves and restores through OfflineFile, and compares the results with the index on disk, the
 * copies and the log lines. Other OfflineFileManager objects on the same index path play the part
 * of runs of the launcher working at the same time. Each test has its own home folder and log,
 * made in init() and dropped in cleanup(), so startUp() has to come before the first save or
 * restore.
 */
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QScopedPointer>
#include <QTest>

#include <climits>

#include "launcher/OfflineFile.h"
#include "net/OfflineFileManager.h"
#include "tests/support/LauncherTestMain.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WindowLoop.h"

// The slots with a _data partner run once per row of that partner, and init() and cleanup() run
// around each row, so rows share no files. QtTest pairs the two by name: renaming one means
// renaming the other.
class TestOfflineFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void createsIndexAtStartUp_data();
    void createsIndexAtStartUp();
    void keepsReadableIndex();
    void failsStartUpWhenIndexCannotBeCreated();
    void keepsIndexThatAnotherRunMadeMeanwhile();
    void readsSerialNumbers_data();
    void readsSerialNumbers();
    void namesCopyBySerialNumber_data();
    void namesCopyBySerialNumber();

    void savesFirstCopyAsSerialOne();
    void numbersNewUrlsInTurn();
    void replacesCopyWithoutWritingIndex();
    void leavesUnchangedIndexAlone();
    void restoresSavedCopyAfterRestart();
    void restoreOfUnknownUrlFails();
    void tellsUrlsApartExactly();
    void unreadableCopyIsNotRestorable_data();
    void unreadableCopyIsNotRestorable();
    void numbersFromEmptyIndexKeepingOtherMembers();
    void createsMissingFolderForCopy();
    void failedIndexWriteFailsSave();
    void keepsNumbersApartBesideHeldLock();
    void failedCopyWriteFailsSave();
    void ignoresLinkedCopy_data();
    void ignoresLinkedCopy();
    void givesCopyToUrlListedWithoutNumber();
    void stopsNumberingAtLargestSerialNumber();
    void numbersAfterWhatOtherRunsStored();

private:
    // QVERIFY leaves its function with a bare return, so helpers that yield a value cannot use it.
    // They hand back their result, and the calling test checks it.
    bool startUp();
    OfflineFileManager* manager() const;
    QString folder() const;
    QString copyPath(int serialNo) const;
    QByteArray indexBytes() const;
    QList<int> indexSerialNumbers() const;
    bool writeIndex(const QJsonArray& entries, const QJsonObject& others = QJsonObject()) const;

    // Both are replaced in init() for each test. Some tests also replace the log midway, so that
    // an exact comparison of lines sees only what follows.
    QScopedPointer<TestHome> home;
    QScopedPointer<LauncherLog> log;
};

namespace {
// The addresses serve only as keys into the index: each test passes in the contents itself.
const QString UrlA
    = QStringLiteral("http://127.0.0.1:8080/Zarmot/Launcher/en_US/NewsWeb/news.htm?t=pe1");
const QString UrlB
    = QStringLiteral("http://127.0.0.1:8080/Zarmot/Launcher/en_US/HowtoWeb/support.htm?t=pe1");
const QString UrlC
    = QStringLiteral("http://127.0.0.1:8080/Zarmot/Launcher/UpdateInfo/updateinfo.json?t=pe1");

// Gives each entry as its number, a space and its address, in the order of the list, so one
// comparison covers numbers, addresses and order. An entry without an address ends in the space:
// number 0 with no address gives "0 ".
QStringList describe(const QList<OfflineFileInfo>& entries)
{
    QStringList texts;
    for (const OfflineFileInfo& entry : entries)
        texts.append(QStringLiteral("%1 %2").arg(entry.getSerialNo()).arg(entry.getUrl()));
    return texts;
}

// Builds one element of the index. An undefined argument leaves its member out, which is how the
// rows for missing members are made; a value of a wrong type goes in as it is.
QJsonObject entry(const QJsonValue& serialNo, const QJsonValue& url)
{
    QJsonObject object;
    if (!serialNo.isUndefined())
        object.insert(QStringLiteral("serial_no"), serialNo);
    if (!url.isUndefined())
        object.insert(QStringLiteral("url"), url);
    return object;
}
} // namespace

// A failed QVERIFY here ends init(), and QtTest then does not run the test function for that row.
void TestOfflineFile::init()
{
    home.reset(new TestHome);
    QVERIFY(home->isValid());
    QVERIFY(QDir().mkpath(home->launcherFolder()));
    log.reset(new LauncherLog);
}

// Takes things down in the reverse order of init(): the log goes while the home folder is still
// there.
void TestOfflineFile::cleanup()
{
    log.reset();
    home.reset();
}

// May be called again within a test to read the index from disk once more, as the next run of the
// launcher would.
bool TestOfflineFile::startUp()
{
    return testLauncher()->readOfflineFileInfo();
}

OfflineFileManager* TestOfflineFile::manager() const
{
    return testLauncher()->getOfflineFileManager();
}

QString TestOfflineFile::folder() const
{
    return home->launcherFolder();
}

// Works out the expected path on its own, not through OfflineFile, so that a change of the naming
// shows up. The number is padded with zeros to eight digits: 1 gives 00000001.html, while a longer
// number keeps all its digits.
QString TestOfflineFile::copyPath(int serialNo) const
{
    return folder() + QStringLiteral("/%1.html").arg(serialNo, 8, 10, QLatin1Char('0'));
}

QByteArray TestOfflineFile::indexBytes() const
{
    return TestFiles::read(home->offlineIndexFile());
}

// Reads the numbers from the file, not from the manager's memory, in the order they are stored. A
// number that is missing or not a whole int shows as -1, so it cannot pass for a stored 0. A file
// that does not parse gives an empty list.
QList<int> TestOfflineFile::indexSerialNumbers() const
{
    QList<int> serialNumbers;
    const QJsonArray entries = QJsonDocument::fromJson(indexBytes())
                                   .object()
                                   .value(QStringLiteral("offlinefiles"))
                                   .toArray();
    for (const QJsonValue& element : entries)
        serialNumbers.append(element.toObject().value(QStringLiteral("serial_no")).toInt(-1));
    return serialNumbers;
}

// Writes the index directly, without the manager, as an earlier or parallel run might have left
// it. The entries replace a member of the same name in the other members.
bool TestOfflineFile::writeIndex(const QJsonArray& entries, const QJsonObject& others) const
{
    QJsonObject root = others;
    root.insert(QStringLiteral("offlinefiles"), entries);
    return TestFiles::write(home->offlineIndexFile(), QJsonDocument(root).toJson());
}

void TestOfflineFile::createsIndexAtStartUp_data()
{
    QTest::addColumn<QByteArray>("index");
    QTest::addColumn<bool>("fifo");
    // A null array stands for no file at all, and an array that is empty but not null for a file
    // without bytes; the test tells them apart with isNull().
    QTest::newRow("missing") << QByteArray() << false;
    QTest::newRow("empty") << QByteArray("") << false;
    QTest::newRow("blank") << QByteArray(" \n") << false;
    QTest::newRow("unparsable") << QByteArray("{\"offlinefiles\": [") << false;
    // Opening a FIFO for reading can block until something writes to it, so start-up has to
    // recognise it and put a regular file in its place.
    QTest::newRow("FIFO") << QByteArray() << true;
}

void TestOfflineFile::createsIndexAtStartUp()
{
    QFETCH(QByteArray, index);
    QFETCH(bool, fifo);
    if (fifo)
        QVERIFY(TestFiles::makeFifo(home->offlineIndexFile()));
    else if (!index.isNull())
        QVERIFY(TestFiles::write(home->offlineIndexFile(), index));
    QVERIFY(startUp());
    QCOMPARE(log->newLines(),
        QStringList { QStringLiteral("ProcessLauncher::readOfflineFileInfo: OfflineFileInfo is "
                                     "created: %1")
                          .arg(home->offlineIndexFile()) });
    QCOMPARE(QString::fromUtf8(indexBytes()), manager()->getDefaultJson());
    // A new index is not an empty list: it holds one entry with number 0 and no address. Later
    // tests count on it, as the first address saved then gets number 1.
    QCOMPARE(QJsonDocument::fromJson(indexBytes()).object(),
        (QJsonObject { { QStringLiteral("offlinefiles"), QJsonArray { entry(0, QString()) } } }));
    QCOMPARE(describe(manager()->getEntries()), QStringList { QStringLiteral("0 ") });
    QCOMPARE(manager()->getMessage(),
        QStringLiteral("OfflineFileInfo is read: %1").arg(home->offlineIndexFile()));
}

// An index that parses is loaded without being rewritten: the bytes stay the same, the extra
// member included, and nothing is logged. The entry with number 4 shows that the numbers come from
// the file.
void TestOfflineFile::keepsReadableIndex()
{
    QVERIFY(writeIndex(QJsonArray { entry(4, UrlA), entry(0, QString()) },
        QJsonObject { { QStringLiteral("comment"), QStringLiteral("kept") } }));
    const QByteArray before = indexBytes();
    QVERIFY(startUp());
    QVERIFY(log->newLines().isEmpty());
    QCOMPARE(indexBytes(), before);
    QCOMPARE(describe(manager()->getEntries()),
        (QStringList { QStringLiteral("4 ") + UrlA, QStringLiteral("0 ") }));
}

void TestOfflineFile::failsStartUpWhenIndexCannotBeCreated()
{
    // A folder at the index's path can be neither read as an index nor replaced by a file, so
    // creating it fails.
    QVERIFY(QDir().mkpath(home->offlineIndexFile()));
    QVERIFY(!startUp());
    // The reason is found in the manager's error message only; start-up returns false and adds no
    // line to the log.
    QCOMPARE(manager()->getErrorMessage(),
        QStringLiteral("Failed to create OfflineFileInfo: Failed to open new file: %1")
            .arg(home->offlineIndexFile()));
    QVERIFY(log->newLines().isEmpty());
}

void TestOfflineFile::keepsIndexThatAnotherRunMadeMeanwhile()
{
    // This run found no index; another run stores its first copy before this one makes one.
    OfflineFileManager late(home->offlineIndexFile(), nullptr);
    // This has to come before the other run's write, so that the manager goes on to createFile()
    // believing there is no index.
    QVERIFY(!late.loadFile());
    QVERIFY(writeIndex(QJsonArray { entry(0, QString()), entry(1, UrlA) }, QJsonObject()));
    const QByteArray other = indexBytes();
    // Creating succeeds without writing: the index found in place is kept, and the message says
    // read, not created. Overwriting it would lose the number already given to the first address.
    QVERIFY(late.createFile());
    QCOMPARE(late.getMessage(),
        QStringLiteral("OfflineFileInfo is read: %1").arg(home->offlineIndexFile()));
    QCOMPARE(indexBytes(), other);
    QVERIFY(late.loadFile());
    QCOMPARE(describe(late.getEntries()),
        (QStringList { QStringLiteral("0 "), QStringLiteral("1 ") + UrlA }));
}

// Only a JSON number that is whole and lies from 0 to INT_MAX is taken as the serial number;
// anything else reads as 0, which means no number. So 2147483647 is kept, while 2147483648, 1.5,
// -3 and the text "5" all become 0. An address that is missing or not text reads as empty.
void TestOfflineFile::readsSerialNumbers_data()
{
    QTest::addColumn<QJsonValue>("element");
    QTest::addColumn<QString>("expected");
    const QString url = QStringLiteral("http://h/p");
    QTest::newRow("whole number") << QJsonValue(entry(5, url)) << "5 http://h/p";
    QTest::newRow("largest int") << QJsonValue(entry(INT_MAX, url)) << "2147483647 http://h/p";
    QTest::newRow("beyond int") << QJsonValue(entry(2147483648.0, url)) << "0 http://h/p";
    QTest::newRow("negative") << QJsonValue(entry(-3, url)) << "0 http://h/p";
    QTest::newRow("fraction") << QJsonValue(entry(1.5, url)) << "0 http://h/p";
    QTest::newRow("exponent") << QJsonValue(entry(1e300, url)) << "0 http://h/p";
    QTest::newRow("text") << QJsonValue(entry(QStringLiteral("5"), url)) << "0 http://h/p";
    QTest::newRow("boolean") << QJsonValue(entry(true, url)) << "0 http://h/p";
    QTest::newRow("missing") << QJsonValue(entry(QJsonValue::Undefined, url)) << "0 http://h/p";
    QTest::newRow("missing url") << QJsonValue(entry(6, QJsonValue::Undefined)) << "6 ";
    QTest::newRow("url not text") << QJsonValue(entry(6, 7)) << "6 ";
    // An element that is no object still yields an entry, with number 0 and no address; it is not
    // dropped from the list.
    QTest::newRow("not an object") << QJsonValue(7) << "0 ";
}

void TestOfflineFile::readsSerialNumbers()
{
    QFETCH(QJsonValue, element);
    QFETCH(QString, expected);
    QVERIFY(writeIndex(QJsonArray { element }));
    QVERIFY(startUp());
    QCOMPARE(describe(manager()->getEntries()), QStringList { expected });
}

// Numbers start at 1 for copies, so 0 and negative numbers have no file name. Eight digits is a
// minimum width, not a limit: 123456789 is neither cut nor refused.
void TestOfflineFile::namesCopyBySerialNumber_data()
{
    QTest::addColumn<int>("serialNo");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("1") << 1 << "00000001.html";
    QTest::newRow("12") << 12 << "00000012.html";
    QTest::newRow("eight digits") << 99999999 << "99999999.html";
    QTest::newRow("nine digits") << 123456789 << "123456789.html";
    QTest::newRow("0") << 0 << "";
    QTest::newRow("negative") << -1 << "";
}

void TestOfflineFile::namesCopyBySerialNumber()
{
    QFETCH(int, serialNo);
    QFETCH(QString, fileName);
    QVERIFY(startUp());
    // Start-up logged the creation of the index; a new log leaves that line out of the comparisons
    // below.
    log.reset(new LauncherLog);
    // The address plays no part in the name, whatever it holds.
    const QString path = OfflineFile::getOfflineFileName(
        testLauncher(), OfflineFileInfo(serialNo, QStringLiteral("../../../etc/passwd")));
    // Without a usable number the path is empty and one line is logged. Callers have to check for
    // the empty path before they open anything.
    if (fileName.isEmpty()) {
        QVERIFY(path.isEmpty());
        QCOMPARE(log->newLines(),
            QStringList { QStringLiteral(
                "OfflineFile::getOfflineFileName: Failed to retrieve offline file name.") });
        return;
    }
    QCOMPARE(path, folder() + QLatin1Char('/') + fileName);
    QVERIFY(log->newLines().isEmpty());
}

// Follows one save through all its effects: the entry gets number 1, the index is written, and the
// contents land in the copy as UTF-8. The text outside ASCII would show a wrong encoding.
void TestOfflineFile::savesFirstCopyAsSerialOne()
{
    QVERIFY(startUp());
    log.reset(new LauncherLog);
    QVERIFY(OfflineFile::saveOfflineFile(
        testLauncher(), UrlA, QStringLiteral("<html>ニュース</html>")));
    // The order matters: the entry is made first, then the index is written.
    QCOMPARE(log->newLines(),
        (QStringList {
            QStringLiteral(
                "OfflineFile::createOfflineFileInfo: OfflineFileInfo is created: serial_no=1"),
            QStringLiteral("OfflineFile::createOfflineFileInfo: OfflineFileInfo is updated: %1")
                .arg(home->offlineIndexFile()) }));
    QCOMPARE(QJsonDocument::fromJson(indexBytes()).object(),
        (QJsonObject { { QStringLiteral("offlinefiles"),
            QJsonArray { entry(0, QString()), entry(1, UrlA) } } }));
    QCOMPARE(
        QString::fromUtf8(TestFiles::read(copyPath(1))), QStringLiteral("<html>ニュース</html>"));
    QCOMPARE(OfflineFile::getOfflineFileInfo(testLauncher(), UrlA).getSerialNo(), 1);
}

// Starting from the list 0, the saves give 0, 1, then 1, 0, 2, then 2, 1, 0, 3. Each new number is
// one above the highest so far.
void TestOfflineFile::numbersNewUrlsInTurn()
{
    QVERIFY(startUp());
    const QStringList urls { UrlA, UrlB, UrlC };
    for (int i = 0; i < urls.size(); ++i) {
        QVERIFY(OfflineFile::saveOfflineFile(testLauncher(), urls.at(i), urls.at(i)));
        QCOMPARE(OfflineFile::getOfflineFileInfo(testLauncher(), urls.at(i)).getSerialNo(), i + 1);
        QCOMPARE(QString::fromUtf8(TestFiles::read(copyPath(i + 1))), urls.at(i));
    }
    // Each addition sorts the older entries, highest first, and puts the new one last.
    QCOMPARE(indexSerialNumbers(), (QList<int> { 2, 1, 0, 3 }));
}

void TestOfflineFile::replacesCopyWithoutWritingIndex()
{
    QVERIFY(startUp());
    QVERIFY(OfflineFile::saveOfflineFile(testLauncher(), UrlA, QStringLiteral("first")));
    // A member that only the file holds: a rewrite from memory would drop it.
    QJsonObject root = QJsonDocument::fromJson(indexBytes()).object();
    root.insert(QStringLiteral("marker"), true);
    QVERIFY(TestFiles::write(home->offlineIndexFile(), QJsonDocument(root).toJson()));
    const QByteArray before = indexBytes();
    log.reset(new LauncherLog);

    QVERIFY(OfflineFile::saveOfflineFile(testLauncher(), UrlA, QStringLiteral("second")));
    QCOMPARE(TestFiles::read(copyPath(1)), QByteArray("second"));
    QCOMPARE(indexBytes(), before);
    // No line about a created entry or an updated index: a known address keeps its number, and
    // only its copy is replaced.
    QVERIFY(log->newLines().isEmpty());
    QCOMPARE(QDir(folder()).entryList({ QStringLiteral("*.html") }),
        QStringList { QStringLiteral("00000001.html") });
}

void TestOfflineFile::leavesUnchangedIndexAlone()
{
    QVERIFY(startUp());
    QVERIFY(OfflineFile::saveOfflineFile(testLauncher(), UrlA, QStringLiteral("a")));
    // A whole second, far from the present: the comparison works on file systems that store no
    // fractions, and a write of the index would change the time visibly.
    const QDateTime longAgo(QDate(2020, 1, 2), QTime(3, 4, 5));
    QFile index(home->offlineIndexFile());
    // QFile sets a file time only on an open file.
    QVERIFY(index.open(QIODevice::ReadOnly));
    QVERIFY(index.setFileTime(longAgo, QFileDevice::FileModificationTime));
    index.close();

    // Reports success, with the usual message, though there was nothing to write. The old
    // modification time shows that the file was left alone.
    QVERIFY(manager()->updateFile());
    QCOMPARE(manager()->getMessage(),
        QStringLiteral("OfflineFileInfo is updated: %1").arg(home->offlineIndexFile()));
    QCOMPARE(QFileInfo(home->offlineIndexFile()).lastModified(), longAgo);
}

void TestOfflineFile::restoresSavedCopyAfterRestart()
{
    QVERIFY(startUp());
    QVERIFY(OfflineFile::saveOfflineFile(testLauncher(), UrlA, QStringLiteral("{\"1.0.0\": {}}")));
    // Reading the index again makes the restore depend on what the save left on disk.
    QVERIFY(startUp());
    log.reset(new LauncherLog);
    QCOMPARE(
        OfflineFile::restoreOfflineFile(testLauncher(), UrlA), QStringLiteral("{\"1.0.0\": {}}"));
    QCOMPARE(log->newLines(),
        QStringList { QStringLiteral("OfflineFile::restoreOfflineFile: Contents is read from "
                                     "offline file: URL[%1] file[%2]")
                          .arg(UrlA, copyPath(1)) });
}

void TestOfflineFile::restoreOfUnknownUrlFails()
{
    QVERIFY(startUp());
    QVERIFY(OfflineFile::saveOfflineFile(testLauncher(), UrlA, QStringLiteral("a")));
    log.reset(new LauncherLog);
    QCOMPARE(OfflineFile::restoreOfflineFile(testLauncher(), UrlB), QString());
    // The index does list an empty address, under number 0, yet asking for one must fail like any
    // unknown address. QString compares null and empty as equal, so either result passes.
    QCOMPARE(OfflineFile::restoreOfflineFile(testLauncher(), QString()), QString());
    QCOMPARE(log->newLines(),
        (QStringList {
            QStringLiteral("OfflineFile::restoreOfflineFile: Failed to retrieve OfflineFileInfo: "
                           "URL[%1]")
                .arg(UrlB),
            QStringLiteral(
                "OfflineFile::restoreOfflineFile: Failed to retrieve OfflineFileInfo: URL[]") }));
}

void TestOfflineFile::tellsUrlsApartExactly()
{
    QVERIFY(startUp());
    // The addresses differ from the first in letter case, in the query's value, or in having no
    // query. Each counts as an address of its own.
    const QStringList urls { QStringLiteral("http://h/news.htm?t=pe1"),
        QStringLiteral("http://h/News.htm?t=pe1"), QStringLiteral("http://h/news.htm?t=pe2"),
        QStringLiteral("http://h/news.htm") };
    // All are saved before any is restored, so two addresses sharing a copy would show as
    // overwritten contents.
    for (const QString& url : urls)
        QVERIFY(
            OfflineFile::saveOfflineFile(testLauncher(), url, QStringLiteral("copy of ") + url));
    for (int i = 0; i < urls.size(); ++i) {
        QCOMPARE(OfflineFile::getOfflineFileInfo(testLauncher(), urls.at(i)).getSerialNo(), i + 1);
        QCOMPARE(OfflineFile::restoreOfflineFile(testLauncher(), urls.at(i)),
            QStringLiteral("copy of ") + urls.at(i));
    }
}

void TestOfflineFile::unreadableCopyIsNotRestorable_data()
{
    QTest::addColumn<QString>("inPlace");
    // An empty value leaves the saved copy, a file without contents, in place; the other rows name
    // what replaces it.
    QTest::newRow("empty copy") << QString();
    QTest::newRow("FIFO") << QStringLiteral("FIFO");
    QTest::newRow("folder") << QStringLiteral("folder");
}

void TestOfflineFile::unreadableCopyIsNotRestorable()
{
    QFETCH(QString, inPlace);
    QVERIFY(startUp());
    // Saving empty contents succeeds and makes the file, but restoring it counts as a failed read:
    // the caller gets an empty string either way, and the log tells of the failure.
    QVERIFY(OfflineFile::saveOfflineFile(testLauncher(), UrlA, QString()));
    QVERIFY(QFile::exists(copyPath(1)));
    if (!inPlace.isEmpty()) {
        QVERIFY(QFile::remove(copyPath(1)));
        QVERIFY(inPlace == QLatin1String("FIFO") ? TestFiles::makeFifo(copyPath(1))
                                                 : QDir().mkpath(copyPath(1)));
    }
    log.reset(new LauncherLog);
    QCOMPARE(OfflineFile::restoreOfflineFile(testLauncher(), UrlA), QString());
    QCOMPARE(log->newLines(),
        QStringList { QStringLiteral("OfflineFile::restoreOfflineFile: Failed to read contents "
                                     "from offline file: URL[%1] file[%2]")
                          .arg(UrlA, copyPath(1)) });
}

// An index whose list is empty is valid and stays as it is at start-up. The first address gets
// number 1 with no entry 0 added, and the rewrite keeps members the launcher does not use.
void TestOfflineFile::numbersFromEmptyIndexKeepingOtherMembers()
{
    const QJsonObject others { { QStringLiteral("comment"), QStringLiteral("kept") } };
    QVERIFY(writeIndex(QJsonArray(), others));
    QVERIFY(startUp());
    QVERIFY(OfflineFile::saveOfflineFile(testLauncher(), UrlA, QStringLiteral("a")));
    QJsonObject expected = others;
    expected.insert(QStringLiteral("offlinefiles"), QJsonArray { entry(1, UrlA) });
    QCOMPARE(QJsonDocument::fromJson(indexBytes()).object(), expected);
}

void TestOfflineFile::createsMissingFolderForCopy()
{
    QVERIFY(startUp());
    QVERIFY(OfflineFile::saveOfflineFile(testLauncher(), UrlA, QStringLiteral("a")));
    QVERIFY(QDir(folder()).removeRecursively());
    // The address is already known, so it keeps number 1, and the save has to make the folder
    // again before it can write the copy.
    QVERIFY(OfflineFile::saveOfflineFile(testLauncher(), UrlA, QStringLiteral("b")));
    QCOMPARE(TestFiles::read(copyPath(1)), QByteArray("b"));
}

void TestOfflineFile::failedIndexWriteFailsSave()
{
    QVERIFY(startUp());
    // A folder in the index's place: no user, root included, can replace it by a file.
    QVERIFY(QFile::remove(home->offlineIndexFile()));
    QVERIFY(QDir().mkpath(home->offlineIndexFile()));
    log.reset(new LauncherLog);

    QVERIFY(!OfflineFile::saveOfflineFile(testLauncher(), UrlA, QStringLiteral("a")));
    // The three lines follow the failure through the save: the entry is made, the index write
    // fails, and without a listed number no file name is given. The first line therefore does not
    // mean that the entry lasts.
    QCOMPARE(log->newLines(),
        (QStringList {
            QStringLiteral(
                "OfflineFile::createOfflineFileInfo: OfflineFileInfo is created: serial_no=1"),
            QStringLiteral("OfflineFile::createOfflineFileInfo: Failed to update OfflineFileInfo: "
                           "Failed to open new file: %1")
                .arg(home->offlineIndexFile()),
            QStringLiteral(
                "OfflineFile::getOfflineFileName: Failed to retrieve offline file name.") }));
    QVERIFY(!QFile::exists(copyPath(1)));

    // The entry is not kept: no copy is written under a number that the file does not list.
    QCOMPARE(OfflineFile::getOfflineFileInfo(testLauncher(), UrlA).getSerialNo(), 0);
    QVERIFY(!OfflineFile::saveOfflineFile(testLauncher(), UrlA, QStringLiteral("b")));
    QVERIFY(!QFile::exists(copyPath(1)));
    QCOMPARE(OfflineFile::restoreOfflineFile(testLauncher(), UrlA), QString());

    // Once the index can be written, the next address takes that number.
    QVERIFY(QDir(home->offlineIndexFile()).removeRecursively());
    QVERIFY(OfflineFile::saveOfflineFile(testLauncher(), UrlB, QStringLiteral("c")));
    // Number 1 was never stored for the first address, so it is free again. The list holds no
    // trace of the failed saves.
    QCOMPARE(indexSerialNumbers(), (QList<int> { 0, 1 }));
    QCOMPARE(TestFiles::read(copyPath(1)), QByteArray("c"));
}

void TestOfflineFile::keepsNumbersApartBesideHeldLock()
{
    QVERIFY(startUp());
    {
        // Another run saves the index meanwhile; this run, in its main window, waits briefly.
        QLockFile held(home->offlineIndexFile() + QStringLiteral(".lock"));
        // A wait of 0 makes the attempt return at once. The lock is released at the end of the
        // block, before the other manager uses the index.
        QVERIFY(held.tryLock(0));
        // While the lock is held the save must give up and return false, and the address must not
        // keep a number that was never written.
        QVERIFY(!WindowLoop::call([&] {
            return OfflineFile::saveOfflineFile(testLauncher(), UrlA, QStringLiteral("a"));
        }));
    }
    // That run numbered an address of its own on what the file lists, and stored its copy.
    OfflineFileManager other(home->offlineIndexFile(), nullptr);
    QVERIFY(other.loadFile());
    {
        // The Edit object spans both the numbering and the write. The entry passed in has number
        // 0, and the returned one carries the number given, here 1.
        const OfflineFileManager::Edit edit(other);
        QCOMPARE(other.appendOfflineFileInfo(OfflineFileInfo(0, UrlB)).getSerialNo(), 1);
        QVERIFY(other.updateFile());
    }
    QVERIFY(TestFiles::write(copyPath(1), "b"));

    // Had the failed save left number 1 with the first address, this would return "b", the
    // contents of the other address.
    QCOMPARE(OfflineFile::restoreOfflineFile(testLauncher(), UrlA), QString());
    // The save now finds 1 taken on disk and uses 2, so both copies survive. Sorting the older
    // entries and adding the new one gives the stored order 1, 0, 2.
    QVERIFY(OfflineFile::saveOfflineFile(testLauncher(), UrlA, QStringLiteral("a")));
    QCOMPARE(TestFiles::read(copyPath(1)), QByteArray("b"));
    QCOMPARE(OfflineFile::getOfflineFileInfo(testLauncher(), UrlA).getSerialNo(), 2);
    QCOMPARE(OfflineFile::restoreOfflineFile(testLauncher(), UrlA), QStringLiteral("a"));
    QCOMPARE(indexSerialNumbers(), (QList<int> { 1, 0, 2 }));
}

void TestOfflineFile::failedCopyWriteFailsSave()
{
    QVERIFY(startUp());
    QVERIFY(OfflineFile::saveOfflineFile(testLauncher(), UrlA, QStringLiteral("a")));
    QVERIFY(QFile::remove(copyPath(1)));
    // A folder in the copy's place makes the write fail while the index stays good. The address
    // already has its number, so the only log line is about the contents.
    QVERIFY(QDir().mkpath(copyPath(1)));
    log.reset(new LauncherLog);
    QVERIFY(!OfflineFile::saveOfflineFile(testLauncher(), UrlA, QStringLiteral("b")));
    QCOMPARE(log->newLines(),
        QStringList { QStringLiteral("OfflineFile::saveOfflineFile: Failed to save contents: "
                                     "URL[%1] file[%2]")
                          .arg(UrlA, copyPath(1)) });
}

// The dangling link matters on its own: writing through it would create the target, a file outside
// the launcher's folder.
void TestOfflineFile::ignoresLinkedCopy_data()
{
    QTest::addColumn<bool>("targetExists");
    QTest::newRow("link to a file") << true;
    QTest::newRow("dangling link") << false;
}

void TestOfflineFile::ignoresLinkedCopy()
{
    QFETCH(bool, targetExists);
    QVERIFY(startUp());
    QVERIFY(OfflineFile::saveOfflineFile(testLauncher(), UrlA, QStringLiteral("a")));
    const QString target = home->path() + QStringLiteral("/elsewhere.txt");
    if (targetExists)
        QVERIFY(TestFiles::write(target, "outside"));
    QVERIFY(QFile::remove(copyPath(1)));
    QVERIFY(QFile::link(target, copyPath(1)));
    log.reset(new LauncherLog);

    QVERIFY(
        !OfflineFile::saveOfflineFile(testLauncher(), UrlA, QStringLiteral("through the link")));
    QCOMPARE(OfflineFile::restoreOfflineFile(testLauncher(), UrlA), QString());
    const QString ignored
        = QStringLiteral("OfflineFile::getOfflineFileName: Ignored a link: %1").arg(copyPath(1));
    // Saving and restoring each ask for the file name, and each is refused there, hence the same
    // line twice.
    QCOMPARE(log->newLines(), (QStringList { ignored, ignored }));
    // The target must be as before: still absent, or present with its old contents. The link
    // itself is also left in place, neither followed nor replaced.
    QCOMPARE(QFile::exists(target), targetExists);
    if (targetExists)
        QCOMPARE(TestFiles::read(target), QByteArray("outside"));
    QVERIFY(QFileInfo(copyPath(1)).isSymLink());
}

// The text "3" is not a valid number, so the address is listed but reads as number 0. Saving has
// to give it a real number, which is 1, as the highest number read is 0.
void TestOfflineFile::givesCopyToUrlListedWithoutNumber()
{
    QVERIFY(writeIndex(QJsonArray { entry(0, QString()), entry(QStringLiteral("3"), UrlA) }));
    QVERIFY(startUp());
    QVERIFY(OfflineFile::saveOfflineFile(testLauncher(), UrlA, QStringLiteral("a")));
    QCOMPARE(OfflineFile::restoreOfflineFile(testLauncher(), UrlA), QStringLiteral("a"));
    // The address has its number now: later saves replace that copy and add no entries.
    QVERIFY(OfflineFile::saveOfflineFile(testLauncher(), UrlA, QStringLiteral("b")));
    QCOMPARE(OfflineFile::restoreOfflineFile(testLauncher(), UrlA), QStringLiteral("b"));
    // The two entries from the file and the one with the new number. A count that grew with the
    // second save would mean that the lookup stops at the entry without a number.
    QCOMPARE(manager()->getEntries().size(), 3);
    QCOMPARE(QDir(folder()).entryList({ QStringLiteral("*.html") }),
        QStringList { QStringLiteral("00000001.html") });
}

// The next number would be INT_MAX + 1, which an int cannot hold. The save fails instead of
// wrapping round or reusing a number, and it leaves the entries, the index and the folder as they
// were.
void TestOfflineFile::stopsNumberingAtLargestSerialNumber()
{
    QVERIFY(writeIndex(QJsonArray { entry(INT_MAX, UrlA) }));
    QVERIFY(startUp());
    QVERIFY(!OfflineFile::saveOfflineFile(testLauncher(), UrlB, QStringLiteral("b")));
    QCOMPARE(OfflineFile::getOfflineFileInfo(testLauncher(), UrlB).getSerialNo(), 0);
    QCOMPARE(
        describe(manager()->getEntries()), QStringList { QStringLiteral("2147483647 ") + UrlA });
    QCOMPARE(indexSerialNumbers(), QList<int> { INT_MAX });
    QCOMPARE(QDir(folder()).entryList({ QStringLiteral("*.html") }), QStringList());
}

void TestOfflineFile::numbersAfterWhatOtherRunsStored()
{
    QVERIFY(startUp());
    // Two other runs loaded the index before this one stored its first copy.
    OfflineFileManager numbering(home->offlineIndexFile(), nullptr);
    OfflineFileManager late(home->offlineIndexFile(), nullptr);
    QVERIFY(numbering.loadFile());
    QVERIFY(late.loadFile());
    // The index on disk now lists 0 and 1, while both other managers still hold only 0 in memory.
    QVERIFY(OfflineFile::saveOfflineFile(testLauncher(), UrlA, QStringLiteral("a")));

    {
        const OfflineFileManager::Edit edit(numbering);
        // Inside an Edit the number rests on the stored index, so the result is 2, although this
        // manager had loaded a list that ended at 0.
        QCOMPARE(numbering.appendOfflineFileInfo(OfflineFileInfo(0, UrlB)).getSerialNo(), 2);
        QVERIFY(numbering.updateFile());
    }
    // Numbered on what it held, then written on what it found.
    QCOMPARE(late.appendOfflineFileInfo(OfflineFileInfo(0, UrlC)).getSerialNo(), 1);
    QVERIFY(late.updateFile());
    QCOMPARE(indexSerialNumbers(), (QList<int> { 2, 1, 0, 3 }));
    QCOMPARE(OfflineFile::getOfflineFileInfo(testLauncher(), UrlA).getSerialNo(), 1);

    // This run takes in both before it numbers an address, and keeps the number another run
    // gave an address it stores too.
    QVERIFY(OfflineFile::saveOfflineFile(testLauncher(), UrlB, QStringLiteral("b")));
    QVERIFY(OfflineFile::saveOfflineFile(
        testLauncher(), UrlC + QStringLiteral("&x"), QStringLiteral("c")));
    // The new address gets 4, one above the highest number stored by any run. The older entries
    // come first, sorted from 3 down to 0.
    QCOMPARE(describe(manager()->getEntries()),
        (QStringList { QStringLiteral("3 ") + UrlC, QStringLiteral("2 ") + UrlB,
            QStringLiteral("1 ") + UrlA, QStringLiteral("0 "),
            QStringLiteral("4 ") + UrlC + QStringLiteral("&x") }));
    QCOMPARE(TestFiles::read(copyPath(1)), QByteArray("a"));
    QCOMPARE(TestFiles::read(copyPath(2)), QByteArray("b"));
    QCOMPARE(TestFiles::read(copyPath(4)), QByteArray("c"));
}

// The test class is defined in this source file, so the code that moc generates for it has to be
// included here, below the class.
ZARMOT_LAUNCHER_TEST_MAIN(TestOfflineFile)

#include "tst_offlinefile.moc"
