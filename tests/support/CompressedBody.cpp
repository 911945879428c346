/*
 * Builds compressed test bodies with zlib. encode() compresses its data in one go, while zeros()
 * joins a header, copies of one compressed block, an empty final block and a trailer whose
 * checksums are computed without going through the whole body.
 */
#include "CompressedBody.h"

#include <QtEndian>

#include <zlib.h>

namespace CompressedBody {

namespace {
constexpr int Mebibyte = 1024 * 1024;

// zlib reads the framing from this number: 16 added asks for a gzip wrapper, and a negative value
// for bare deflate data.
int windowBits(Framing framing)
{
    switch (framing) {
    case Framing::Gzip:
        return MAX_WBITS + 16;
    case Framing::Zlib:
        return MAX_WBITS;
    case Framing::RawDeflate:
        return -MAX_WBITS;
    }
    return MAX_WBITS;
}

// A fresh compressor's output for the data, ended with the flush given.
QByteArray deflateOnce(const QByteArray& data, Framing framing, int flush)
{
    z_stream stream {};
    deflateInit2(
        &stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits(framing), 9, Z_DEFAULT_STRATEGY);
    // deflate() is called only once, so the buffer must hold all of its output; the 64 extra bytes
    // leave room for the flush marker.
    QByteArray output(static_cast<int>(deflateBound(&stream, data.size())) + 64, Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(output.data());
    stream.avail_out = static_cast<uInt>(output.size());
    deflate(&stream, flush);
    output.truncate(output.size() - static_cast<int>(stream.avail_out));
    deflateEnd(&stream);
    return output;
}

QByteArray littleEndian(quint32 value)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToLittleEndian(value, bytes.data());
    return bytes;
}

QByteArray bigEndian(quint32 value)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToBigEndian(value, bytes.data());
    return bytes;
}
} // namespace

QByteArray encode(const QByteArray& data, Framing framing)
{
    return deflateOnce(data, framing, Z_FINISH);
}

QByteArray zeros(int mebibytes, Framing framing)
{
    const QByteArray block(Mebibyte, '\0');
    // After a full flush the compressor starts afresh, so every mebibyte compresses alike.
    const QByteArray compressed = deflateOnce(block, Framing::RawDeflate, Z_FULL_FLUSH);
    QByteArray body;
    body.reserve(compressed.size() * mebibytes + 32);
    if (framing == Framing::Gzip)
        body += QByteArray::fromHex("1f8b0800000000000003");
    else if (framing == Framing::Zlib)
        body += QByteArray::fromHex("78da");
    for (int i = 0; i < mebibytes; ++i)
        body += compressed;
    // The copies end in a flush, not in a final block, so this empty one is needed to close the
    // stream.
    body += deflateOnce(QByteArray(), Framing::RawDeflate, Z_FINISH);

    const uLong blockCrc = crc32(0, reinterpret_cast<const Bytef*>(block.constData()), Mebibyte);
    const uLong blockAdler
        = adler32(1, reinterpret_cast<const Bytef*>(block.constData()), Mebibyte);
    // These are the checksums of no data, 0 for CRC-32 and 1 for Adler-32. Each step below extends
    // them by one block.
    uLong crc = 0;
    uLong adler = 1;
    for (int i = 0; i < mebibytes; ++i) {
        crc = crc32_combine(crc, blockCrc, Mebibyte);
        adler = adler32_combine(adler, blockAdler, Mebibyte);
    }
    if (framing == Framing::Gzip) {
        body += littleEndian(static_cast<quint32>(crc));
        // gzip stores the length modulo 2^32, so 4096 MiB would give 0. The product is 64-bit
        // because an int would overflow from 2048 MiB on.
        body += littleEndian(static_cast<quint32>(qint64(mebibytes) * Mebibyte));
    } else if (framing == Framing::Zlib) {
        body += bigEndian(static_cast<quint32>(adler));
    }
    return body;
}

} // namespace CompressedBody
