#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QStorageInfo>
#include <QTest>

#include <algorithm>
#include <limits>

#include "launcher/ApplUpdater.h"
#include "launcher/ProcessLauncher.h"
#include "platform/Sha256.h"
#include "tests/support/LauncherTestMain.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/ProcessMemory.h"
#include "tests/support/SigningKeys.h"

// An installer larger than 4 GiB, made by the server as it is sent, downloaded through the
// engine: it arrives whole, its manifest signature verifies, the progress counts past the 32-bit
// range, and the process's memory does not grow with the file.
class TestLargeDownload : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void downloadsInstallerBeyondFourGigabytes();

private:
    SigningKeys keys;
    LocalHttpServer server;
};

ZARMOT_LAUNCHER_TEST_MAIN(TestLargeDownload)

namespace {
const QString Publisher = QStringLiteral("publisher");
const QString Installer = QStringLiteral("ZarmotEditor-huge.bin");
// Past 4 GiB, and not a whole number of blocks or pieces.
const qint64 Size = 4LL * 1024 * 1024 * 1024 + 1024 * 1024 + 7;
const int BlockSize = 1024 * 1024;
// The file, and room left beside it for the other tests and the system.
const qint64 NeededSpace = 5LL * 1024 * 1024 * 1024;

// The body is one block of varied bytes, repeated, with each block's number written over its
// first eight bytes: a lost, doubled or shifted block changes the hash.
class Body
{
public:
    Body()
        : block(BlockSize, Qt::Uninitialized)
    {
        quint32 state = 12345;
        for (char& byte : block) {
            state = state * 1103515245 + 12345;
            byte = char(state >> 24);
        }
    }

    QByteArray piece(qint64 offset, int size) const
    {
        QByteArray bytes(size, Qt::Uninitialized);
        for (int done = 0; done < size;) {
            const qint64 at = offset + done;
            const int inBlock = int(at % BlockSize);
            const int length = std::min(size - done, BlockSize - inBlock);
            memcpy(bytes.data() + done, block.constData() + inBlock, size_t(length));
            const qint64 number = at / BlockSize;
            for (int i = inBlock; i < 8 && i < inBlock + length; ++i)
                bytes[done + i - inBlock] = char(number >> (8 * i));
            done += length;
        }
        return bytes;
    }

    QByteArray sha256Hex() const
    {
        Sha256 hash;
        for (qint64 offset = 0; offset < Size; offset += BlockSize) {
            const QByteArray bytes = piece(offset, int(std::min<qint64>(BlockSize, Size - offset)));
            hash.addData(bytes.constData(), bytes.size());
        }
        return hash.hexResult();
    }

private:
    QByteArray block;
};

QString downloads()
{
    return QDir::homePath() + QStringLiteral("/Downloads");
}
} // namespace

void TestLargeDownload::initTestCase()
{
#ifdef ZARMOT_SANITIZED_BUILD
    QSKIP("Moving 4 GiB through the instrumented code takes many minutes; the normal build runs "
          "this test.");
#endif
    const QStorageInfo disk(QDir::homePath());
    if (disk.bytesAvailable() < NeededSpace) {
        const QString reason = QStringLiteral("Needs 5 GiB free on the disk of %1; it has %2 MiB.")
                                   .arg(QDir::homePath())
                                   .arg(disk.bytesAvailable() / (1024 * 1024));
        QSKIP(qPrintable(reason));
    }
    QVERIFY(keys.isValid());
    QVERIFY(keys.add(Publisher));
    qputenv("ZARMOT_TRUSTED_KEYS", QFile::encodeName(keys.publicKey(Publisher)));
    QVERIFY(server.start());
}

void TestLargeDownload::cleanupTestCase()
{
    // The file is as large as the test: it goes at once, whatever the outcome.
    QDir(downloads()).removeRecursively();
}

void TestLargeDownload::downloadsInstallerBeyondFourGigabytes()
{
    const Body body;
    const QByteArray digest = body.sha256Hex();
    server.serveGenerated(QStringLiteral("/dl/") + Installer, Size,
        [&body](qint64 offset, int size) { return body.piece(offset, size); });
    server.serve(QStringLiteral("/dl/") + Installer + QStringLiteral(".sig"), 200,
        keys.signManifest(Publisher, Installer, digest));
    ApplUpdater updater(testLauncher());
    qint64 lastRead = 0;
    qint64 largestRead = 0;
    bool inOrder = true;
    QList<qint64> totals;
    connect(&updater, &ApplUpdater::signalUpdateProgress, [&](qlonglong read, qlonglong total) {
        inOrder = inOrder && read >= lastRead;
        lastRead = read;
        largestRead = std::max(largestRead, read);
        if (!totals.contains(total))
            totals.append(total);
    });
    QSignalSpy finished(&updater, &ApplUpdater::signalDownloadFinished);
    ProcessMemory::resetPeak();
    const qint64 before = ProcessMemory::currentKiB();

    QVERIFY(updater.startDownload(server.url(QStringLiteral("/dl/") + Installer), Installer));
    QVERIFY(finished.wait(ZARMOT_DOWNLOAD_WAIT_SECONDS * 1000));
    const qint64 peak = ProcessMemory::peakKiB();
    const QString path = downloads() + QLatin1Char('/') + Installer;
    QCOMPARE(finished.first().at(0).toString(), QStringLiteral("Download success: %1").arg(path));
    QVERIFY(finished.first().at(1).toBool());

    QVERIFY(inOrder);
    QCOMPARE(totals, QList<qint64> { Size });
    QCOMPARE(largestRead, Size);
    QCOMPARE(lastRead, Size);
    QCOMPARE(QFileInfo(path).size(), Size);
    QCOMPARE(Sha256::hexOfFile(path), digest);
    QCOMPARE(QDir(downloads()).entryList(QDir::Files | QDir::Hidden),
        QStringList({ Installer, Installer + QStringLiteral(".sig") }));
    // Only the buffers of the transfer are held, whatever the size of the body.
    QVERIFY2(peak - before < 256 * 1024,
        qPrintable(QStringLiteral("%1 KiB above the start").arg(peak - before)));
}

#include "tst_largedownload.moc"
