#pragma once

#include <QByteArray>
#include <QString>

// Trusts a file only when its detached Ed25519 signature ("<file>.sig", 64 raw bytes) verifies
// against one of the publishers' public keys in the trusted-keys PEM file. What is signed is a
// short manifest that names the file and holds the SHA-256 of its bytes, so that a signed
// installer cannot pass for another and a file of any size is checked in bounded memory. A
// missing or empty keys file trusts nobody.
class SignatureVerifier
{
public:
    static constexpr int SignatureSize = 64;

    explicit SignatureVerifier(const QString& filePath);

    // A download checks its files under temporary names before they get their own: the
    // signature is then read from elsewhere, and the manifest still names the file.
    void setSignatureFile(const QString& path);
    // Hashes the file and checks its signature.
    bool verify();
    // Checks the signature for the file's hash, taken while the file was written.
    bool verifyDigest(const QByteArray& sha256Hex);
    // Names the file and the check that failed.
    QString getErrorMessage() const { return errorMessage; }

    static QString signaturePath(const QString& filePath);
    // The refusal of a signature of the wrong size, as the checks give it.
    static QString wrongSizeRefusal(const QString& filePath, qint64 size);
    // "zarmot-installer-signature-v1\n<file name>\n<lowercase hex SHA-256>\n", in UTF-8.
    static QByteArray manifest(const QString& fileName, const QByteArray& sha256Hex);

private:
    bool readSignature();
    bool fail(const QString& check);
    static QString refusal(const QString& filePath, const QString& check);

    QString filePath;
    QString signatureFile;
    QByteArray signature;
    QString errorMessage;
};
