#include "net/BodyDecoder.h"
#include "tests/support/CompressedBody.h"

#include <QtTest>

// The decoder hands a compressed body on in pieces of the caller's size, however the server's
// bytes were split on their way.
class TestBodyDecoder : public QObject
{
    Q_OBJECT

private slots:
    void decodesInPiecesWhateverTheSplit_data();
    void decodesInPiecesWhateverTheSplit();
};

using CompressedBody::Framing;
Q_DECLARE_METATYPE(CompressedBody::Framing)

namespace {
// Text that compresses well: its last compressed bytes stand for far more than a small piece.
QByteArray repetitiveText()
{
    QByteArray text;
    for (int line = 0; text.size() < 512 * 1024; ++line)
        text += "echo line " + QByteArray::number(line % 7) + '\n';
    return text + QByteArray(300 * 1024, 'a');
}
} // namespace

void TestBodyDecoder::decodesInPiecesWhateverTheSplit_data()
{
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<Framing>("framing");
    QTest::addColumn<int>("feedSize");
    QTest::addColumn<int>("pieceSize");
    const struct
    {
        const char* name;
        QByteArray encoding;
        Framing framing;
    } encodings[] = {
        { "gzip", "gzip", Framing::Gzip },
        { "zlib", "deflate", Framing::Zlib },
        { "raw deflate", "deflate", Framing::RawDeflate },
    };
    for (const auto& encoding : encodings) {
        // Everything at once, taken in small pieces: the last input is read long before the
        // output it stands for has been handed on.
        QTest::addRow("%s, fed whole, small pieces", encoding.name)
            << encoding.encoding << encoding.framing << 0 << 100;
        QTest::addRow("%s, fed whole, large pieces", encoding.name)
            << encoding.encoding << encoding.framing << 0 << 1024 * 1024;
        QTest::addRow("%s, fed a byte at a time", encoding.name)
            << encoding.encoding << encoding.framing << 1 << 64 * 1024;
        QTest::addRow("%s, fed in odd chunks", encoding.name)
            << encoding.encoding << encoding.framing << 997 << 4096;
    }
}

void TestBodyDecoder::decodesInPiecesWhateverTheSplit()
{
    QFETCH(QByteArray, encoding);
    QFETCH(Framing, framing);
    QFETCH(int, feedSize);
    QFETCH(int, pieceSize);
    const QByteArray text = repetitiveText();
    const QByteArray sent = CompressedBody::encode(text, framing);

    BodyDecoder decoder;
    QVERIFY(decoder.setEncoding(encoding));
    QByteArray decoded;
    QByteArray piece;
    const int step = feedSize > 0 ? feedSize : sent.size();
    for (int offset = 0; offset < sent.size(); offset += step) {
        QVERIFY(decoder.feed(sent.mid(offset, step)));
        // As the download does: everything fed is decoded before more is read.
        while (decoder.hasPendingInput()) {
            QVERIFY2(decoder.decode(piece, pieceSize), qPrintable(decoder.getErrorMessage()));
            QVERIFY(piece.size() <= pieceSize);
            decoded += piece;
        }
    }
    QVERIFY2(decoder.finish(), qPrintable(decoder.getErrorMessage()));
    QCOMPARE(decoded.size(), text.size());
    QVERIFY(decoded == text);
    QCOMPARE(decoder.getReceivedSize(), qint64(sent.size()));
}

QTEST_GUILESS_MAIN(TestBodyDecoder)
#include "tst_bodydecoder.moc"
