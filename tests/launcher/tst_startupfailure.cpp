/*
 * Prepares a home folder in which start-up must fail at the chosen stage, runs initialize once in
 * initTestCase and keeps its result and log lines. The three test functions only read what that
 * single run left behind: the result, the log, the files and the server's request count. Which
 * files and log lines they expect follows from the position of the failure in the Failure enum, so
 * its order matters as much as its names.
 */
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTranslator>

#include "launcher/ProcessLauncher.h"
#include "tests/support/LauncherTestMain.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/RegistryFixture.h"
#include "tests/support/TestFiles.h"
#include "tests/support/UpdateDocumentMaker.h"

// A start-up that fails at one stage, ZARMOT_FAILURE (built once per failure): the stages before
// it keep what they wrote, the log names the reason last and the exit code stays 1. The update
// document fails the start only when the server's and the stored copy, which an older release
// stored unchecked, are both refused.
class TestStartUpFailure : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void failsStartUp();
    void logsReasonLast();
    void keepsWhatEarlierStagesWrote();

private:
    LocalHttpServer server;
    QTranslator translator;
    // Starts as true so that failsStartUp cannot pass on the initial value.
    bool started = true;
    QStringList startUpLines;
};

namespace {
// In the order of the stages.
enum Failure { StateFile, Catalogue, NoLauncherInstalled, OfflineIndex, BodyNotJson, NoFormatKey };
// Comparisons such as Failing >= BodyNotJson rely on the numbering from StateFile, 0, to
// NoFormatKey, 5; a new stage has to be inserted at its place in the sequence.
const Failure Failing = static_cast<Failure>(ZARMOT_FAILURE);
const QString UpdatePath = UpdateDocumentMaker::path();

// The server and the stored copy both give these bytes, so both are refused for the same reason.
// The NoFormatKey body parses as JSON; the other does not.
QByteArray body()
{
    return Failing == NoFormatKey ? QByteArray("{\"2.0.0\": {\"app_versions\": {}}}")
                                  : QByteArray("<html><body>Service unavailable</body></html>");
}

// The number in the name matches serial_no 1 in the index that storeCopy writes.
QString copyPath()
{
    return testHome().launcherFolder() + QStringLiteral("/00000001.html");
}

// The index ties the URL to the copy, so url must equal the address start-up requests, query
// included.
bool storeCopy(const QString& url)
{
    const QJsonArray entries { QJsonObject {
        { QStringLiteral("serial_no"), 1 }, { QStringLiteral("url"), url } } };
    return TestFiles::write(testHome().offlineIndexFile(),
               QJsonDocument(QJsonObject { { QStringLiteral("offlinefiles"), entries } }).toJson())
        && TestFiles::write(copyPath(), body());
}

// A folder in a file's place cannot be read as the file nor replaced by it, by root neither.
bool blockFile()
{
    // mkpath also creates missing parent folders. The remaining failures need no blocked file:
    // they come from the registry or the document.
    switch (Failing) {
    case StateFile:
        return QDir().mkpath(testHome().stateFile());
    case Catalogue:
        return QDir().mkpath(testHome().catalogueFile());
    case OfflineIndex:
        return QDir().mkpath(testHome().offlineIndexFile());
    default:
        return true;
    }
}
} // namespace

void TestStartUpFailure::initTestCase()
{
    RegistryFixture fixture(testHome());
    // Added in every case, so that NoLauncherInstalled lacks just the launcher's entry, not all
    // entries.
    QVERIFY(fixture.add(RegistryFixture::editor(QStringLiteral("0.6.01"))));
    if (Failing != NoLauncherInstalled)
        QVERIFY(fixture.add(RegistryFixture::launcher(QStringLiteral("0.3.7"))));
    QVERIFY(blockFile());
    QVERIFY(server.start());
    UpdateDocumentMaker::serve(server, body(), "text/html");
    // Runs after server.start() because the URL names the running server. For OfflineIndex it must
    // be skipped, as a folder already occupies the index path.
    if (Failing >= BodyNotJson)
        QVERIFY(storeCopy(server.url(UpdatePath + QStringLiteral("?t=pe1"))));

    // Created right before initialize, so that newLines returns what this start-up logged.
    const LauncherLog log;
    started = testLauncher()->initialize(&translator);
    startUpLines = log.newLines();
}

void TestStartUpFailure::failsStartUp()
{
    QVERIFY(!started);
    QCOMPARE(testLauncher()->getExitCode(), 1);
}

void TestStartUpFailure::logsReasonLast()
{
    // last() below must not be called on an empty list.
    QVERIFY(!startUpLines.isEmpty());
    switch (Failing) {
    case StateFile:
        // Only the beginning is fixed; the rest of the line may vary.
        QVERIFY2(startUpLines.last().startsWith(QStringLiteral(
                     "ProcessLauncher::initialize: Failed to create ApplInfo file: ")),
            qPrintable(startUpLines.last()));
        return;
    case Catalogue:
        QVERIFY2(startUpLines.last().startsWith(
                     QStringLiteral("ProcessLauncher::initialize: Failed to read registry: ")),
            qPrintable(startUpLines.last()));
        return;
    case NoLauncherInstalled:
        QCOMPARE(startUpLines.last(),
            QStringLiteral("EditorLaunch::getLauncherVersion: No version info in registry."));
        return;
    case OfflineIndex:
        QCOMPARE(startUpLines.last(),
            QStringLiteral("ProcessLauncher::initialize: Failed to create OfflineFileInfo: Failed "
                           "to open new file: %1")
                .arg(testHome().offlineIndexFile()));
        return;
    default:
        break;
    }
    const QString url = server.url(UpdatePath + QStringLiteral("?t=pe1"));
    // A refusal of a document that parses sets no text of its own.
    const QString reason = Failing == BodyNotJson
        ? QStringLiteral("Failed to parse JSON document: code[5] message[illegal value]")
        : QString();
    const QString prefix = QStringLiteral("ProcessLauncher::prepareApplUpdater: ");
    // With 12 lines, mid(7) yields the last five. The reason appears twice, once for the server's
    // document and once for the copy; for NoFormatKey it is empty, which leaves the bare prefix
    // with its trailing space.
    QCOMPARE(startUpLines.mid(startUpLines.size() - 5),
        (QStringList { prefix
                + QStringLiteral("ApplUpdateInfo is completely loaded from server: [%1]").arg(url),
            prefix + reason,
            prefix + QStringLiteral("Refused ApplUpdateInfo from server: [%1]").arg(url),
            QStringLiteral("OfflineFile::restoreOfflineFile: Contents is read from offline file: "
                           "URL[%1] file[%2]")
                .arg(url, copyPath()),
            prefix + reason }));
}

void TestStartUpFailure::keepsWhatEarlierStagesWrote()
{
    ProcessLauncher* launcher = testLauncher();
    const bool fetched = Failing >= BodyNotJson;
    // isFile is false for a folder too, so a blocked path counts as not written.
    QCOMPARE(QFileInfo(testHome().stateFile()).isFile(), Failing != StateFile);
    // NoLauncherInstalled, 2, comes after Catalogue, 1, so the catalogue must exist by then; for
    // StateFile, 0, that stage is never reached.
    QCOMPARE(QFileInfo(testHome().catalogueFile()).isFile(), Failing > Catalogue);
    QCOMPARE(QFileInfo(testHome().offlineIndexFile()).isFile(), fetched);
    // The updater is there even though its document was refused.
    QCOMPARE(launcher->getApplUpdater() != nullptr, fetched);
    // Exactly one request: a refused document is not fetched again, and earlier failures never
    // reach the server.
    QCOMPARE(server.requestCount(UpdatePath), fetched ? 1 : 0);
    // A refused document never replaces the copy, whatever that holds.
    if (fetched)
        QCOMPARE(TestFiles::read(copyPath()), body());
}

ZARMOT_LAUNCHER_TEST_MAIN_WITH_ARGUMENTS(TestStartUpFailure, [] { return QStringList(); })

#include "tst_startupfailure.moc"
