#pragma once

#include <QByteArray>

// Bodies as a server sends them with a Content-Encoding.
namespace CompressedBody {
enum class Framing { Gzip, Zlib, RawDeflate };

QByteArray encode(const QByteArray& data, Framing framing);
// mebibytes MiB of zero bytes, compressed about a thousand to one: one compressed mebibyte
// repeated, so it takes milliseconds where compressing the whole would take seconds.
QByteArray zeros(int mebibytes, Framing framing);
} // namespace CompressedBody
