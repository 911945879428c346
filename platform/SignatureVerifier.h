#pragma once

#include <QByteArray>
#include <QString>

// Trusts a file only when its detached Ed25519 signature ("<file>.sig", 64 raw bytes) verifies
// against one of the publishers' public keys in the trusted-keys PEM file. A missing or empty
// keys file trusts nobody.
class SignatureVerifier
{
public:
    static constexpr int SignatureSize = 64;

    explicit SignatureVerifier(const QString& filePath);

    bool verify();
    // Names the file and the check that failed.
    QString getErrorMessage() const { return errorMessage; }

    static QString signaturePath(const QString& filePath);

private:
    bool readSignature();
    bool fail(const QString& check);

    QString filePath;
    QByteArray signature;
    QString errorMessage;
};
