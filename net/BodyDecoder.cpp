#include "BodyDecoder.h"

#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>

namespace {
// The most inflated bytes added to a collected body at once.
constexpr int InflateStep = 64 * 1024;
// gzip or zlib framing, told apart by the stream's first bytes.
constexpr int FramedWindowBits = MAX_WBITS + 32;
// Bad zlib framing shows within the first bytes; only so many are kept to be read again.
constexpr qint64 RawDeflateProbe = 1024;
} // namespace

void BodyDecoder::acceptEncodings(QNetworkRequest& request)
{
    request.setRawHeader("Accept-Encoding", "gzip, deflate");
}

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

bool BodyDecoder::setEncodingOf(const QNetworkReply* reply)
{
    return setEncoding(reply->rawHeader("Content-Encoding"));
}

bool BodyDecoder::append(const QByteArray& bytes)
{
    if (!feed(bytes))
        return false;
    QByteArray piece;
    while (hasPendingInput()) {
        if (!decode(piece, InflateStep))
            return false;
        body += piece;
    }
    return true;
}

bool BodyDecoder::feed(const QByteArray& bytes)
{
    if (!errorMessage.isEmpty())
        return false;
    receivedSize += bytes.size();
    // Compressed bytes that inflate to next to nothing would otherwise run on unchecked.
    if (receivedSize > limit)
        return fail(tooLarge());
    dropDecodedInput();
    input += bytes;
    return true;
}

bool BodyDecoder::decode(QByteArray& piece, int maxSize)
{
    piece.clear();
    if (!errorMessage.isEmpty())
        return false;
    if (inflating) {
        if (!inflateInto(piece, maxSize))
            return false;
    } else if (inputOffset == 0 && input.size() <= maxSize) {
        // The common case passes the bytes on without a copy.
        piece.swap(input);
    } else {
        piece = input.mid(inputOffset, maxSize);
        inputOffset += piece.size();
    }
    decodedSize += piece.size();
    if (decodedSize > limit)
        return fail(tooLarge());
    dropDecodedInput();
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

bool BodyDecoder::inflateInto(QByteArray& piece, int maxSize)
{
    piece.resize(maxSize);
    int filled = 0;
    while (filled < maxSize && hasPendingInput()) {
        if (streamEnded) {
            // As gzip(1) does, zero bytes after the last member are taken as padding.
            if (padded || input.at(inputOffset) == '\0') {
                if (!skipPadding())
                    return false;
                continue;
            }
            // A server may send several members one after the other, as gzip allows.
            inflateReset(&stream);
            streamEnded = false;
        }
        const uInt available = static_cast<uInt>(input.size() - inputOffset);
        stream.next_in
            = reinterpret_cast<Bytef*>(const_cast<char*>(input.constData()) + inputOffset);
        stream.avail_in = available;
        stream.next_out = reinterpret_cast<Bytef*>(piece.data() + filled);
        stream.avail_out = static_cast<uInt>(maxSize - filled);
        const int result = inflate(&stream, Z_NO_FLUSH);
        if (result == Z_DATA_ERROR && filled == 0 && mayRetryAsRawDeflate()) {
            if (!retryAsRawDeflate())
                return false;
            continue;
        }
        outputHeldBack = false;
        // Only asked for held-back output, and there was none: more input is needed.
        if (result == Z_BUF_ERROR && available == 0)
            break;
        // With input and room for output, inflate always moves on; anything else is bad data.
        if (result != Z_OK && result != Z_STREAM_END) {
            return fail(QStringLiteral("Failed to decode the %1 body: %2")
                            .arg(QString::fromLatin1(encoding),
                                QString::fromLatin1(stream.msg ? stream.msg : "invalid data")));
        }
        streamEnded = result == Z_STREAM_END;
        inputOffset += static_cast<int>(available - stream.avail_in);
        filled = maxSize - static_cast<int>(stream.avail_out);
        // The last input bytes may stand for more than the piece had room for.
        outputHeldBack = !streamEnded && stream.avail_out == 0;
    }
    piece.truncate(filled);
    return true;
}

bool BodyDecoder::skipPadding()
{
    padded = true;
    const auto isZero = [](char byte) { return byte == '\0'; };
    if (!std::all_of(input.constBegin() + inputOffset, input.constEnd(), isZero)) {
        return fail(QStringLiteral("Failed to decode the %1 body: data after the zero padding")
                        .arg(QString::fromLatin1(encoding)));
    }
    inputOffset = input.size();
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
    return encoding == "deflate" && !rawDeflateRuledOut && decodedSize == 0
        && inputOffset <= RawDeflateProbe;
}

// Some servers send "deflate" bodies without the zlib framing that the name stands for.
bool BodyDecoder::retryAsRawDeflate()
{
    inflateEnd(&stream);
    inflating = false;
    rawDeflateRuledOut = true;
    inputOffset = 0;
    return startInflating(-MAX_WBITS);
}

void BodyDecoder::dropDecodedInput()
{
    if (inputOffset == 0 || mayRetryAsRawDeflate())
        return;
    rawDeflateRuledOut = true;
    input.remove(0, inputOffset);
    inputOffset = 0;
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
