#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

#include <utility>

#include "net/BinaryFileWriter.h"
#include "net/ReplyReader.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TestFiles.h"

namespace {
using Sizes = std::pair<qlonglong, qlonglong>;

// The i / 251 term keeps the pattern from repeating every 256 bytes: byte 0 is 0, but byte 256 is
// 1793 cut to 1. Lost or swapped pieces therefore show up in a comparison.
QByteArray patterned(int size)
{
    QByteArray body(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        body[i] = char(i * 7 + i / 251);
    return body;
}
} // namespace

class TestReplyReader : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void writesPiecesAsTheyCome_data();
    void writesPiecesAsTheyCome();
    void reportsFailedWrite();
    void stopLeavesTheRestUnwritten();

private:
    // Collects the reader's queued reports, as the engine receives them.
    void listen(ReplyReader& reader);
    void finish(ReplyReader& reader);

    QScopedPointer<QTemporaryDir> dir;
    QList<Sizes> progress;
    QList<Sizes> completions;
};

void TestReplyReader::init()
{
    dir.reset(new QTemporaryDir);
    QVERIFY(dir->isValid());
    progress.clear();
    completions.clear();
}

// The test object is the connections' context, so the lambdas run in its thread and the lists need
// no lock.
void TestReplyReader::listen(ReplyReader& reader)
{
    connect(&reader, &ReplyReader::signalProgressChanged, this,
        [this](qlonglong read, qlonglong total) {
            progress.append({ read, total });
        });
    connect(
        &reader, &ReplyReader::signalWorkerComplete, this, [this](qlonglong read, qlonglong total) {
            completions.append({ read, total });
        });
}

void TestReplyReader::finish(ReplyReader& reader)
{
    QVERIFY(reader.wait(60000));
    // wait() runs no event loop, so reports may still be queued here; without this call the lists
    // could miss them.
    QCoreApplication::sendPostedEvents();
}

void TestReplyReader::writesPiecesAsTheyCome_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("pieceSize");
    QTest::addColumn<bool>("announced");
    QTest::newRow("several MB, announced") << 3 * 1024 * 1024 + 123 << 65536 << true;
    QTest::newRow("several MB, no length") << 3 * 1024 * 1024 + 123 << 65536 << false;
    QTest::newRow("one piece") << 1000 << 1000 << true;
    // With no piece appended, no progress is expected, only one completion of (0, 0).
    QTest::newRow("empty") << 0 << 1 << true;
}

void TestReplyReader::writesPiecesAsTheyCome()
{
    QFETCH(int, size);
    QFETCH(int, pieceSize);
    QFETCH(bool, announced);
    const QByteArray body = patterned(size);
    const QString target = dir->filePath(QStringLiteral("setup.sh"));
    BinaryFileWriter writer(target);
    QVERIFY(writer.createFile());
    ReplyReader reader(&writer, announced ? size : -1);
    listen(reader);
    reader.start();
    for (int offset = 0; offset < size; offset += pieceSize)
        reader.append(body.mid(offset, pieceSize));
    reader.closeInput();
    finish(reader);

    QVERIFY(!reader.hasFailed());
    QCOMPARE(reader.pendingBytes(), qint64(0));
    QList<Sizes> expected;
    // One report per piece, the last cut to the body's size: 3145851 bytes in pieces of 65536 make
    // 48 full steps and one of 123.
    for (int written = 0; written < size;) {
        written = qMin(written + pieceSize, size);
        expected.append({ written, announced ? size : -1 });
    }
    QCOMPARE(progress, expected);
    // The total is the real size here, even where -1 was announced.
    QCOMPARE(completions, QList<Sizes> { Sizes(size, size) });
    QCOMPARE(TestFiles::read(writer.temporaryPath()), body);
}

void TestReplyReader::reportsFailedWrite()
{
    BinaryFileWriter writer(dir->filePath(QStringLiteral("setup.sh")));
    QVERIFY(writer.createFile());
    ReplyReader reader(&writer, 3 * 1024 * 1024);
    listen(reader);
    // Three pieces of 1 MiB cannot all fit under this limit, so a write must fail.
    FileSizeLimit limit(1024 * 1024);
    QVERIFY(limit.isActive());
    reader.start();
    for (int i = 0; i < 3; ++i)
        reader.append(patterned(1024 * 1024));
    finish(reader);
    // The thread ends on the failure without waiting for the end of the input.
    QVERIFY(reader.hasFailed());
    QCOMPARE(completions.size(), 1);
    QVERIFY(completions.first().first < 3 * 1024 * 1024);
    QCOMPARE(writer.getErrorMessage(),
        QStringLiteral("Failed to write: %1").arg(dir->filePath(QStringLiteral("setup.sh"))));
}

void TestReplyReader::stopLeavesTheRestUnwritten()
{
    BinaryFileWriter writer(dir->filePath(QStringLiteral("setup.sh")));
    QVERIFY(writer.createFile());
    ReplyReader reader(&writer, -1);
    listen(reader);
    reader.start();
    reader.append("first");
    // Stopping before the first piece is taken could leave that one unwritten too.
    QTRY_COMPARE(reader.pendingBytes(), qint64(0));
    reader.stop();
    reader.append("second");
    finish(reader);
    // "first" has 5 bytes; had "second" been written as well, the count would be 11.
    QCOMPARE(completions, QList<Sizes> { Sizes(5, 5) });
}

QTEST_GUILESS_MAIN(TestReplyReader)
#include "tst_replyreader.moc"
