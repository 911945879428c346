#include "BodyDecoder.h"

namespace {
// The most inflated bytes taken out of zlib at once.
constexpr int InflateStep = 64 * 1024;
// gzip or zlib framing, told apart by the stream's first bytes.
constexpr int FramedWindowBits = MAX_WBITS + 32;
// Bad zlib framing shows within the first bytes; only so many are kept to be read again.
constexpr qint64 RawDeflateProbe = 1024;
} // namespace

BodyDecoder::BodyDecoder(qint64 limit)
    : limit(limit)
{
}

BodyDecoder::~BodyDecoder()
{
    if (inflating)
        inflateEnd(&stream);
}

bool BodyDecoder::setEncoding(const QByteArray& contentEncoding)
{
    encoding = contentEncoding.trimmed().toLower();
    if (encoding.isEmpty() || encoding == "identity")
        return true;
    if (encoding == "gzip" || encoding == "x-gzip" || encoding == "deflate")
        return startInflating(FramedWindowBits);
    return fail(QStringLiteral("Unsupported Content-Encoding: %1")
                    .arg(QString::fromLatin1(contentEncoding)));
}

bool BodyDecoder::append(const QByteArray& bytes)
{
    if (!errorMessage.isEmpty())
        return false;
    receivedSize += bytes.size();
    // Compressed bytes that inflate to next to nothing would otherwise run on unchecked.
    if (receivedSize > limit)
        return fail(tooLarge());
    if (!inflating)
        return keep(bytes.constData(), bytes.size());
    if (mayRetryAsRawDeflate())
        beforeOutput += bytes;
    if (!inflateBytes(bytes))
        return false;
    if (receivedSize > RawDeflateProbe) {
        triedRawDeflate = true;
        beforeOutput.clear();
    }
    return true;
}

bool BodyDecoder::finish()
{
    if (!errorMessage.isEmpty())
        return false;
    if (inflating && !streamEnded) {
        return fail(QStringLiteral("Incomplete %1 body: the compressed stream ends early")
                        .arg(QString::fromLatin1(encoding)));
    }
    return true;
}

bool BodyDecoder::inflateBytes(const QByteArray& bytes)
{
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    char output[InflateStep];
    while (stream.avail_in > 0) {
        // A server may send several members one after the other, as gzip allows.
        if (streamEnded) {
            inflateReset(&stream);
            streamEnded = false;
        }
        stream.next_out = reinterpret_cast<Bytef*>(output);
        stream.avail_out = InflateStep;
        const int result = inflate(&stream, Z_NO_FLUSH);
        if (result == Z_DATA_ERROR && mayRetryAsRawDeflate())
            return retryAsRawDeflate();
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
            return fail(QStringLiteral("Failed to decode the %1 body: %2")
                            .arg(QString::fromLatin1(encoding),
                                QString::fromLatin1(stream.msg ? stream.msg : "invalid data")));
        }
        streamEnded = result == Z_STREAM_END;
        if (!keep(output, InflateStep - stream.avail_out))
            return false;
        if (result == Z_BUF_ERROR)
            break;
    }
    return true;
}

bool BodyDecoder::startInflating(int windowBits)
{
    stream = z_stream {};
    if (inflateInit2(&stream, windowBits) != Z_OK)
        return fail(QStringLiteral("Failed to start decoding the %1 body")
                        .arg(QString::fromLatin1(encoding)));
    inflating = true;
    return true;
}

bool BodyDecoder::mayRetryAsRawDeflate() const
{
    return encoding == "deflate" && !triedRawDeflate && body.isEmpty();
}

// Some servers send "deflate" bodies without the zlib framing that the name stands for.
bool BodyDecoder::retryAsRawDeflate()
{
    inflateEnd(&stream);
    inflating = false;
    triedRawDeflate = true;
    if (!startInflating(-MAX_WBITS))
        return false;
    const QByteArray again = beforeOutput;
    beforeOutput.clear();
    return inflateBytes(again);
}

bool BodyDecoder::keep(const char* data, qint64 size)
{
    if (body.size() + size > limit)
        return fail(tooLarge());
    body.append(data, static_cast<int>(size));
    return true;
}

QString BodyDecoder::tooLarge() const
{
    return QStringLiteral("Body larger than the limit of %1 bytes").arg(limit);
}

bool BodyDecoder::fail(const QString& text)
{
    if (errorMessage.isEmpty())
        errorMessage = text;
    return false;
}
