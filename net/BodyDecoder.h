#pragma once

#include <QByteArray>
#include <QString>

#include <limits>
#include <zlib.h>

class QNetworkReply;
class QNetworkRequest;

// Decodes an HTTP body a piece at a time as it arrives, inflating it when the server sent it
// gzip- or deflate-encoded, and refuses it as soon as the body, as sent or decoded, would pass a
// limit. However far the server's bytes inflate, they are inflated only as far as the caller
// asks: a body is either collected whole (append) or handed on in pieces of a chosen size
// (feed and decode).
class BodyDecoder
{
public:
    static constexpr qint64 NoLimit = std::numeric_limits<qint64>::max();

    // Asks for the encodings that Qt itself would ask for. Qt then hands the body over as it
    // was sent instead of inflating it itself, a whole received piece at a time however far it
    // inflates.
    static void acceptEncodings(QNetworkRequest& request);

    explicit BodyDecoder(qint64 limit = NoLimit);
    ~BodyDecoder();
    BodyDecoder(const BodyDecoder&) = delete;
    BodyDecoder& operator=(const BodyDecoder&) = delete;

    // The value of the reply's Content-Encoding header, before the first piece; false for an
    // encoding that cannot be decoded.
    bool setEncoding(const QByteArray& contentEncoding);
    bool setEncodingOf(const QNetworkReply* reply);
    bool isEncoded() const { return inflating; }

    // Adds the next bytes as the server sent them and decodes them onto the body kept; false
    // when they do not decode or the body would grow past the limit. After a failure every
    // later call fails too.
    bool append(const QByteArray& bytes);
    const QByteArray& getBody() const { return body; }

    // Adds the next bytes as the server sent them, for decode to take; false when the body as
    // sent passes the limit.
    bool feed(const QByteArray& bytes);
    // Whether bytes fed have not all been decoded yet: either not yet read by the inflater, or
    // read but held back because the last piece was full.
    bool hasPendingInput() const { return inputOffset < input.size() || outputHeldBack; }
    // Decodes bytes fed until the piece holds maxSize bytes or they run out; false when they do
    // not decode or the body decoded so far passes the limit.
    bool decode(QByteArray& piece, int maxSize);

    // false when the body ended inside its compressed stream.
    bool finish();

    // The bytes as the server sent them, before any decoding.
    qint64 getReceivedSize() const { return receivedSize; }
    QString getErrorMessage() const { return errorMessage; }

private:
    bool inflateInto(QByteArray& piece, int maxSize);
    // Takes the rest of the input as padding after the last member: zero bytes, nothing else.
    bool skipPadding();
    bool startInflating(int windowBits);
    bool mayRetryAsRawDeflate() const;
    bool retryAsRawDeflate();
    // Drops the input that has been decoded and can no longer be read again.
    void dropDecodedInput();
    QString tooLarge() const;
    bool fail(const QString& text);

    qint64 limit = 0;
    QByteArray body;
    qint64 receivedSize = 0;
    qint64 decodedSize = 0;
    QString errorMessage;
    QByteArray encoding;
    z_stream stream {};
    bool inflating = false;
    bool streamEnded = false;
    // Zero bytes have come after the last member: only more of them may follow.
    bool padded = false;
    // The inflater filled the last piece and may hold more output for the input it has read.
    bool outputHeldBack = false;
    // Once tried, or once past the bytes where bad zlib framing would show.
    bool rawDeflateRuledOut = false;
    // Bytes fed, from the first not yet decoded; before the first decoded byte, from the start,
    // to be read again as raw deflate.
    QByteArray input;
    int inputOffset = 0;
};
