#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// Key pairs and signatures made with the openssl command line, in a temporary folder that goes
// with the object: publishers sign installers into "<file>.sig", as the update site serves them,
// and the launcher trusts the public keys of the file named in ZARMOT_TRUSTED_KEYS. An
// installer's signature is made over the manifest "zarmot-installer-signature-v1\n<file
// name>\n<lowercase hex SHA-256>\n", spelled out here on its own.
//
//     SigningKeys keys;
//     QVERIFY(keys.add(QStringLiteral("publisher")));
//     qputenv("ZARMOT_TRUSTED_KEYS",
//     QFile::encodeName(keys.publicKey(QStringLiteral("publisher"))));
//     QVERIFY(keys.signFile(QStringLiteral("publisher"), installer));
class SigningKeys
{
public:
    enum class Kind { Ed25519, EcP256 };

    SigningKeys();

    bool isValid() const { return dir.isValid(); }
    // Makes the key pair of that name: the private key "<name>.pem" and its public key
    // "<name>.pub", each in PEM.
    bool add(const QString& name, Kind kind = Kind::Ed25519);
    QString privateKey(const QString& name) const;
    QString publicKey(const QString& name) const;

    // Signs the file as an installer of its own name with the named private key, into
    // "<file>.sig".
    bool signFile(const QString& name, const QString& file) const;
    // The signature of an installer of that file name and those bytes.
    QByteArray signInstaller(
        const QString& name, const QString& fileName, const QByteArray& bytes) const;
    QByteArray signManifest(
        const QString& name, const QString& fileName, const QByteArray& sha256Hex) const;
    // The signature of the bytes themselves with the named private key; empty when openssl
    // failed (it cannot sign empty input).
    QByteArray sign(const QString& name, const QByteArray& data) const;

private:
    static bool openssl(const QStringList& arguments);

    QTemporaryDir dir;
};
