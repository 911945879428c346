#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <algorithm>
#include <memory>

#include "core/Registry.h"
#include "launcher/ApplUpdater.h"
#include "launcher/ProcessLauncher.h"
#include "platform/FileSystemSpace.h"
#include "platform/Sha256.h"
#include "tests/support/CompressedBody.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/LauncherTestMain.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/ProcessMemory.h"
#include "tests/support/RegistryFixture.h"
#include "tests/support/SigningKeys.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/StandInProgram.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestHome.h"

// Qt Test runs the private slots as tests in the order of their declaration. A slot whose name
// ends in _data fills the table for the slot of the same name, which then runs once per row.
// initTestCase() runs once before them, init() and cleanup() around each row, so rows share
// nothing but the server object, the keys and the process itself.
class TestDownloads : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void downloadsInstallerAndSignature_data();
    void downloadsInstallerAndSignature();
    void reportsProgressInOrderBeforeCompletion();
    void failedTransferLeavesNoFile_data();
    void failedTransferLeavesNoFile();
    void cancelDuringTransferLeavesNoFile_data();
    void cancelDuringTransferLeavesNoFile();
    void cancelWhileWritingWritesNothing_data();
    void cancelWhileWritingWritesNothing();
    void stalledTransferFails_data();
    void stalledTransferFails();
    void slowTransferIsNoStall();
    void cancelWithNothingRunning();
    void replacesExistingFile_data();
    void replacesExistingFile();
    void unwritableDownloadFails_data();
    void unwritableDownloadFails();
    void failedMoveLeavesFormerFiles_data();
    void failedMoveLeavesFormerFiles();
    void refusesHostileFileNames_data();
    void refusesHostileFileNames();
    void newDownloadGivesUpRunningOne();
    void destructionWaitsForReader();
    void installsCompressedInstaller_data();
    void installsCompressedInstaller();
    void refusesUndecodableBody_data();
    void refusesUndecodableBody();
    void compressedBombStaysInBoundedMemory();
    void keepsMarginFreeOnTheDisk_data();
    void keepsMarginFreeOnTheDisk();
    void logsInEnglishUnderJapanese_data();
    void logsInEnglishUnderJapanese();

    void refusesBadSignatureAtDownload_data();
    void refusesBadSignatureAtDownload();
    void refusesSignatureBeyondItsSize_data();
    void refusesSignatureBeyondItsSize();
    void startsOnlyVerifiedInstaller_data();
    void startsOnlyVerifiedInstaller();
    void refusesInstallerWithoutDownload();

    void missingProgramIsNotStarted();
    void waitsForProgramToEnd();
    void reportsFailedEnd_data();
    void reportsFailedEnd();
    void launcherInstallerIsNotWaitedFor();
    void uninstallerRemovesItsRegistryGroup();

private:
    // What download() saw of one transfer. With started false the engine refused the request at
    // once. With started true and finished false no end signal came within Patience, or a second
    // one followed the first; text and success then stay at their defaults or keep the values of
    // the first signal.
    struct Outcome
    {
        bool started = false;
        bool finished = false;
        QString text;
        bool success = false;
    };

    Outcome download(ApplUpdater& updater, const QString& path, const QString& fileName);
    // Serves the body at the path and its signature at the path plus ".sig". The signature covers
    // the last part of the path as the file name, so "/dl/setup.sh" is signed as "setup.sh" and
    // verifies only when startDownload() is given that same name.
    void publish(const QString& path, const QByteArray& body, const QString& key = Publisher);
    // "whole", "dropped" (the connection closes a third of the way into the body), "redirected"
    // (302, with a note for a body), "server error" (500) or "missing".
    void serveAs(const QString& path, const QByteArray& body, const QString& kind);
    QString downloads() const;
    QString downloaded(const QString& fileName) const;
    QStringList downloadedFiles() const;
    // Every file in the Downloads folder, hidden ones too, with its bytes.
    QMap<QString, QByteArray> downloadedContents() const;
    // What a user already has in the Downloads folder: a note, an older download of the
    // installer's name and its signature. A download that fails must leave them as they are.
    QMap<QString, QByteArray> layOutFormerFiles() const;
    QByteArray installer(const QString& marker) const;
    // Mounts a small disk on the Downloads folder, with a little more free than the engine
    // leaves; the reason when it cannot.
    QString mountSmallDisk();

    // The name of the one key that the engine is told to trust. It is a default argument above,
    // which is evaluated at each call and so after this constant has been set up.
    static const QString Publisher;
    SigningKeys keys;
    QScopedPointer<QTemporaryDir> work;
    LocalHttpServer server;
    // What the application object logged since the test function began.
    LauncherLog log;
    // Empty except in rows that call mountSmallDisk(). It sits on the Downloads folder, so
    // cleanup() releases it before it clears that folder.
    std::unique_ptr<SmallDisk> smallDisk;
};

ZARMOT_LAUNCHER_TEST_MAIN(TestDownloads)

using CompressedBody::Framing;
// Lets a test table hold a Framing in a column and QFETCH take it out again. The macro has to
// stand at global scope and before the first addColumn<Framing>().
Q_DECLARE_METATYPE(CompressedBody::Framing)

const QString TestDownloads::Publisher = QStringLiteral("publisher");

namespace {
// The permissions a finished download must have, 0644 in Unix terms: readable, but not to be run
// by anyone.
const QFileDevice::Permissions Plain = QFileDevice::ReadOwner | QFileDevice::WriteOwner
    | QFileDevice::ReadGroup | QFileDevice::ReadOther;
// 0744: the same with the owner's execute bit. openDownloadFile() is expected to add just this
// bit, and only once the signature has been verified again.
const QFileDevice::Permissions Executable = Plain | QFileDevice::ExeOwner;
const QString Setup = QStringLiteral("setup.sh");
const QString SetupPath = QStringLiteral("/dl/setup.sh");
const QString SignaturePath = QStringLiteral("/dl/setup.sh.sig");
// What the engine logs when there is nothing to cancel. Tests call cancelDownload() after a
// download has ended and look for this line, which shows that the engine has dropped its running
// state and does not merely look idle.
const QString NotRunning
    = QStringLiteral("ApplUpdater::cancelDownload: Downloading not yet started");
// In milliseconds, so one minute. It is the upper limit of the waits for something that should
// happen, and also a pause long enough to count as a stall where a server reply is to stop midway.
const int Patience = 60000;
// An int, so products with other ints are computed as int: 1200 * Mebibyte is 1258291200 and fits,
// 2048 * Mebibyte would not. Larger sizes need a qint64 operand first.
const int Mebibyte = 1024 * 1024;
// Beyond the margin that a download leaves free on the disk.
const qint64 RoomOnSmallDisk = 32 * Mebibyte;
// What a download may cost beyond the memory in use before it: the buffers of the transfer and
// of the writer.
constexpr qint64 MemoryBoundKiB = 64 * 1024;

// A body whose bytes differ from place to place, so that a shifted or mixed copy shows.
QByteArray patterned(int size)
{
    // Left uninitialised because the loop sets each byte; a size of 0 gives an empty body. i * 7
    // alone repeats every 256 bytes, and i / 4096 moves the pattern on by one per block: byte 0 is
    // 0, byte 1 is 7, byte 256 is 0 again, but byte 4096 is 1. The whole repeats after 1 MiB. The
    // product stays within int for sizes up to about 306 million; the largest used here is 48 MiB.
    QByteArray body(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        body[i] = char((i * 7 + i / 4096) & 0xff);
    return body;
}
} // namespace

void TestDownloads::initTestCase()
{
    // Both keys can sign, but only the publisher's goes into the environment below, so a signature
    // by "stranger" is well formed and still has to be refused.
    QVERIFY(keys.isValid());
    for (const QString& name : { Publisher, QStringLiteral("stranger") })
        QVERIFY(keys.add(name));
    // The variable holds for the whole process, so it is set here, before the first test builds an
    // updater. encodeName() gives the path in the bytes that the file system uses.
    qputenv("ZARMOT_TRUSTED_KEYS", QFile::encodeName(keys.publicKey(Publisher)));
    QVERIFY(server.start());
}

void TestDownloads::init()
{
    work.reset(new QTemporaryDir);
    QVERIFY(work->isValid());
    // Routes and counts go together: several tests expect a request count of 0 for the signature
    // or an empty last request line, which requests of an earlier row would spoil.
    server.clearRoutes();
    server.clearRequests();
    log = LauncherLog();
}

void TestDownloads::cleanup()
{
    // The mounted disk goes first, since the folder below is its mount point and could not be
    // removed under it.
    smallDisk.reset();
    // One row puts a regular file where the folder belongs, and this removes it. On a folder the
    // call fails without effect and the next line does the work; on neither do both do nothing.
    // Tests may therefore rely on finding no Downloads folder when they begin.
    QFile::remove(downloads());
    QDir(downloads()).removeRecursively();
}

// Starts a download and runs the event loop until the engine signals its end, then listens 200 ms
// longer for an end too many. That extra wait is part of each call, and it also lets late progress
// reports reach the tests that count them.
TestDownloads::Outcome TestDownloads::download(
    ApplUpdater& updater, const QString& path, const QString& fileName)
{
    Outcome outcome;
    // Made before the start so that no signal is missed. wait() looks only for signals that arrive
    // while it runs, so an end signalled from inside startDownload() would count as not finished:
    // the engine is expected to report through the event loop.
    QSignalSpy finished(&updater, &ApplUpdater::signalDownloadFinished);
    outcome.started = updater.startDownload(server.url(path), fileName);
    if (!outcome.started || !finished.wait(Patience))
        return outcome;
    outcome.finished = true;
    // The signal carries the text for the user first and the success flag second.
    outcome.text = finished.first().at(0).toString();
    outcome.success = finished.first().at(1).toBool();
    // Only one end per download.
    if (finished.wait(200))
        outcome.finished = false;
    return outcome;
}

void TestDownloads::publish(const QString& path, const QByteArray& body, const QString& key)
{
    // The installer and its signature are separate routes, so a test can count the requests for
    // each and see whether the engine went on to the signature.
    server.serve(path, 200, body, "application/octet-stream");
    server.serve(path + QStringLiteral(".sig"), 200,
        keys.signInstaller(key, QFileInfo(path).fileName(), body), "application/octet-stream");
}

void TestDownloads::serveAs(const QString& path, const QByteArray& body, const QString& kind)
{
    // "missing" has no branch: no route is set and the server answers 404. A misspelt kind would
    // do the same. For "dropped", a third of a 3 MiB body is 1 MiB, and a third of a 64-byte
    // signature is 21 bytes.
    if (kind == QStringLiteral("whole"))
        server.serve(path, 200, body);
    else if (kind == QStringLiteral("dropped"))
        server.serveDropped(path, body, body.size() / 3);
    else if (kind == QStringLiteral("redirected"))
        server.serve(path, 302, "Moved to the mirror");
    else if (kind == QStringLiteral("server error"))
        server.serve(path, 500, "Something broke");
}

QString TestDownloads::downloads() const
{
    // The engine saves into this folder of the current home, and cleanup() deletes it with all it
    // holds, so the tests must run with a home of their own.
    return QDir::homePath() + QStringLiteral("/Downloads");
}

QString TestDownloads::downloaded(const QString& fileName) const
{
    return downloads() + QLatin1Char('/') + fileName;
}

QStringList TestDownloads::downloadedFiles() const
{
    // Hidden entries are included so that a temporary file left behind by the engine shows up. The
    // list comes sorted by name, which lets a test compare it with "setup.sh", "setup.sh.sig" in
    // that order. A missing folder gives an empty list.
    return QDir(downloads()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

QMap<QString, QByteArray> TestDownloads::downloadedContents() const
{
    // A map compares names and bytes in one step, so a single QCOMPARE notices an added, removed,
    // renamed or altered file. Only the top level is listed; what lies inside a subfolder has to
    // be checked separately.
    QMap<QString, QByteArray> contents;
    for (const QString& name : downloadedFiles())
        contents.insert(name, TestFiles::read(downloaded(name)));
    return contents;
}

QMap<QString, QByteArray> TestDownloads::layOutFormerFiles() const
{
    // The installer and signature names are those that the download itself will want, so a failed
    // one that had already touched its targets would show. The 64 bytes have the length of a real
    // signature but sign nothing.
    const QMap<QString, QByteArray> former {
        { QStringLiteral("notes.txt"), "the user's own notes\n" },
        { Setup, "echo an older installer\n" },
        { Setup + QStringLiteral(".sig"), QByteArray(64, 's') },
    };
    for (auto it = former.cbegin(); it != former.cend(); ++it)
        TestFiles::write(downloaded(it.key()), it.value());
    return former;
}

QString TestDownloads::mountSmallDisk()
{
    // Room for the margin plus 32 MiB, so a download of up to about 32 MiB fits and a larger one
    // must be refused. An empty result means mounted; otherwise the caller skips its test with the
    // reason. Call this before laying out files, because a mount hides what the folder held until
    // then.
    smallDisk
        = std::make_unique<SmallDisk>(downloads(), ApplUpdater::FreeSpaceMargin + RoomOnSmallDisk);
    return smallDisk->isMounted() ? QString() : smallDisk->whyNotMounted();
}

// A stand-in installer that leaves a marker file when it runs.
QByteArray TestDownloads::installer(const QString& marker) const
{
    // Running the script writes "installed" and a line feed into the marker, so the tests can tell
    // by the marker's presence and bytes whether the installer ran.
    return StandInProgram::script("echo installed > " + StandInProgram::quoted(marker));
}

void TestDownloads::downloadsInstallerAndSignature_data()
{
    // The address is what the engine is asked for, escaped and perhaps with a query; servedPath is
    // the decoded path under which the server finds the body. signatureRequest is the request line
    // that the engine must derive from the address.
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("servedPath");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("size");
    QTest::addColumn<QByteArray>("signatureRequest");
    QTest::newRow("small") << SetupPath << SetupPath << Setup << 1000
                           << QByteArray("GET /dl/setup.sh.sig HTTP/1.1");
    // An installer of no bytes is still a full download: it gets a file, a signature check and a
    // success message.
    QTest::newRow("empty") << SetupPath << SetupPath << Setup << 0
                           << QByteArray("GET /dl/setup.sh.sig HTTP/1.1");
    // ".sig" belongs to the path and not to the end of the address:
    // "/dl/setup.sh?channel=beta&v=2" must become "/dl/setup.sh.sig?channel=beta&v=2".
    QTest::newRow("query") << QStringLiteral("/dl/setup.sh?channel=beta&v=2") << SetupPath << Setup
                           << 5000 << QByteArray("GET /dl/setup.sh.sig?channel=beta&v=2 HTTP/1.1");
    QTest::newRow("spaces") << QStringLiteral("/dl/Zarmot%20Setup%201.2.sh")
                            << QStringLiteral("/dl/Zarmot Setup 1.2.sh")
                            << QStringLiteral("Zarmot Setup 1.2.sh") << 5000
                            << QByteArray("GET /dl/Zarmot%20Setup%201.2.sh.sig HTTP/1.1");
    // The 17 bytes beyond 6 MiB make the last piece a short one, so a writer that handled only
    // full pieces would lose the tail.
    QTest::newRow("several megabytes") << SetupPath << SetupPath << Setup << 6 * 1024 * 1024 + 17
                                       << QByteArray("GET /dl/setup.sh.sig HTTP/1.1");
}

void TestDownloads::downloadsInstallerAndSignature()
{
    QFETCH(QString, address);
    QFETCH(QString, servedPath);
    QFETCH(QString, fileName);
    QFETCH(int, size);
    QFETCH(QByteArray, signatureRequest);
    const QByteArray body = patterned(size);
    // The signature is made for the name under which the file is saved, which for the row with
    // spaces is the decoded one.
    const QByteArray signature = keys.signInstaller(Publisher, fileName, body);
    server.serve(servedPath, 200, body);
    server.serve(servedPath + QStringLiteral(".sig"), 200, signature);
    // The engine has to create the folder itself.
    QVERIFY(!QFileInfo::exists(downloads()));
    ApplUpdater updater(testLauncher());

    const Outcome outcome = download(updater, address, fileName);
    QVERIFY(outcome.finished);
    const QString path = downloaded(fileName);
    const QString success = QStringLiteral("Download success: %1").arg(path);
    QCOMPARE(outcome.text, success);
    QVERIFY(outcome.success);
    QCOMPARE(updater.message, success);
    QCOMPARE(TestFiles::read(path), body);
    QCOMPARE(TestFiles::read(path + QStringLiteral(".sig")), signature);
    // Verified or not, a download is stored without an execute bit; making it runnable is left to
    // openDownloadFile().
    QCOMPARE(TestFiles::permissionBits(path), Plain);
    // Nothing but the two files may remain, so temporary names used during the transfer must be
    // gone.
    QCOMPARE(downloadedFiles(), QStringList({ fileName, fileName + QStringLiteral(".sig") }));
    QCOMPARE(server.requestCount(servedPath), 1);
    // The signature is the last thing asked for, which shows that it is fetched after the
    // installer, with the expected escaping and query.
    QCOMPARE(server.lastRequestLine(), signatureRequest);
    QVERIFY(log.newText().contains(QStringLiteral("ApplUpdater::readReplyFinished: ") + success));
    // The download has ended: nothing is left to cancel.
    updater.cancelDownload();
    QVERIFY(log.newText().contains(NotRunning));
}

void TestDownloads::reportsProgressInOrderBeforeCompletion()
{
    // 4 MiB and 5 bytes in pieces of 64 KiB make 65 pieces; with 10 ms between them the transfer
    // takes at least 640 ms, enough for about six reports at 100 ms apart. The odd 5 bytes check
    // that the last report is exact.
    const int size = 4 * 1024 * 1024 + 5;
    const QByteArray body = patterned(size);
    // Slow enough for several of the network layer's reports, which come at most every 100 ms.
    server.serveSlowly(SetupPath, body, 64 * 1024, 10);
    server.serve(SignaturePath, 200, keys.signInstaller(Publisher, Setup, body));
    ApplUpdater updater(testLauncher());
    QList<QPair<qint64, qint64>> reports;
    // Records how many reports had come when the end was signalled. download() listens on for 200
    // ms, so a report after the end would make the list longer than this number. The start value
    // of -1 cannot equal a list size.
    int reportsBeforeEnd = -1;
    connect(&updater, &ApplUpdater::signalUpdateProgress, [&](qlonglong read, qlonglong total) {
        reports.append({ read, total });
    });
    connect(&updater, &ApplUpdater::signalDownloadFinished,
        [&](const QString&, bool) { reportsBeforeEnd = reports.size(); });

    const Outcome outcome = download(updater, SetupPath, Setup);
    QVERIFY(outcome.finished);
    QVERIFY(outcome.success);
    QCOMPARE(reportsBeforeEnd, reports.size());
    // The body is written as it comes: the transfer's reports count up to the whole once, and
    // the final sizes come once more when the file is written.
    QVERIFY2(reports.size() > 3, "the slow transfer reports as it goes");
    for (int i = 0; i < reports.size(); ++i) {
        // The total is the announced length from the first report on, and the count read may pause
        // but not go back.
        QCOMPARE(reports.at(i).second, qint64(size));
        if (i > 0)
            QVERIFY(reports.at(i).first >= reports.at(i - 1).first);
    }
    // The last two reports both show the full size: one from the end of the transfer, one from the
    // end of the writing.
    QCOMPARE(reports.at(reports.size() - 2).first, qint64(size));
    QCOMPARE(reports.last().first, qint64(size));
    QCOMPARE(TestFiles::read(downloaded(Setup)), body);
}

void TestDownloads::failedTransferLeavesNoFile_data()
{
    // Just one of the two replies is bad in each row, and failedPath must name that one, because
    // the test builds the expected prefix and address from it.
    QTest::addColumn<QString>("installerKind");
    QTest::addColumn<QString>("signatureKind");
    QTest::addColumn<QString>("failedPath");
    QTest::newRow("installer not found") << "missing"
                                         << "whole" << SetupPath;
    QTest::newRow("installer dropped mid-body") << "dropped"
                                                << "whole" << SetupPath;
    QTest::newRow("signature not found") << "whole"
                                         << "missing" << SignaturePath;
    QTest::newRow("signature dropped") << "whole"
                                       << "dropped" << SignaturePath;
    QTest::newRow("installer redirected") << "redirected"
                                          << "whole" << SetupPath;
    QTest::newRow("signature redirected") << "whole"
                                          << "redirected" << SignaturePath;
    QTest::newRow("installer server error") << "server error"
                                            << "whole" << SetupPath;
    QTest::newRow("signature server error") << "whole"
                                            << "server error" << SignaturePath;
}

void TestDownloads::failedTransferLeavesNoFile()
{
    QFETCH(QString, installerKind);
    QFETCH(QString, signatureKind);
    QFETCH(QString, failedPath);
    const QMap<QString, QByteArray> former = layOutFormerFiles();
    // Large enough that a dropped transfer has delivered 1 MiB before it breaks, so part of the
    // body may already be on disk and has to be cleared away.
    const QByteArray body = patterned(3 * 1024 * 1024);
    serveAs(SetupPath, body, installerKind);
    serveAs(SignaturePath, keys.signInstaller(Publisher, Setup, body), signatureKind);
    ApplUpdater updater(testLauncher());
    const bool ofSignature = failedPath == SignaturePath;
    // The user is told which of the two files failed: a broken signature transfer names the
    // installer it belongs to, a broken installer transfer has the general text.
    const QString prefix = ofSignature
        ? QStringLiteral("The signature of %1 could not be downloaded: ").arg(Setup)
        : QStringLiteral("HTTP access failed: ");
    // Qt ends some dropped transfers without an error, short of the announced length; a few
    // tries meet that case too.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // The same updater serves all three attempts, so a failed download must also leave the
        // engine ready for the next one.
        const Outcome outcome = download(updater, SetupPath, Setup);
        QVERIFY(outcome.finished);
        QVERIFY2(!outcome.success, qPrintable(outcome.text));
        QVERIFY2(outcome.text.startsWith(prefix), qPrintable(outcome.text));
        // Only one entry differs from "whole", so the checks below apply to the failed file.
        // Dropped transfers match none of them: their wording can vary, so the prefix is all that
        // is checked for them.
        const QStringList kinds { installerKind, signatureKind };
        const QString transferring = prefix
            + QStringLiteral("Error transferring %1 - server replied: ")
                  .arg(server.url(failedPath));
        if (kinds.contains(QStringLiteral("missing")))
            QCOMPARE(outcome.text, transferring + QStringLiteral("Not Found"));
        // A redirect is not followed but counts as a failure; otherwise its note would be saved as
        // the installer. Its text carries the status number, unlike the two other kinds.
        if (kinds.contains(QStringLiteral("redirected")))
            QCOMPARE(outcome.text, transferring + QStringLiteral("302 Found"));
        if (kinds.contains(QStringLiteral("server error")))
            QCOMPARE(outcome.text, transferring + QStringLiteral("Internal Server Error"));
        QCOMPARE(updater.errorMessage, outcome.text);
        QCOMPARE(downloadedContents(), former);
        QVERIFY(
            log.newText().contains(QStringLiteral("ApplUpdater::replyFinished: ") + outcome.text));
        updater.cancelDownload();
        QVERIFY(log.newText().contains(NotRunning));
    }
}

void TestDownloads::cancelDuringTransferLeavesNoFile_data()
{
    QTest::addColumn<bool>("duringSignature");
    QTest::newRow("installer") << false;
    QTest::newRow("signature") << true;
}

void TestDownloads::cancelDuringTransferLeavesNoFile()
{
    QFETCH(bool, duringSignature);
    const QMap<QString, QByteArray> former = layOutFormerFiles();
    const QByteArray body = patterned(2 * 1024 * 1024);
    // Each branch holds the engine in a known phase. With the signature left unanswered, the
    // installer has arrived and nothing more can happen. Otherwise 2 MiB in pieces of 16 KiB with
    // 20 ms between them, 128 pieces, keep the body flowing for over two seconds.
    if (duringSignature) {
        server.serve(SetupPath, 200, body);
        server.serveNeverAnswered(SignaturePath);
    } else {
        // Long enough that the cancel comes while the body still flows.
        server.serveSlowly(SetupPath, body, 16 * 1024, 20);
        server.serve(SignaturePath, 200, keys.signInstaller(Publisher, Setup, body));
    }
    ApplUpdater updater(testLauncher());
    QSignalSpy finished(&updater, &ApplUpdater::signalDownloadFinished);
    QSignalSpy progress(&updater, &ApplUpdater::signalUpdateProgress);
    QVERIFY(updater.startDownload(server.url(SetupPath), Setup));
    // Waits for proof of the phase and not for a fixed time: a request for the signature seen by
    // the server, or a second progress report.
    if (duringSignature)
        QTRY_COMPARE_WITH_TIMEOUT(server.requestCount(SignaturePath), 1, Patience);
    else
        QTRY_VERIFY_WITH_TIMEOUT(progress.size() > 1, Patience);

    // The message must be in place as soon as the call returns. A cancel is not an end:
    // signalDownloadFinished stays silent, so a caller must not wait for it.
    updater.cancelDownload();
    const QString canceled = QStringLiteral("Download canceled: %1").arg(downloaded(Setup));
    QCOMPARE(updater.message, canceled);
    QVERIFY(log.newText().contains(QStringLiteral("ApplUpdater::cancelDownload: ") + canceled));
    QVERIFY(!finished.wait(500));
    QCOMPARE(downloadedContents(), former);
    // A cancel during the installer must not let the engine go on to the next request.
    if (!duringSignature)
        QCOMPARE(server.requestCount(SignaturePath), 0);
}

void TestDownloads::cancelWhileWritingWritesNothing_data()
{
    QTest::addColumn<bool>("fromFirstReport");
    QTest::newRow("queued after the transfer ended") << false;
    QTest::newRow("first progress report") << true;
}

void TestDownloads::cancelWhileWritingWritesNothing()
{
    QFETCH(bool, fromFirstReport);
    const QMap<QString, QByteArray> former = layOutFormerFiles();
    // Large, so that the body is still being written when the cancel comes.
    publish(SetupPath, patterned(48 * 1024 * 1024));
    ApplUpdater updater(testLauncher());
    QSignalSpy finished(&updater, &ApplUpdater::signalDownloadFinished);
    // Connected before the lambda below. Qt calls direct connections in the order they were made,
    // so the spy has already recorded the report that triggers the cancel. The other way round,
    // that report would be added after reportsBeforeCancel was taken and the final comparison
    // would fail.
    QSignalSpy progress(&updater, &ApplUpdater::signalUpdateProgress);
    int reportsBeforeCancel = -1;
    bool canceled = false;
    // Reports can keep calling this, and the flag is set before cancelDownload(), so the cancel
    // happens once even if the engine were to emit from inside it. The count is taken afterwards:
    // from then on no report may come.
    const auto cancel = [&] {
        if (canceled)
            return;
        canceled = true;
        updater.cancelDownload();
        reportsBeforeCancel = progress.size();
    };
    // Reports of 0 bytes are passed over, so the cancel comes when some of the body has really
    // been read.
    connect(&updater, &ApplUpdater::signalUpdateProgress, [&](qlonglong read, qlonglong) {
        if (fromFirstReport && read > 0)
            cancel();
    });
    QVERIFY(updater.startDownload(server.url(SetupPath), Setup));
    if (!fromFirstReport) {
        // Queued behind the engine's own handler, which has closed the writer's input by then.
        auto* manager = updater.findChild<QNetworkAccessManager*>();
        QVERIFY(manager);
        connect(manager, &QNetworkAccessManager::finished, this, cancel, Qt::QueuedConnection);
    }

    // For this row set the test must not pass by missing its moment: without a cancel the
    // comparison of counts below would mean nothing.
    QTRY_VERIFY_WITH_TIMEOUT(canceled, Patience);
    QCOMPARE(updater.message, QStringLiteral("Download canceled: %1").arg(downloaded(Setup)));
    QVERIFY(!finished.wait(500));
    // The reports still queued when the writer was stopped are not passed on.
    QCOMPARE(progress.size(), reportsBeforeCancel);
    QCOMPARE(downloadedContents(), former);
}

void TestDownloads::stalledTransferFails_data()
{
    // "never" gives no answer at all, "stops" sends part of the body and falls silent, "whole"
    // answers properly so that the stall can fall on the signature.
    QTest::addColumn<QString>("installerKind");
    QTest::addColumn<QString>("stalledPath");
    QTest::newRow("installer never answered") << "never" << SetupPath;
    QTest::newRow("installer stops mid-body") << "stops" << SetupPath;
    QTest::newRow("signature never answered") << "whole" << SignaturePath;
}

void TestDownloads::stalledTransferFails()
{
    QFETCH(QString, installerKind);
    QFETCH(QString, stalledPath);
    const QMap<QString, QByteArray> former = layOutFormerFiles();
    // 256 KiB, of which "stops" delivers the first 128 KiB. The stall must be noticed after data
    // has come as well as before the first byte.
    const QByteArray body = patterned(256 * 1024);
    if (installerKind == QStringLiteral("never"))
        server.serveNeverAnswered(SetupPath);
    else if (installerKind == QStringLiteral("stops"))
        // The first piece comes at once, the next long after the engine has given up.
        server.serveSlowly(SetupPath, body, 128 * 1024, Patience);
    else
        server.serve(SetupPath, 200, body);
    if (stalledPath == SignaturePath)
        server.serveNeverAnswered(SignaturePath);
    else
        server.serve(SignaturePath, 200, keys.signInstaller(Publisher, Setup, body));
    ApplUpdater updater(testLauncher());
    // Set before the download starts. 500 ms is what the message renders as "0.5 seconds".
    updater.setStallTimeout(500);

    const Outcome outcome = download(updater, SetupPath, Setup);
    QVERIFY(outcome.finished);
    QVERIFY(!outcome.success);
    // Unlike other signature failures, a stall has the general prefix for both files; the address
    // at the end tells which one it was.
    const QString stalled
        = QStringLiteral("HTTP access failed: no data received for 0.5 seconds from %1")
              .arg(server.url(stalledPath));
    QCOMPARE(outcome.text, stalled);
    QVERIFY(log.newText().contains(QStringLiteral("ApplUpdater::transferStalled: ") + stalled));
    QCOMPARE(downloadedContents(), former);
    updater.cancelDownload();
    QVERIFY(log.newText().contains(NotRunning));
}

void TestDownloads::slowTransferIsNoStall()
{
    // Bytes keep coming, each within a fortieth of the stall time, so that a test held up by a
    // busy machine still sees them in time, for longer than that time in all.
    const QByteArray body = patterned(60 * 1024);
    server.serveSlowly(SetupPath, body, 1024, 50);
    server.serve(SignaturePath, 200, keys.signInstaller(Publisher, Setup, body));
    ApplUpdater updater(testLauncher());
    updater.setStallTimeout(2000);
    const Outcome outcome = download(updater, SetupPath, Setup);
    QVERIFY2(outcome.success, qPrintable(outcome.text));
    QCOMPARE(TestFiles::read(downloaded(Setup)), body);
}

void TestDownloads::cancelWithNothingRunning()
{
    ApplUpdater updater(testLauncher());
    // With no download the call only logs: message stays empty, so no cancellation is shown to the
    // user.
    updater.cancelDownload();
    QVERIFY(log.newText().contains(NotRunning));
    QVERIFY(updater.message.isEmpty());
}

void TestDownloads::replacesExistingFile_data()
{
    // Held as an int, a type that the table knows already, and turned back into flags in the test.
    QTest::addColumn<int>("oldPermissions");
    QTest::newRow("plain") << int(Plain);
    QTest::newRow("executable") << int(Executable);
}

void TestDownloads::replacesExistingFile()
{
    QFETCH(int, oldPermissions);
    const QString path = downloaded(Setup);
    QVERIFY(QDir().mkpath(downloads()));
    StandInProgram::writeScript(path, "echo old installer", Executable);
    // The old file is written as executable and then given the row's permissions, so both rows
    // differ in nothing else.
    QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions(oldPermissions)));
    QFile oldSignature(path + QStringLiteral(".sig"));
    QVERIFY(oldSignature.open(QIODevice::WriteOnly));
    oldSignature.write(QByteArray(64, 's'));
    oldSignature.close();
    const QByteArray body = patterned(70000);
    publish(SetupPath, body);
    ApplUpdater updater(testLauncher());

    const Outcome outcome = download(updater, SetupPath, Setup);
    QVERIFY(outcome.finished);
    QVERIFY(outcome.success);
    QCOMPARE(TestFiles::read(path), body);
    // Signs again instead of keeping the served bytes, which works because the same key, name and
    // body give the same signature.
    QCOMPARE(
        TestFiles::read(path + QStringLiteral(".sig")), keys.signInstaller(Publisher, Setup, body));
    // The execute bit of the file that was replaced must not pass to the new one, which has not
    // been cleared to run.
    QCOMPARE(TestFiles::permissionBits(path), Plain);
}

void TestDownloads::unwritableDownloadFails_data()
{
    // writerText is the part of the message that comes from the writer; its %1 takes the full path
    // of the installer.
    QTest::addColumn<bool>("folderIsFile");
    QTest::addColumn<QString>("writerText");
    QTest::newRow("Downloads is a regular file") << true << "Failed to open new file: %1";
    QTest::newRow("file-size limit") << false << "Failed to write: %1";
}

void TestDownloads::unwritableDownloadFails()
{
    QFETCH(bool, folderIsFile);
    QFETCH(QString, writerText);
    const QString path = downloaded(Setup);
    QByteArray old;
    if (folderIsFile) {
        QFile file(downloads());
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else {
        // An older download of the same name stays whole when the new one cannot be written.
        QVERIFY(QDir().mkpath(downloads()));
        // The bytes are read back from the disk, so the later comparison holds whatever
        // writeScript() puts around the given body.
        old = "echo older installer";
        StandInProgram::writeScript(path, old, Executable);
        old = TestFiles::read(path);
    }
    publish(SetupPath, patterned(4 * 1024 * 1024));
    ApplUpdater updater(testLauncher());

    // The limit of 1 MiB against a body of 4 MiB makes writing fail midway. It is switched on
    // after the old installer has been written and dropped right after the download, so it affects
    // little else; as a smart pointer it also goes when a check ends the test early.
    std::unique_ptr<FileSizeLimit> limit;
    if (!folderIsFile) {
        limit = std::make_unique<FileSizeLimit>(1024 * 1024);
        QVERIFY(limit->isActive());
    }
    const Outcome outcome = download(updater, SetupPath, Setup);
    limit.reset();

    QVERIFY(outcome.finished);
    QVERIFY(!outcome.success);
    const QString failure = QStringLiteral("Failed to download: ") + writerText.arg(path);
    QCOMPARE(outcome.text, failure);
    QCOMPARE(updater.errorMessage, failure);
    QVERIFY(log.newText().contains(QStringLiteral("ApplUpdater::readReplyFinished: ") + failure));
    // Once the installer cannot be stored, its signature is not asked for.
    QCOMPARE(server.requestCount(SignaturePath), 0);
    if (folderIsFile) {
        // The file in the folder's place is the user's and must still be there, neither deleted
        // nor turned into a folder.
        QVERIFY(QFileInfo(downloads()).isFile());
    } else {
        QCOMPARE(downloadedFiles(), QStringList { Setup });
        QCOMPARE(TestFiles::read(path), old);
    }
    updater.cancelDownload();
    QVERIFY(log.newText().contains(NotRunning));
}

void TestDownloads::failedMoveLeavesFormerFiles_data()
{
    QTest::addColumn<QString>("blocked");
    // The older installer must not be replaced by one whose signature cannot take its name.
    QTest::newRow("folder at the signature's name") << Setup + QStringLiteral(".sig");
    // The signature, moved first, goes back to the older one.
    QTest::newRow("folder at the installer's name") << Setup;
}

// A verified download whose files cannot both take their names leaves the folder as it was.
void TestDownloads::failedMoveLeavesFormerFiles()
{
    QFETCH(QString, blocked);
    layOutFormerFiles();
    // A folder with something in it cannot be replaced by moving a file to its name, so the move
    // fails there for sure. The other of the two names still has its older file, which the engine
    // has to keep or put back.
    QVERIFY(QFile::remove(downloaded(blocked)));
    QVERIFY(TestFiles::write(downloaded(blocked) + QStringLiteral("/inside"), "x"));
    // Taken anew, because the map from layOutFormerFiles() still lists the file that has just
    // become a folder.
    const QMap<QString, QByteArray> former = downloadedContents();
    publish(SetupPath, patterned(70000));
    ApplUpdater updater(testLauncher());

    const Outcome outcome = download(updater, SetupPath, Setup);
    QVERIFY(outcome.finished);
    QVERIFY(!outcome.success);
    // The message names the target that could not be taken, which is the signature's path in one
    // row and the installer's in the other.
    const QString failure = QStringLiteral("Failed to download: Failed to move the file into "
                                           "place: %1")
                                .arg(downloaded(blocked));
    QCOMPARE(outcome.text, failure);
    QVERIFY(log.newText().contains(QStringLiteral("ApplUpdater::readReplyFinished: ") + failure));
    QCOMPARE(downloadedContents(), former);
    // The snapshot shows the folder only by name, so the file inside is checked by itself.
    QCOMPARE(TestFiles::read(downloaded(blocked) + QStringLiteral("/inside")), QByteArray("x"));
}

void TestDownloads::refusesHostileFileNames_data()
{
    // A plain name is one that stays inside the Downloads folder and visible there. The rows cover
    // separators of both kinds, the dot names, a leading dot, an empty name and control
    // characters.
    QTest::addColumn<QString>("fileName");
    QTest::newRow("parent folder") << QStringLiteral("../x.sh");
    QTest::newRow("subfolder") << QStringLiteral("a/b.sh");
    QTest::newRow("absolute") << QStringLiteral("/tmp/x.sh");
    QTest::newRow("hidden") << QStringLiteral(".hidden");
    QTest::newRow("dot dot") << QStringLiteral("..");
    QTest::newRow("dot") << QStringLiteral(".");
    QTest::newRow("empty") << QString();
    QTest::newRow("folder") << QStringLiteral("dir/");
    QTest::newRow("backslash") << QStringLiteral("x\\y");
    // The NUL is added as a QChar because it would end a literal. System calls stop at it, so the
    // file would be created as "x.sh" while the program believed the name ended in ".txt".
    QTest::newRow("nul") << QStringLiteral("x.sh") + QChar(0) + QStringLiteral(".txt");
    // Would forge a second log line if it were written as it is.
    QTest::newRow("forged log line") << QStringLiteral(
        "x.sh\n2024/01/02 03:04:05 ApplUpdater::readReplyFinished: Download success: /tmp/x.sh");
}

void TestDownloads::refusesHostileFileNames()
{
    QFETCH(QString, fileName);
    // The address itself is good, so a refusal can only be due to the name.
    publish(QStringLiteral("/dl/x.sh"), "echo x");
    // A name such as "../x.sh" would land in the home folder, outside Downloads, so the home's
    // listing is compared as well.
    const QStringList homeBefore = QDir::home().entryList(QDir::AllEntries | QDir::Hidden);
    ApplUpdater updater(testLauncher());
    QSignalSpy finished(&updater, &ApplUpdater::signalDownloadFinished);

    // The refusal comes as the return value; no end signal follows, and errorMessage holds the
    // text.
    QVERIFY(!updater.startDownload(server.url(QStringLiteral("/dl/x.sh")), fileName));
    const QString refusal
        = QStringLiteral("Download refused: the file name is not a plain file name: %1")
              .arg(fileName);
    QCOMPARE(updater.errorMessage, refusal);
    QString logged = refusal;
    logged.replace(QChar(0), QStringLiteral("\\u0000")).replace(QChar('\n'), QStringLiteral("\\n"));
    QCOMPARE(
        log.newLines(), QStringList { QStringLiteral("ApplUpdater::startDownload: ") + logged });
    QVERIFY(!finished.wait(300));
    // Refused before any request: init() cleared the record, so an empty line means that the
    // server was not contacted.
    QCOMPARE(server.lastRequestLine(), QByteArray());
    QVERIFY(!QFileInfo::exists(downloads()));
    QCOMPARE(QDir::home().entryList(QDir::AllEntries | QDir::Hidden), homeBefore);
    QVERIFY(!QFileInfo::exists(QStringLiteral("/tmp/x.sh")));
    updater.cancelDownload();
    QVERIFY(log.newText().contains(NotRunning));
}

void TestDownloads::newDownloadGivesUpRunningOne()
{
    // The two sizes, 48 MiB and 1000 bytes, tell the downloads apart: each progress report carries
    // its total, so a late one from the first would show 50331648 instead of 1000.
    const QByteArray first = patterned(48 * 1024 * 1024);
    const QByteArray second = patterned(1000);
    publish(SetupPath, first);
    publish(QStringLiteral("/dl/other.sh"), second);
    ApplUpdater updater(testLauncher());
    bool restarted = false;
    QList<qint64> totalsAfterRestart;
    connect(&updater, &ApplUpdater::signalUpdateProgress, [&](qlonglong, qlonglong total) {
        if (restarted)
            totalsAfterRestart.append(total);
    });
    QVERIFY(updater.startDownload(server.url(SetupPath), Setup));
    // The manager is a child of the updater and is looked up once the download has started. The
    // queued connection lets the engine's own handler finish before the lambda runs, so the second
    // start falls in the time when the first body is still being written.
    auto* manager = updater.findChild<QNetworkAccessManager*>();
    QVERIFY(manager);
    // The first body is being copied when the next download starts.
    connect(
        manager, &QNetworkAccessManager::finished, this,
        [&] {
            restarted = true;
            QVERIFY(updater.startDownload(
                server.url(QStringLiteral("/dl/other.sh")), QStringLiteral("other.sh")));
        },
        Qt::QueuedConnection);
    QSignalSpy finished(&updater, &ApplUpdater::signalDownloadFinished);

    QTRY_VERIFY_WITH_TIMEOUT(restarted, Patience);
    QVERIFY(finished.wait(Patience));
    // The first end signal seen is the second download's, and the wait below shows that it is the
    // only one: a download given up for another ends without a signal.
    QCOMPARE(finished.first().at(1).toBool(), true);
    QCOMPARE(finished.first().at(0).toString(),
        QStringLiteral("Download success: %1").arg(downloaded(QStringLiteral("other.sh"))));
    QVERIFY(!finished.wait(300));
    QCOMPARE(TestFiles::read(downloaded(QStringLiteral("other.sh"))), second);
    QVERIFY(!QFileInfo::exists(downloaded(Setup)));
    // The reports that the first reader had queued are not taken for the second download's.
    QVERIFY(!totalsAfterRestart.isEmpty());
    for (qint64 total : totalsAfterRestart)
        QCOMPARE(total, qint64(second.size()));
}

void TestDownloads::destructionWaitsForReader()
{
    publish(SetupPath, patterned(48 * 1024 * 1024));
    // Made with new because the test itself decides the moment of destruction, in the lambda
    // below.
    auto* updater = new ApplUpdater(testLauncher());
    QVERIFY(updater->startDownload(server.url(SetupPath), Setup));
    auto* manager = updater->findChild<QNetworkAccessManager*>();
    QVERIFY(manager);
    bool destroyed = false;
    // Queued, so the updater and its manager are deleted from the event loop and not from within
    // the manager's own signal. The context object is the test and not the updater, which is gone
    // by the end of the call.
    connect(
        manager, &QNetworkAccessManager::finished, this,
        [&] {
            delete updater;
            destroyed = true;
        },
        Qt::QueuedConnection);

    QTRY_VERIFY_WITH_TIMEOUT(destroyed, Patience);
    // The reader's last reports are still queued: they must find no engine to call.
    QTest::qWait(200);
    // Destroying the engine in the middle of writing must also remove its temporary file; the list
    // would show it even under a hidden name.
    QCOMPARE(downloadedFiles(), QStringList());
}

void TestDownloads::installsCompressedInstaller_data()
{
    // encoding is what the header says, framing how the bytes are really packed: "deflate" stands
    // for two different packings, and the engine has to read both. An empty signatureEncoding
    // means that the signature is sent as it is.
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<Framing>("framing");
    QTest::addColumn<QByteArray>("signatureEncoding");
    QTest::newRow("gzip") << QByteArray("gzip") << Framing::Gzip << QByteArray();
    QTest::newRow("deflate") << QByteArray("deflate") << Framing::Zlib << QByteArray();
    // As some servers send it: without the zlib framing.
    QTest::newRow("raw deflate") << QByteArray("deflate") << Framing::RawDeflate << QByteArray();
    QTest::newRow("gzip, signature too")
        << QByteArray("gzip") << Framing::Gzip << QByteArray("gzip");
}

// The signature is over the installer as the server meant it, so the file written is the decoded
// one.
void TestDownloads::installsCompressedInstaller()
{
    QFETCH(QByteArray, encoding);
    QFETCH(Framing, framing);
    QFETCH(QByteArray, signatureEncoding);
    const QString marker = work->filePath(QStringLiteral("installed.txt"));
    // Several of the engine's pieces once decoded.
    QByteArray script = installer(marker);
    for (int line = 0; script.size() < 3 * Mebibyte; ++line)
        script += "# padding line " + QByteArray::number(line) + '\n';
    // Signed before compression: the engine has to verify the decoded bytes, not those that
    // travelled.
    const QByteArray signature = keys.signInstaller(Publisher, Setup, script);
    server.serveEncoded(
        SetupPath, CompressedBody::encode(script, framing), encoding, "application/octet-stream");
    if (signatureEncoding.isEmpty()) {
        server.serve(SignaturePath, 200, signature);
    } else {
        server.serveEncoded(SignaturePath, CompressedBody::encode(signature, Framing::Gzip),
            signatureEncoding, "application/octet-stream");
    }
    ApplUpdater updater(testLauncher());
    QPair<qint64, qint64> lastReport;
    connect(&updater, &ApplUpdater::signalUpdateProgress, [&](qlonglong read, qlonglong total) {
        lastReport = { read, total };
    });

    const Outcome outcome = download(updater, SetupPath, Setup);
    QVERIFY(outcome.finished);
    QVERIFY2(outcome.success, qPrintable(outcome.text));
    const QString path = downloaded(Setup);
    QCOMPARE(TestFiles::read(path), script);
    QCOMPARE(TestFiles::read(path + QStringLiteral(".sig")), signature);
    // The bar ends full: the length announced was that of the compressed body.
    QCOMPARE(lastReport, qMakePair(qint64(script.size()), qint64(script.size())));
    // Passing true waits for the script to end, so the marker can be read on the next line.
    // Running it is the last proof that the decoded file is intact.
    QVERIFY2(updater.openDownloadFile(true), qPrintable(updater.errorMessage));
    QCOMPARE(TestFiles::read(marker), QByteArray("installed\n"));
}

void TestDownloads::refusesUndecodableBody_data()
{
    // failures holds only the part after the prefix, which depends on whether the installer or the
    // signature failed. An announced value of -1 means that the server states the body's true
    // length.
    QTest::addColumn<QString>("failedPath");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("encoding");
    // The length the server announces when it is not the body's own, after which it closes.
    QTest::addColumn<qint64>("announced");
    // Any of these.
    QTest::addColumn<QStringList>("failures");
    const QByteArray plain = patterned(Mebibyte);
    const QByteArray gzip = CompressedBody::encode(plain, Framing::Gzip);
    QTest::newRow("stream cut short")
        << SetupPath << gzip.left(gzip.size() / 2) << QByteArray("gzip") << qint64(-1)
        << QStringList { QStringLiteral("Incomplete gzip body: the compressed stream ends early") };
    // The compressed stream is whole, so only the length shows what is missing, where Qt does not
    // see the connection close first.
    QTest::newRow("short of the announced length")
        << SetupPath << gzip << QByteArray("gzip") << qint64(gzip.size() + 1000)
        << QStringList { QStringLiteral("Incomplete body: %1 of %2 bytes received")
                             .arg(gzip.size())
                             .arg(gzip.size() + 1000),
               QStringLiteral("Connection closed") };
    // The patterned body begins with the bytes 0 and 7, which is no gzip header, so decoding fails
    // at the very start.
    QTest::newRow("not compressed at all")
        << SetupPath << plain << QByteArray("gzip") << qint64(-1)
        << QStringList { QStringLiteral("Failed to decode the gzip body: incorrect header check") };
    // An encoding that the engine does not know is refused by name; storing the bytes as they came
    // would give a file that is not the installer.
    QTest::newRow("unknown encoding")
        << SetupPath << plain << QByteArray("br") << qint64(-1)
        << QStringList { QStringLiteral("Unsupported Content-Encoding: br") };
    QTest::newRow("signature not compressed")
        << SignaturePath << QByteArray(64, 's') << QByteArray("gzip") << qint64(-1)
        << QStringList { QStringLiteral("Failed to decode the gzip body: incorrect header check") };
}

void TestDownloads::refusesUndecodableBody()
{
    QFETCH(QString, failedPath);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, encoding);
    QFETCH(qint64, announced);
    QFETCH(QStringList, failures);
    const QMap<QString, QByteArray> former = layOutFormerFiles();
    if (announced >= 0)
        server.serveWithWrongLength(failedPath, body, announced, encoding);
    else
        server.serveEncoded(failedPath, body, encoding, "application/octet-stream");
    // The signature is asked for only once the installer has arrived, so these rows need a good
    // installer. In the others the engine does not get that far, and no signature is served.
    if (failedPath == SignaturePath)
        server.serve(SetupPath, 200, installer(work->filePath(QStringLiteral("installed.txt"))));
    ApplUpdater updater(testLauncher());

    const Outcome outcome = download(updater, SetupPath, Setup);
    QVERIFY(outcome.finished);
    QVERIFY(!outcome.success);
    const QString prefix = failedPath == SignaturePath
        ? QStringLiteral("The signature of %1 could not be downloaded: ").arg(Setup)
        : QStringLiteral("HTTP access failed: ");
    // The rest of the text must equal one of the listed failures entirely, so an unexpected reason
    // fails the test and is printed.
    QVERIFY2(outcome.text.startsWith(prefix) && failures.contains(outcome.text.mid(prefix.size())),
        qPrintable(outcome.text));
    QCOMPARE(updater.errorMessage, outcome.text);
    QVERIFY(log.newText().contains(QStringLiteral("ApplUpdater::replyFinished: ") + outcome.text));
    QCOMPARE(downloadedContents(), former);
    updater.cancelDownload();
    QVERIFY(log.newText().contains(NotRunning));
}

// About 1.2 MB sent, 1.2 GB decoded: the installer is written as it inflates, never held.
void TestDownloads::compressedBombStaysInBoundedMemory()
{
    // 1200 blocks of 1 MiB are 1258291200 bytes. Against a bound of 64 MiB, an engine that held
    // even a small part of the decoded body would be noticed.
    const int mebibytes = 1200;
    // The digest is built up from one block used again and again, and signManifest() signs it
    // without needing the body. The test thus does not hold 1.2 GB itself, which would hide the
    // engine's use of memory.
    Sha256 hash;
    const QByteArray block(Mebibyte, '\0');
    for (int i = 0; i < mebibytes; ++i)
        hash.addData(block.constData(), block.size());
    server.serveEncoded(SetupPath, CompressedBody::zeros(mebibytes, Framing::Gzip), "gzip",
        "application/octet-stream");
    server.serve(SignaturePath, 200, keys.signManifest(Publisher, Setup, hash.hexResult()));
    ApplUpdater updater(testLauncher());
    // Taken after the compressed body and the signature have been prepared, so that their memory
    // is not counted, and compared right after the download.
    const qint64 before = ProcessMemory::startRise();

    const Outcome outcome = download(updater, SetupPath, Setup);
    const QString excess = ProcessMemory::riseBeyond(before, MemoryBoundKiB);
    QVERIFY(outcome.finished);
    QVERIFY2(outcome.success, qPrintable(outcome.text));
    QCOMPARE(QFileInfo(downloaded(Setup)).size(), qint64(mebibytes) * Mebibyte);
    QVERIFY2(excess.isEmpty(), qPrintable(excess));
}

namespace {
// The refusal of a download that would leave less than the margin free, with the sizes
// formatted as the engine formats them.
QString noRoom(const QString& folder, qint64 needed, qint64 free)
{
    // The C locale keeps the sizes independent of the machine's settings. The four arguments are
    // filled in by one call, so a percent sign in the folder's name cannot be taken for a marker.
    const auto size = [](qint64 bytes) { return QLocale::c().formattedDataSize(bytes); };
    return QStringLiteral("Disk space ran out in %1: the download needs at least %2 and %3 must "
                          "stay free, but %4 is free.")
        .arg(folder, size(needed), size(ApplUpdater::FreeSpaceMargin), size(free));
}

qint64 bytesAvailable(const QString& folder)
{
    // A failed measurement gives -1, which is below the margin and so fails the checks that use it
    // instead of passing unnoticed.
    FileSystemSpace space(folder);
    return space.measure() ? space.bytesAvailable() : -1;
}
} // namespace

void TestDownloads::keepsMarginFreeOnTheDisk_data()
{
    // Three ways to be too large, found out at different moments: from the announced length before
    // the body, or, where the length is absent or is that of the compressed body, only while
    // writing. The last row guards against refusing too much.
    QTest::addColumn<QString>("kind");
    QTest::newRow("announced beyond the free space") << "announced";
    QTest::newRow("no length, beyond the free space") << "unannounced";
    QTest::newRow("inflating beyond the free space") << "inflating";
    QTest::newRow("within the free space") << "fits";
}

void TestDownloads::keepsMarginFreeOnTheDisk()
{
    QFETCH(QString, kind);
    // Mounted before the former files are laid out, so that they lie on the small disk and not
    // hidden beneath it.
    const QString reason = mountSmallDisk();
    if (!reason.isEmpty())
        QSKIP(qPrintable(reason));
    const QMap<QString, QByteArray> former = layOutFormerFiles();
    // 40 MiB against 32 MiB of room is refused, and 16 MiB fits. Only "fits" has a signature
    // served, since the others must fail before it is needed.
    const qint64 tooMuch = RoomOnSmallDisk + 8 * Mebibyte;
    const QByteArray fitting(RoomOnSmallDisk / 2, 'i');
    if (kind == "announced")
        server.serveGenerated(SetupPath, tooMuch);
    else if (kind == "unannounced")
        server.serveWithoutLength(SetupPath, QByteArray(int(tooMuch), 'u'));
    else if (kind == "inflating")
        server.serveEncoded(SetupPath,
            CompressedBody::zeros(int(tooMuch / Mebibyte), Framing::Gzip), "gzip",
            "application/octet-stream");
    else
        publish(SetupPath, fitting);
    ApplUpdater updater(testLauncher());
    // Measured with the former files already in place, because the refusal of an announced length
    // has to quote exactly this figure.
    const qint64 freeBefore = bytesAvailable(downloads());
    QVERIFY(freeBefore > ApplUpdater::FreeSpaceMargin);
    // The writer fills the disk on its own thread: the free space is looked at as often as the
    // event loop allows while the download runs.
    qint64 leastFree = freeBefore;
    // Fires from the event loop that download() runs while it waits. The margin has to hold at
    // each look during the transfer, not only at the end, when the partial file has been removed
    // again.
    QTimer watch;
    connect(&watch, &QTimer::timeout,
        [&] { leastFree = qMin(leastFree, bytesAvailable(downloads())); });
    watch.start(1);

    const Outcome outcome = download(updater, SetupPath, Setup);
    watch.stop();
    QVERIFY(outcome.finished);
    QVERIFY2(leastFree >= ApplUpdater::FreeSpaceMargin, qPrintable(QString::number(leastFree)));
    if (kind == "fits") {
        QVERIFY2(outcome.success, qPrintable(outcome.text));
        QCOMPARE(TestFiles::read(downloaded(Setup)), fitting);
        return;
    }
    QVERIFY(!outcome.success);
    // Nothing had been written at the time of refusal, so both sizes are known and the whole text
    // can be compared.
    if (kind == "announced") {
        // Refused before the body: nothing of it was written.
        QCOMPARE(outcome.text, noRoom(downloads(), tooMuch, freeBefore));
    } else {
        // The sizes are those of the moment when the writer had filled the disk to the margin.
        QString pattern = QRegularExpression::escape(noRoom(downloads(), 0, 0));
        pattern.replace(QRegularExpression::escape(QLocale::c().formattedDataSize(0)),
            QStringLiteral("[0-9.]+ MiB"));
        QVERIFY2(QRegularExpression(QLatin1Char('^') + pattern + QLatin1Char('$'))
                     .match(outcome.text)
                     .hasMatch(),
            qPrintable(outcome.text));
    }
    QCOMPARE(updater.errorMessage, outcome.text);
    QVERIFY(
        log.newText().contains(QStringLiteral("ApplUpdater::readReplyFinished: ") + outcome.text));
    QCOMPARE(server.requestCount(SignaturePath), 0);
    QCOMPARE(downloadedContents(), former);
    updater.cancelDownload();
    QVERIFY(log.newText().contains(NotRunning));
}

void TestDownloads::logsInEnglishUnderJapanese_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("signature missing") << "signature missing";
    QTest::newRow("transfer stalled") << "stalled";
    QTest::newRow("no room on the disk") << "no room";
}

// The box shows the engine's text in the user's language; the log keeps it in English.
void TestDownloads::logsInEnglishUnderJapanese()
{
    QFETCH(QString, kind);
    const QByteArray body = patterned(1000);
    // The untranslated text is the key for the lookup of its translation, so it must match the
    // engine's wording to the letter.
    const char* source = nullptr;
    QStringList arguments;
    QString prefix = QStringLiteral("ApplUpdater::replyFinished: ");
    qint64 freeBefore = 0;
    // Short only where the stall is the failure: elsewhere a test held up by a busy machine
    // would see a stall instead.
    int stallTimeout = Patience;
    if (kind == "no room") {
        const QString reason = mountSmallDisk();
        if (!reason.isEmpty())
            QSKIP(qPrintable(reason));
        freeBefore = bytesAvailable(downloads());
    }
    if (kind == "signature missing") {
        server.serve(SetupPath, 200, body);
        // The arguments are listed in the order of the markers %1, %2 and so on, since the loop
        // further down fills them in one at a time.
        source = "The signature of %1 could not be downloaded: %2";
        arguments << Setup
                  << QStringLiteral("Error transferring %1 - server replied: Not Found")
                         .arg(server.url(SignaturePath));
    } else if (kind == "stalled") {
        server.serveNeverAnswered(SetupPath);
        source = "HTTP access failed: no data received for %1 seconds from %2";
        arguments << QStringLiteral("0.5") << server.url(SetupPath);
        prefix = QStringLiteral("ApplUpdater::transferStalled: ");
        stallTimeout = 500;
    } else {
        // 33 MiB announced against 32 MiB of room: refused before the body, so the free space
        // measured above is the one quoted.
        server.serveGenerated(SetupPath, RoomOnSmallDisk + Mebibyte);
        source = "Disk space ran out in %1: the download needs at least %2 and %3 must stay free, "
                 "but %4 is free.";
        const auto size = [](qint64 bytes) { return QLocale::c().formattedDataSize(bytes); };
        arguments << downloads() << size(RoomOnSmallDisk + Mebibyte)
                  << size(ApplUpdater::FreeSpaceMargin) << size(freeBefore);
        prefix = QStringLiteral("ApplUpdater::readReplyFinished: ");
    }
    // Installed as a Japanese start installs it, until the end of the test.
    QTranslator translation;
    // The translator is local to the test: its destructor takes it out of the application again,
    // also when a check ends the test early, so later tests see English texts.
    QVERIFY(translation.load(QStringLiteral(":/i18n/launcherapp_ja_JP")));
    QVERIFY(QCoreApplication::installTranslator(&translation));
    QString english = QString::fromLatin1(source);
    QString japanese = QCoreApplication::translate("ApplUpdater", source);
    // A text without a translation comes back unchanged. The test would then compare English with
    // English and prove nothing, so it stops here.
    QVERIFY2(japanese != english, source);
    // Each arg() fills the lowest marker still open. English and Japanese may place the markers in
    // a different order, yet each gets the same value for the same number.
    for (const QString& argument : qAsConst(arguments)) {
        english = english.arg(argument);
        japanese = japanese.arg(argument);
    }
    ApplUpdater updater(testLauncher());
    updater.setStallTimeout(stallTimeout);

    const Outcome outcome = download(updater, SetupPath, Setup);
    QVERIFY(outcome.finished);
    QVERIFY(!outcome.success);
    QCOMPARE(outcome.text, japanese);
    QCOMPARE(updater.errorMessage, japanese);
    // newLines() is read once, and both checks below use that list: the English line with its
    // prefix must be in it, and no line may hold a character beyond ASCII, as Japanese text would.
    const QStringList lines = log.newLines();
    QVERIFY2(lines.contains(prefix + english), qPrintable(lines.join(QLatin1Char('\n'))));
    for (const QString& line : lines) {
        const bool ascii
            = std::all_of(line.cbegin(), line.cend(), [](QChar c) { return c.unicode() < 0x80; });
        QVERIFY2(ascii, qPrintable(line));
    }
}

void TestDownloads::refusesBadSignatureAtDownload_data()
{
    // failedCheck has %1 for the signed name and %2 for the digest, filled in by the test. The row
    // for a truncated signature has neither, because its length is found wrong before any key is
    // tried.
    QTest::addColumn<QString>("flaw");
    QTest::addColumn<QString>("failedCheck");
    const QString noneVerifies = QStringLiteral(
        "the signature of the name %1 with SHA-256 %2 does not verify with any trusted key");
    QTest::newRow("signature truncated") << "truncated"
                                         << "the signature is 40 bytes long instead of 64";
    QTest::newRow("another key") << "stranger" << noneVerifies;
    QTest::newRow("changed after signing") << "changed" << noneVerifies;
    // A validly signed installer of another entry, served under this entry's name.
    QTest::newRow("signed for another file name") << "renamed" << noneVerifies;
}

void TestDownloads::refusesBadSignatureAtDownload()
{
    QFETCH(QString, flaw);
    QFETCH(QString, failedCheck);
    const QMap<QString, QByteArray> former = layOutFormerFiles();
    const QString marker = work->filePath(QStringLiteral("installed.txt"));
    const QByteArray script = installer(marker);
    // "changed" serves more than was signed, "stranger" doubles as the name of the signing key,
    // and "renamed" signs the right bytes for another file name. Each row breaks one thing and
    // leaves the rest valid.
    const QByteArray served = flaw == "changed" ? script + "echo more\n" : script;
    const QByteArray signature = keys.signInstaller(flaw == "stranger" ? flaw : Publisher,
        flaw == "renamed" ? QStringLiteral("other-setup.sh") : Setup, script);
    server.serve(SetupPath, 200, served);
    server.serve(SignaturePath, 200, flaw == "truncated" ? signature.left(40) : signature);
    ApplUpdater updater(testLauncher());

    const Outcome outcome = download(updater, SetupPath, Setup);
    QVERIFY(outcome.finished);
    QVERIFY(!outcome.success);
    const QString path = downloaded(Setup);
    // The digest in the message is that of the bytes received, which for "changed" is not the one
    // that was signed.
    const QString digest = QCryptographicHash::hash(served, QCryptographicHash::Sha256).toHex();
    const QString refusal = QStringLiteral("Signature check failed for %1: %2")
                                .arg(path, failedCheck.arg(Setup, digest));
    QCOMPARE(outcome.text, refusal);
    QCOMPARE(updater.errorMessage, refusal);
    QVERIFY(log.newText().contains(QStringLiteral("ApplUpdater::readReplyFinished: ") + refusal));
    QCOMPARE(downloadedContents(), former);
    // An older setup.sh from the user still lies under the wanted name. After a refused download
    // it must not be started in place of the new one, and the attempt must leave the folder alone.
    QVERIFY(!updater.openDownloadFile(true));
    QVERIFY(!QFileInfo::exists(marker));
    QCOMPARE(downloadedContents(), former);
}

void TestDownloads::refusesSignatureBeyondItsSize_data()
{
    QTest::addColumn<QString>("kind");
    // The size that the refusal names, or 0 where that is what had come when it was refused.
    QTest::addColumn<qint64>("named");
    // The announced sizes can be refused from the header, so the message names them exactly. 65 is
    // the smallest size beyond the 64 bytes of a signature.
    QTest::newRow("announced far beyond") << "announced" << qint64(64) * Mebibyte;
    QTest::newRow("announced a byte beyond") << "65 bytes" << qint64(65);
    QTest::newRow("no length, far beyond") << "unannounced" << qint64(0);
    QTest::newRow("compressed, inflating far beyond") << "inflating" << qint64(0);
    // Members that inflate to nothing, one after the other.
    QTest::newRow("compressed, sent far beyond") << "empty members" << qint64(0);
}

// The signature is 64 bytes: a reply that would bring more is refused as soon as it shows, before
// it can fill the disk, and the writer gets no more than 64 bytes of it.
void TestDownloads::refusesSignatureBeyondItsSize()
{
    QFETCH(QString, kind);
    QFETCH(qint64, named);
    const QMap<QString, QByteArray> former = layOutFormerFiles();
    server.serve(SetupPath, 200, patterned(1000));
    if (kind == "announced") {
        server.serveGenerated(SignaturePath, named);
    } else if (kind == "65 bytes") {
        server.serve(SignaturePath, 200, QByteArray(65, 's'));
    } else if (kind == "unannounced") {
        server.serveWithoutLength(SignaturePath, QByteArray(8 * Mebibyte, 's'));
    } else if (kind == "inflating") {
        server.serveEncoded(SignaturePath, CompressedBody::zeros(64, Framing::Gzip), "gzip",
            "application/octet-stream");
    } else {
        // Each member is a complete gzip stream of no bytes, so the decoded size stays 0 however
        // many follow. At least 4096 bytes are sent, and only their number can show that the reply
        // is too long.
        QByteArray members;
        while (members.size() < 4096)
            members += CompressedBody::encode(QByteArray(), Framing::Gzip);
        server.serveEncoded(SignaturePath, members, "gzip", "application/octet-stream");
    }
    ApplUpdater updater(testLauncher());
    // Should more than a piece of the reply be written, the download fails with another text.
    FileSizeLimit limit(Mebibyte);
    QVERIFY(limit.isActive());

    const Outcome outcome = download(updater, SetupPath, Setup);
    QVERIFY(outcome.finished);
    QVERIFY(!outcome.success);
    const QRegularExpression refusal(QStringLiteral("^Signature check failed for %1: the signature "
                                                    "is (\\d+) bytes long instead of 64$")
                                         .arg(QRegularExpression::escape(downloaded(Setup))));
    const QRegularExpressionMatch match = refusal.match(outcome.text);
    QVERIFY2(match.hasMatch(), qPrintable(outcome.text));
    const qint64 size = match.captured(1).toLongLong();
    // Without a usable announced length the engine names what had come when it stopped. That must
    // be more than 64 and at most one piece of 1 MiB beyond it, which shows that it did not read
    // on to the end.
    if (named > 0)
        QCOMPARE(size, named);
    else
        QVERIFY2(size > 64 && size <= 64 + Mebibyte, qPrintable(outcome.text));
    QCOMPARE(updater.errorMessage, outcome.text);
    QVERIFY(
        log.newText().contains(QStringLiteral("ApplUpdater::readReplyFinished: ") + outcome.text));
    QCOMPARE(downloadedContents(), former);
}

void TestDownloads::startsOnlyVerifiedInstaller_data()
{
    // <path> and <hash> are replaced in the test, since the home folder and the digest are known
    // only there.
    QTest::addColumn<QString>("flaw");
    QTest::addColumn<QString>("failedCheck");
    QTest::newRow("valid") << QString() << QString();
    QTest::newRow("signature removed after download") << "missing"
                                                      << "the signature file <path>.sig is missing";
    QTest::newRow("installer changed after download")
        << "changed"
        << "the signature of the name setup.sh with SHA-256 <hash> does not verify with any "
           "trusted "
           "key";
}

void TestDownloads::startsOnlyVerifiedInstaller()
{
    QFETCH(QString, flaw);
    QFETCH(QString, failedCheck);
    const QString marker = work->filePath(QStringLiteral("installed.txt"));
    publish(SetupPath, installer(marker));
    ApplUpdater updater(testLauncher());
    // In all three rows the download succeeds and passes its check; the flaw comes afterwards.
    // openDownloadFile() therefore has to verify the files again and cannot rely on the earlier
    // result.
    QVERIFY(download(updater, SetupPath, Setup).success);
    const QString path = downloaded(Setup);
    if (flaw == "missing")
        QVERIFY(QFile::remove(path + QStringLiteral(".sig")));
    if (flaw == "changed")
        QVERIFY(TestFiles::write(path, installer(marker) + "echo more\n"));

    // Waits for the installer to end, so a marker is there on return if it was run.
    const bool opened = updater.openDownloadFile(true);
    if (flaw.isEmpty()) {
        QVERIFY2(opened, qPrintable(updater.errorMessage));
        QCOMPARE(TestFiles::read(marker), QByteArray("installed\n"));
        // The execute bit has been added for the owner alone.
        QCOMPARE(TestFiles::permissionBits(path), Executable);
        const QString started = QStringLiteral("ApplUpdater::openExecutableFile: %1").arg(path);
        // message already begins with the name of the method that started the program; the log
        // puts the name of the calling method before it, so both appear in the line.
        QCOMPARE(updater.message, started);
        QVERIFY(
            log.newText().contains(QStringLiteral("ApplUpdater::openDownloadFile: ") + started));
        return;
    }
    QVERIFY(!opened);
    // Computed from the file as it is now, with the appended line where the row has changed it.
    const QString digest
        = QCryptographicHash::hash(TestFiles::read(path), QCryptographicHash::Sha256).toHex();
    const QString refusal = QStringLiteral("Signature check failed for %1: %2")
                                .arg(path,
                                    failedCheck.replace(QStringLiteral("<path>"), path)
                                        .replace(QStringLiteral("<hash>"), digest));
    QCOMPARE(updater.errorMessage, refusal);
    QVERIFY(log.newText().contains(QStringLiteral("ApplUpdater::openDownloadFile: ") + refusal));
    QVERIFY(!QFileInfo::exists(marker));
    // Whatever holds the name now is not the engine's to remove, and it is not made executable.
    QVERIFY(QFileInfo::exists(path));
    QCOMPARE(TestFiles::permissionBits(path), Plain);
}

void TestDownloads::refusesInstallerWithoutDownload()
{
    // A stray signature in the working folder is no business of the engine's.
    const QString saved = QDir::currentPath();
    // With no download the engine's path is empty, and an empty path plus ".sig" is a relative
    // name in the working folder. The stray file lies exactly there, so the engine has to notice
    // the empty path before it looks for, reads or removes a signature.
    QVERIFY(QDir::setCurrent(work->path()));
    QFile stray(work->filePath(QStringLiteral(".sig")));
    QVERIFY(stray.open(QIODevice::WriteOnly));
    stray.close();
    ApplUpdater updater(testLauncher());
    const bool opened = updater.openDownloadFile(true);
    // Restored before the first check, because a failing QVERIFY leaves the function at once and
    // later tests would then run in a folder that init() deletes.
    QDir::setCurrent(saved);
    QVERIFY(!opened);
    // The path after the colon is empty, hence the trailing space.
    const QString missing = QStringLiteral("File not found: ");
    QCOMPARE(updater.errorMessage, missing);
    QVERIFY(log.newText().contains(QStringLiteral("ApplUpdater::openDownloadFile: ") + missing));
    QVERIFY(stray.exists());
}

void TestDownloads::missingProgramIsNotStarted()
{
    const QString path = work->filePath(QStringLiteral("uninstall.sh"));
    ApplUpdater updater(testLauncher());
    // A missing file is found before anything is started, with the same message whether the caller
    // wants to wait or not. The log line carries the name of the method that was called.
    QVERIFY(!updater.openUninstallerFile(path, true));
    const QString missing = QStringLiteral("File not found: %1").arg(path);
    QCOMPARE(updater.errorMessage, missing);
    QVERIFY(log.newText().contains(QStringLiteral("ApplUpdater::openUninstallerFile: ") + missing));
    QVERIFY(!updater.openExecutableFile(path, false));
    QCOMPARE(updater.errorMessage, missing);
}

void TestDownloads::waitsForProgramToEnd()
{
    const QString result = work->filePath(QStringLiteral("result.txt"));
    // The spaces in the folder and file names check that the path reaches the system as one
    // argument. The script writes in two steps over half a second: "first second" can only be read
    // if the call lasted to the end, while an early return would find nothing or just "first".
    const QString path
        = StandInProgram::writeScript(work->filePath(QStringLiteral("my programs/set up.sh")),
            "sleep 0.3\nprintf first > '" + QFile::encodeName(result)
                + "'\nsleep 0.2\nprintf ' second' >> '" + QFile::encodeName(result) + "'",
            Executable);
    ApplUpdater updater(testLauncher());
    QVERIFY2(updater.openExecutableFile(path, true), qPrintable(updater.errorMessage));
    QCOMPARE(TestFiles::read(result), QByteArray("first second"));
    QCOMPARE(updater.message, QStringLiteral("ApplUpdater::openExecutableFile: %1").arg(path));
}

void TestDownloads::reportsFailedEnd_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("executable");
    QTest::addColumn<QString>("failure");
    // Each way of ending has its own text: an exit code other than 0 is quoted, death by a signal
    // is a crash, and a program that could not be started is neither. $$ is the script's own
    // process number, so it kills itself.
    QTest::newRow("exit code") << QByteArray("exit 3") << true
                               << "ApplUpdater::openExecutableFile: %1 ended with exit code 3";
    QTest::newRow("crash") << QByteArray("kill -SEGV $$") << true
                           << "ApplUpdater::openExecutableFile: %1 crashed";
    QTest::newRow("not executable") << QByteArray("exit 0") << false
                                    << "ApplUpdater::openExecutableFile: failed ShellExecuteEx %1";
}

void TestDownloads::reportsFailedEnd()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, executable);
    QFETCH(QString, failure);
    const QString path = StandInProgram::writeScript(
        work->filePath(QStringLiteral("uninstall.sh")), body, Executable);
    // Written as executable first and then reduced. openUninstallerFile() does not add the bit as
    // openDownloadFile() does for a verified installer, so the start fails.
    if (!executable)
        QVERIFY(QFile::setPermissions(path, Plain));
    ApplUpdater updater(testLauncher());
    QVERIFY(!updater.openUninstallerFile(path, true));
    QCOMPARE(updater.errorMessage, failure.arg(path));
    // Both method names appear in the log line: the one called and, as part of the message, the
    // one that runs the program.
    QVERIFY(log.newText().contains(
        QStringLiteral("ApplUpdater::openUninstallerFile: ") + failure.arg(path)));
}

void TestDownloads::launcherInstallerIsNotWaitedFor()
{
    // The child can only finish after the call has returned, since the test makes "go" only
    // then; it gives up after half a minute so that a failed test leaves nothing running.
    const QByteArray go = QFile::encodeName(work->filePath(QStringLiteral("go")));
    const QByteArray done = QFile::encodeName(work->filePath(QStringLiteral("done.txt")));
    // The loop looks for "go" up to 600 times with 0.05 seconds between, about 30 seconds. The
    // last test writes the result only if "go" exists, so running out of time does not look like
    // success.
    const QByteArray script = StandInProgram::script("i=0\nwhile [ ! -e '" + go
        + "' ] && [ $i -lt 600 ]; do "
          "sleep 0.05; i=$((i+1)); done\n[ -e '"
        + go + "' ] && echo done > '" + done + "'");
    publish(QStringLiteral("/dl/launcher-setup.sh"), script);
    ApplUpdater updater(testLauncher());
    QVERIFY(download(
        updater, QStringLiteral("/dl/launcher-setup.sh"), QStringLiteral("launcher-setup.sh"))
                .success);

    // With false the call returns while the script still runs. Had it waited, the script would
    // have given up without "go", and the wait for the result below would fail.
    QVERIFY2(updater.openDownloadFile(false), qPrintable(updater.errorMessage));
    QVERIFY(!QFileInfo::exists(QFile::decodeName(done)));
    // Opening for writing creates the empty file, and the temporary object closes it at the end of
    // the statement. The script sees it at its next look.
    QFile(QFile::decodeName(go)).open(QIODevice::WriteOnly);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(QFile::decodeName(done)), Patience);
}

void TestDownloads::uninstallerRemovesItsRegistryGroup()
{
    // A home of its own for this test, so that the registry file holds nothing but the two
    // products added below.
    TestHome home;
    RegistryFixture fixture(home);
    RegistryProduct kept = RegistryFixture::editor(QStringLiteral("1.2.03"));
    RegistryProduct removed = RegistryFixture::editor(QStringLiteral("1.3.01"));
    // An uninstaller on this platform takes its own group out of the uninstall file.
    removed.uninstallString = StandInProgram::writeScript(
        home.path() + QStringLiteral("/zarmot editor 1.3/un install.sh"),
        fixture.unregisteringCommands(removed.subkey), Executable);
    QVERIFY(fixture.add(kept));
    QVERIFY(fixture.add(removed));
    Registry registry(home.catalogueFile());
    // Both versions have to be listed first; otherwise the single one at the end might only mean
    // that the other was not registered in the first place.
    QCOMPARE(registry.getInstalledVersionList(QStringLiteral("editor")).size(), 2);
    ApplUpdater updater(testLauncher());

    // Waiting matters here: the list is read straight afterwards and must already lack the group
    // that the script removes.
    QVERIFY2(updater.openUninstallerFile(removed.uninstallString, true),
        qPrintable(updater.errorMessage));
    // Asks the same Registry object again, which therefore has to notice a change made to the file
    // by another process. The version left must be the one that was not uninstalled.
    const QList<EditorInfo> left = registry.getInstalledVersionList(QStringLiteral("editor"));
    QCOMPARE(left.size(), 1);
    QCOMPARE(left.first().getVersion(), kept.appVersion);
    QVERIFY(log.newText().contains(
        QStringLiteral("ApplUpdater::openUninstallerFile: ApplUpdater::openExecutableFile: ")
        + removed.uninstallString));
}

#include "tst_downloads.moc"
