#pragma once

#include <QByteArray>
#include <QString>

#include <zlib.h>

// Collects an HTTP body a piece at a time as it arrives, inflating it when the server sent it
// gzip- or deflate-encoded, and refuses it as soon as the body, as sent or decoded, would pass a
// limit. Only a few tens of kilobytes beyond the body are ever held, however far the server's
// bytes inflate.
class BodyDecoder
{
public:
    explicit BodyDecoder(qint64 limit);
    ~BodyDecoder();
    BodyDecoder(const BodyDecoder&) = delete;
    BodyDecoder& operator=(const BodyDecoder&) = delete;

    // The value of the reply's Content-Encoding header, before the first piece; false for an
    // encoding that cannot be decoded.
    bool setEncoding(const QByteArray& contentEncoding);
    // Adds the next bytes as the server sent them; false when they do not decode or the body
    // would grow past the limit. After a failure every later call fails too.
    bool append(const QByteArray& bytes);
    // false when the body ended inside its compressed stream.
    bool finish();

    const QByteArray& getBody() const { return body; }
    // The bytes as the server sent them, before any decoding.
    qint64 getReceivedSize() const { return receivedSize; }
    QString getErrorMessage() const { return errorMessage; }

private:
    bool inflateBytes(const QByteArray& bytes);
    bool startInflating(int windowBits);
    bool mayRetryAsRawDeflate() const;
    bool retryAsRawDeflate();
    bool keep(const char* data, qint64 size);
    QString tooLarge() const;
    bool fail(const QString& text);

    qint64 limit = 0;
    QByteArray body;
    qint64 receivedSize = 0;
    QString errorMessage;
    QByteArray encoding;
    z_stream stream {};
    bool inflating = false;
    bool streamEnded = false;
    bool triedRawDeflate = false;
    // What came before the first decoded byte, to read it again as raw deflate.
    QByteArray beforeOutput;
};
