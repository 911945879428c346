#include "net/ReplyReader.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QTest>

#include <utility>

namespace {
using Sizes = std::pair<qlonglong, qlonglong>;

// A device that promises more bytes than it ever delivers.
class ShortDevice : public QBuffer
{
public:
    qint64 bytesAvailable() const override { return QBuffer::bytesAvailable() + 10; }
};
} // namespace

class TestReplyReader : public QObject
{
    Q_OBJECT

private slots:
    void copiesBodyInChunksWithProgress_data();
    void copiesBodyInChunksWithProgress();
    void stopsWhenDeviceDeliversNoMore();
    void withoutDeviceReportsNothing();

private:
    // Runs the reader to its end and delivers its queued reports, as the engine receives them.
    void run(ReplyReader& reader);

    QList<Sizes> progress;
    QList<Sizes> completions;
};

void TestReplyReader::run(ReplyReader& reader)
{
    progress.clear();
    completions.clear();
    connect(&reader, &ReplyReader::signalProgressChanged, this,
        [this](qlonglong read, qlonglong total) {
            progress.append({ read, total });
        });
    connect(
        &reader, &ReplyReader::signalWorkerComplete, this, [this](qlonglong read, qlonglong total) {
            completions.append({ read, total });
        });
    reader.start(QThread::InheritPriority);
    QVERIFY(reader.wait());
    QCoreApplication::sendPostedEvents();
}

void TestReplyReader::copiesBodyInChunksWithProgress_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("several MB") << 3 * 1024 * 1024 + 123;
    QTest::newRow("whole chunks") << 5 * 102400;
    QTest::newRow("under one chunk") << 1000;
    QTest::newRow("empty") << 0;
}

void TestReplyReader::copiesBodyInChunksWithProgress()
{
    QFETCH(int, size);
    QByteArray body(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        body[i] = char(i * 7 + i / 251);
    QBuffer device(&body);
    QVERIFY(device.open(QIODevice::ReadOnly));

    ReplyReader reader(&device);
    run(reader);

    QList<Sizes> expected;
    for (qlonglong read = 0; read < size;) {
        read = qMin<qlonglong>(read + 102400, size);
        expected.append({ read, size });
    }
    QCOMPARE(progress, expected);
    QCOMPARE(completions, QList<Sizes> { Sizes(size, size) });
    QVERIFY(reader.getBuffer() == body);
}

void TestReplyReader::stopsWhenDeviceDeliversNoMore()
{
    QByteArray body(150000, 'z');
    ShortDevice device;
    device.setBuffer(&body);
    QVERIFY(device.open(QIODevice::ReadOnly));

    ReplyReader reader(&device);
    run(reader);

    const QList<Sizes> expected { { 102400, 150010 }, { 150000, 150010 }, { 150000, 150010 } };
    QCOMPARE(progress, expected);
    QCOMPARE(completions, QList<Sizes> { Sizes(150000, 150010) });
    QCOMPARE(reader.getBuffer().size(), 150000);
}

void TestReplyReader::withoutDeviceReportsNothing()
{
    ReplyReader reader(nullptr);
    run(reader);
    QVERIFY(progress.isEmpty());
    QVERIFY(completions.isEmpty());
}

QTEST_GUILESS_MAIN(TestReplyReader)
#include "tst_replyreader.moc"
