/*
 * Runs the openssl command line on files in the object's temporary folder to make key pairs and
 * signatures. Both installer functions reduce their input to a file name and a SHA-256, then pass
 * through signManifest to sign, so the same name and bytes give the same signed text. A key must
 * have been made by add before its name can sign. Failures come back as false or as an empty
 * array.
 */
#include "SigningKeys.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include "TestFiles.h"

SigningKeys::SigningKeys() = default;

bool SigningKeys::add(const QString& name, Kind kind)
{
    const QStringList algorithm = kind == Kind::Ed25519
        ? QStringList { QStringLiteral("-algorithm"), QStringLiteral("ed25519") }
        : QStringList { QStringLiteral("-algorithm"), QStringLiteral("EC"),
              QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:P-256") };
    // The public key is derived from the private key file, so the second command runs only once
    // the first has succeeded.
    return openssl(QStringList { QStringLiteral("genpkey") } + algorithm
               + QStringList { QStringLiteral("-out"), privateKey(name) })
        && openssl({ QStringLiteral("pkey"), QStringLiteral("-in"), privateKey(name),
            QStringLiteral("-pubout"), QStringLiteral("-out"), publicKey(name) });
}

QString SigningKeys::privateKey(const QString& name) const
{
    return dir.filePath(name + QStringLiteral(".pem"));
}

QString SigningKeys::publicKey(const QString& name) const
{
    return dir.filePath(name + QStringLiteral(".pub"));
}

bool SigningKeys::signFile(const QString& name, const QString& file) const
{
    QFile input(file);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!input.open(QIODevice::ReadOnly) || !hash.addData(&input))
        return false;
    // Only the last part of the path enters the manifest: "/tmp/a/setup.run" is signed as
    // "setup.run", so a copy under another name no longer matches the signature.
    const QByteArray signature
        = signManifest(name, QFileInfo(file).fileName(), hash.result().toHex());
    // An empty signature means that signing failed; no ".sig" is written then, and one from an
    // earlier call stays as it was.
    return !signature.isEmpty() && TestFiles::write(file + QStringLiteral(".sig"), signature);
}

QByteArray SigningKeys::signInstaller(
    const QString& name, const QString& fileName, const QByteArray& bytes) const
{
    return signManifest(
        name, fileName, QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QByteArray SigningKeys::signManifest(
    const QString& name, const QString& fileName, const QByteArray& sha256Hex) const
{
    return sign(
        name, "zarmot-installer-signature-v1\n" + fileName.toUtf8() + '\n' + sha256Hex + '\n');
}

QByteArray SigningKeys::sign(const QString& name, const QByteArray& data) const
{
    // pkeyutl -rawin wants a regular file to read, not a pipe.
    const QString input = dir.filePath(QStringLiteral("to-sign"));
    // These two names are reused by every call, so calls on one object must not overlap.
    const QString output = input + QStringLiteral(".sig");
    if (!TestFiles::write(input, data)
        || !openssl({ QStringLiteral("pkeyutl"), QStringLiteral("-sign"), QStringLiteral("-rawin"),
            QStringLiteral("-inkey"), privateKey(name), QStringLiteral("-in"), input,
            QStringLiteral("-out"), output }))
        return QByteArray();
    return TestFiles::read(output);
}

bool SigningKeys::openssl(const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral("openssl"), arguments);
    // Waits without a time limit. The exit status is checked first because the exit code means
    // nothing after a crash.
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}
