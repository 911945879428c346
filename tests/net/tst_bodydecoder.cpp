#include <QtTest>

#include "net/BodyDecoder.h"
#include "tests/support/CompressedBody.h"

// The decoder hands a compressed body on in pieces of the caller's size, however the server's
// bytes were split on their way.
class TestBodyDecoder : public QObject
{
    Q_OBJECT

private slots:
    void decodesInPiecesWhateverTheSplit_data();
    void decodesInPiecesWhateverTheSplit();
    void takesZeroPaddingAndNothingElse_data();
    void takesZeroPaddingAndNothingElse();
};

using CompressedBody::Framing;
// Lets a Framing be stored in a test data column and fetched again.
Q_DECLARE_METATYPE(CompressedBody::Framing)

namespace {
// Text that compresses well: its last compressed bytes stand for far more than a small piece.
QByteArray repetitiveText()
{
    // Seven different lines in turn up to 512 KiB, then a run of 307200 equal bytes. Deflate
    // shrinks such a run about a thousandfold, so a few hundred input bytes stand for all of it.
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
    // Zero means the whole body in one chunk.
    QTest::addColumn<int>("feedSize");
    QTest::addColumn<int>("pieceSize");
    // The zlib and raw rows share the name "deflate", so the decoder has to tell the two apart by
    // the bytes.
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
        // 997 is odd and 4096 a power of two, so input chunks and output pieces do not fall into
        // step.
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
        // mid() shortens the last chunk to what is left.
        QVERIFY(decoder.feed(sent.mid(offset, step)));
        // As the download does: everything fed is decoded before more is read.
        while (decoder.hasPendingInput()) {
            // One feed can need many calls: over 831000 bytes in pieces of 100 take more than
            // 8300. Input must therefore count as pending while output is still held back, even if
            // every fed byte has been read.
            QVERIFY2(decoder.decode(piece, pieceSize), qPrintable(decoder.getErrorMessage()));
            QVERIFY(piece.size() <= pieceSize);
            decoded += piece;
        }
    }
    // decode cannot know that no more input will come, so the end of the stream is judged here.
    QVERIFY2(decoder.finish(), qPrintable(decoder.getErrorMessage()));
    // Sizes come first because a mismatch in them reads better than two huge texts.
    QCOMPARE(decoded.size(), text.size());
    QVERIFY(decoded == text);
    // Counts the compressed bytes as fed, not the decoded ones.
    QCOMPARE(decoder.getReceivedSize(), qint64(sent.size()));
}

// gzip(1) takes zero bytes after the last member as padding, as tape archives leave them, and
// refuses anything else there.
void TestBodyDecoder::takesZeroPaddingAndNothingElse_data()
{
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<int>("feedSize");
    // Empty when the body is taken.
    QTest::addColumn<QString>("failure");
    const QByteArray text = repetitiveText();
    const QByteArray gzip = CompressedBody::encode(text, Framing::Gzip);
    const QByteArray zeros(10000, '\0');
    QTest::newRow("gzip, then zeros") << QByteArray("gzip") << gzip + zeros << 0 << QString();
    QTest::newRow("gzip, then zeros, fed a byte at a time")
        << QByteArray("gzip") << gzip + zeros << 1 << QString();
    // The first chunk is exactly the gzip member, so the decoder has to remember across feeds that
    // it has ended.
    QTest::newRow("gzip, then zeros in their own pieces")
        << QByteArray("gzip") << gzip + zeros << gzip.size() << QString();
    QTest::newRow("gzip, then one zero") << QByteArray("gzip") << gzip + '\0' << 0 << QString();
    QTest::newRow("zlib, then zeros")
        << QByteArray("deflate") << CompressedBody::encode(text, Framing::Zlib) + zeros << 0
        << QString();
    const QString afterPadding
        = QStringLiteral("Failed to decode the gzip body: data after the zero padding");
    QTest::newRow("zeros, then a byte")
        << QByteArray("gzip") << gzip + zeros + 'x' << 0 << afterPadding;
    // The first chunk holds the member and 100 zeros; the stray byte comes in a later one, after
    // 9900 more zeros. That padding has begun must be remembered between feeds.
    QTest::newRow("zeros, then a byte in a later piece")
        << QByteArray("gzip") << gzip + zeros + 'x' << gzip.size() + 100 << afterPadding;
    // Gzip members may follow one another directly, but not once padding has begun.
    QTest::newRow("zeros, then another member")
        << QByteArray("gzip") << gzip + zeros + gzip << 0 << afterPadding;
    // zlib wants the first two bytes, read as one number, to be divisible by 31. Zero is, so the
    // check passes and the method field, 0 instead of 8, is what gets refused.
    QTest::newRow("zeros before any member")
        << QByteArray("gzip") << zeros + gzip << 0
        << QStringLiteral("Failed to decode the gzip body: unknown compression method");
    // Here the same check fails: "tr" is 0x7472, or 29810, which leaves 19 when divided by 31.
    QTest::newRow("other bytes after the member")
        << QByteArray("gzip") << gzip + "trailing" << 0
        << QStringLiteral("Failed to decode the gzip body: incorrect header check");
}

void TestBodyDecoder::takesZeroPaddingAndNothingElse()
{
    QFETCH(QByteArray, encoding);
    QFETCH(QByteArray, sent);
    QFETCH(int, feedSize);
    QFETCH(QString, failure);
    BodyDecoder decoder;
    QVERIFY(decoder.setEncoding(encoding));
    QByteArray decoded;
    QByteArray piece;
    // Once false, it ends both loops and skips finish, so the message compared below is the one
    // decode left.
    bool decodes = true;
    const int step = feedSize > 0 ? feedSize : sent.size();
    for (int offset = 0; decodes && offset < sent.size(); offset += step) {
        QVERIFY(decoder.feed(sent.mid(offset, step)));
        while (decodes && decoder.hasPendingInput()) {
            decodes = decoder.decode(piece, 64 * 1024);
            decoded += piece;
        }
    }
    decodes = decodes && decoder.finish();
    // Compared before the result, so that a mismatch prints the decoder's own text. A body that is
    // taken must leave the message empty.
    QCOMPARE(decoder.getErrorMessage(), failure);
    QCOMPARE(decodes, failure.isEmpty());
    if (decodes)
        QVERIFY(decoded == repetitiveText());
}

QTEST_GUILESS_MAIN(TestBodyDecoder)
#include "tst_bodydecoder.moc"
