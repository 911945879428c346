/*
 * Checks a detached Ed25519 signature over a manifest made of a file's name and its SHA-256.
 * verify() hashes the file and hands the digest on to verifyDigest(), which a caller that already
 * has the digest can call directly. There the signature is read first, then the trusted keys, and
 * a single key that verifies the manifest is enough. Each refusal stores its text in errorMessage
 * and returns false, so the message is to be read after a false result.
 */
#include "SignatureVerifier.h"

#include <QFile>
#include <QFileInfo>

#include <memory>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <vector>

#include "platform/PlatformSettings.h"
#include "platform/Sha256.h"

namespace {

struct KeyDeleter
{
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyDeleter>;

struct ContextDeleter
{
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using Context = std::unique_ptr<EVP_MD_CTX, ContextDeleter>;

struct BioDeleter
{
    void operator()(BIO* bio) const { BIO_free(bio); }
};

// Every Ed25519 public key of the PEM file; keys of other kinds are passed over.
std::vector<Key> readTrustedKeys(const QString& path)
{
    std::vector<Key> keys;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return keys;
    const QByteArray pem = file.readAll();
    // The BIO reads straight from pem's buffer without copying it, so pem must outlive the BIO and
    // stay unchanged while keys are read.
    std::unique_ptr<BIO, BioDeleter> bio(BIO_new_mem_buf(pem.constData(), pem.size()));
    // The loop ends at the first null, be it the end of the data or a key block that cannot be
    // parsed; keys behind such a block do not count.
    while (Key key { PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr) }) {
        if (EVP_PKEY_id(key.get()) == EVP_PKEY_ED25519)
            keys.push_back(std::move(key));
    }
    // The reader ends on "no start line"; that is no failure of ours.
    ERR_clear_error();
    return keys;
}

bool verifiesWith(EVP_PKEY* key, const QByteArray& signature, const QByteArray& message)
{
    Context context(EVP_MD_CTX_new());
    // The digest argument stays null because Ed25519 does its own hashing; OpenSSL refuses a
    // digest named here.
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key) != 1)
        return false;
    const int result
        = EVP_DigestVerify(context.get(), reinterpret_cast<const uchar*>(signature.constData()),
            signature.size(), reinterpret_cast<const uchar*>(message.constData()), message.size());
    ERR_clear_error();
    // EVP_DigestVerify gives 0 for a mismatch and may give a negative value for other errors, so
    // only exactly 1 counts as verified.
    return result == 1;
}

bool anyKeyVerifies(
    const std::vector<Key>& keys, const QByteArray& signature, const QByteArray& message)
{
    for (const Key& key : keys) {
        if (verifiesWith(key.get(), signature, message))
            return true;
    }
    return false;
}

} // namespace

SignatureVerifier::SignatureVerifier(const QString& filePath)
    : filePath(filePath)
    , signatureFile(signaturePath(filePath))
{
}

void SignatureVerifier::setSignatureFile(const QString& path)
{
    signatureFile = path;
}

bool SignatureVerifier::verify()
{
    // Besides a missing file this turns away folders and FIFOs before the hashing opens them.
    if (!QFileInfo(filePath).isFile())
        return fail(QStringLiteral("the file cannot be read"));
    const QByteArray digest = Sha256::hexOfFile(filePath);
    if (digest.isEmpty())
        return fail(QStringLiteral("the file cannot be read"));
    return verifyDigest(digest);
}

bool SignatureVerifier::verifyDigest(const QByteArray& sha256Hex)
{
    if (!readSignature())
        return false;
    const QString keysPath = PlatformSettings::trustedKeysPath();
    const std::vector<Key> keys = readTrustedKeys(keysPath);
    if (keys.empty())
        return fail(QStringLiteral("no trusted keys in %1").arg(keysPath));
    // Only the last part of the path is signed: "/tmp/a/setup.run" gives "setup.run". A file may
    // move to another folder, but not change its name.
    const QString fileName = QFileInfo(filePath).fileName();
    if (!anyKeyVerifies(keys, signature, manifest(fileName, sha256Hex))) {
        return fail(QStringLiteral("the signature of the name %1 with SHA-256 %2 does not verify "
                                   "with any trusted key")
                        .arg(fileName, QString::fromLatin1(sha256Hex)));
    }
    return true;
}

QByteArray SignatureVerifier::manifest(const QString& fileName, const QByteArray& sha256Hex)
{
    return "zarmot-installer-signature-v1\n" + fileName.toUtf8() + '\n' + sha256Hex + '\n';
}

QString SignatureVerifier::signaturePath(const QString& filePath)
{
    return filePath + QStringLiteral(".sig");
}

bool SignatureVerifier::readSignature()
{
    const QString& path = signatureFile;
    if (!QFileInfo::exists(path))
        return fail(QStringLiteral("the signature file %1 is missing").arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("the signature file %1 cannot be read").arg(path));
    // The size is compared before reading, so a huge file is never loaded; the check after
    // readAll() catches a short read.
    if (file.size() != SignatureSize) {
        errorMessage = wrongSizeRefusal(filePath, file.size());
        return false;
    }
    signature = file.readAll();
    if (signature.size() != SignatureSize)
        return fail(QStringLiteral("the signature file %1 cannot be read").arg(path));
    return true;
}

QString SignatureVerifier::wrongSizeRefusal(const QString& filePath, qint64 size)
{
    return refusal(filePath,
        QStringLiteral("the signature is %1 bytes long instead of %2")
            .arg(size)
            .arg(SignatureSize));
}

bool SignatureVerifier::fail(const QString& check)
{
    errorMessage = refusal(filePath, check);
    return false;
}

QString SignatureVerifier::refusal(const QString& filePath, const QString& check)
{
    // Both values go in with one arg() call, so a "%2" inside the file path is not taken for a
    // placeholder.
    return QStringLiteral("Signature check failed for %1: %2").arg(filePath, check);
}
