#include "SigningKeys.h"

#include "TestFiles.h"

#include <QProcess>
#include <QStringList>

SigningKeys::SigningKeys() = default;

bool SigningKeys::add(const QString& name, Kind kind)
{
    const QStringList algorithm = kind == Kind::Ed25519
        ? QStringList { QStringLiteral("-algorithm"), QStringLiteral("ed25519") }
        : QStringList { QStringLiteral("-algorithm"), QStringLiteral("EC"),
              QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:P-256") };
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
    return openssl({ QStringLiteral("pkeyutl"), QStringLiteral("-sign"), QStringLiteral("-rawin"),
        QStringLiteral("-inkey"), privateKey(name), QStringLiteral("-in"), file,
        QStringLiteral("-out"), file + QStringLiteral(".sig") });
}

QByteArray SigningKeys::sign(const QString& name, const QByteArray& data) const
{
    const QString input = dir.filePath(QStringLiteral("to-sign"));
    if (!TestFiles::write(input, data) || !signFile(name, input))
        return QByteArray();
    return TestFiles::read(input + QStringLiteral(".sig"));
}

bool SigningKeys::openssl(const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral("openssl"), arguments);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}
