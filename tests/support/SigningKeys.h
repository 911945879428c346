#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// Key pairs and signatures made with the openssl command line, in a temporary folder that goes
// with the object: publishers sign installers into "<file>.sig", as the update site serves them,
// and the launcher trusts the public keys of the file named in ZARMOT_TRUSTED_KEYS.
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

    // Signs the file with the named private key into "<file>.sig".
    bool signFile(const QString& name, const QString& file) const;
    // The signature of the bytes with the named private key; empty when openssl failed (it
    // cannot sign empty input).
    QByteArray sign(const QString& name, const QByteArray& data) const;

private:
    static bool openssl(const QStringList& arguments);

    QTemporaryDir dir;
};
