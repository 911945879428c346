/*
 * Wraps one OpenSSL digest context that is set up on construction, fed by addData and finished by
 * hexResult; hexOfFile runs that sequence over a file in pieces of 1 MiB.
 */
#include "Sha256.h"

#include <QFile>

#include <openssl/evp.h>

namespace {
const qint64 ReadSize = 1024 * 1024;
} // namespace

Sha256::Sha256()
    : context(EVP_MD_CTX_new())
{
    EVP_DigestInit_ex(context, EVP_sha256(), nullptr);
}

Sha256::~Sha256()
{
    EVP_MD_CTX_free(context);
}

void Sha256::addData(const char* data, qint64 size)
{
    EVP_DigestUpdate(context, data, size_t(size));
}

QByteArray Sha256::hexResult()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context, digest, &length) != 1)
        return QByteArray();
    return QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex();
}

QByteArray Sha256::hexOfFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    Sha256 hash;
    QByteArray piece(int(ReadSize), Qt::Uninitialized);
    for (;;) {
        const qint64 read = file.read(piece.data(), ReadSize);
        if (read < 0)
            return QByteArray();
        // Zero bytes read is the end of the file, so an empty file still gets a digest of 64 hex
        // digits, unlike a failed read.
        if (read == 0)
            return hash.hexResult();
        hash.addData(piece.constData(), read);
    }
}
