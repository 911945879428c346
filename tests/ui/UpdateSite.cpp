#include "UpdateSite.h"

#include "core/Utility.h"
#include "platform/PlatformSettings.h"
#include "tests/support/RegistryFixture.h"
#include "tests/support/StandInProgram.h"
#include "tests/support/TestFiles.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace {
const QString Trusted = QStringLiteral("publisher.pem");
const QString Untrusted = QStringLiteral("stranger.pem");

} // namespace

UpdateSite::UpdateSite() = default;

bool UpdateSite::start()
{
    const QString trustedKeys = dir.filePath(QStringLiteral("trusted-keys.pem"));
    if (!dir.isValid() || !httpServer.start() || !makeKey(dir.filePath(Trusted), trustedKeys)
        || !makeKey(dir.filePath(Untrusted), dir.filePath(QStringLiteral("stranger-public.pem"))))
        return false;
    qputenv("ZARMOT_UPDATE_HOST", httpServer.hostAndPort().toUtf8());
    qputenv("ZARMOT_TRUSTED_KEYS", QFile::encodeName(trustedKeys));
    return true;
}

void UpdateSite::publish(const QList<Offer>& offers)
{
    QJsonArray updates;
    for (const Offer& offer : offers) {
        const QJsonObject target { { QStringLiteral("target"),
                                       PlatformSettings::targetSystemName() },
            { QStringLiteral("url"), offer.url }, { QStringLiteral("filename"), offer.fileName } };
        updates.append(QJsonObject { { QStringLiteral("appl_type"), offer.applType },
            { QStringLiteral("appl_name"), offer.applName },
            { QStringLiteral("version"), offer.version },
            { QStringLiteral("targets"), QJsonArray { target } } });
    }
    const QJsonObject appVersions { { QStringLiteral("update_date"), QStringLiteral("2026/12/01") },
        { QStringLiteral("updates"), updates } };
    const QJsonObject content { { QStringLiteral("app_versions"), appVersions },
        { QStringLiteral("web_versions"), QJsonArray() } };
    const QJsonObject root { { QStringLiteral("1.0.0"), content } };
    httpServer.serve(QStringLiteral("/Zarmot/Launcher/UpdateInfo/updateinfo.json"), 200,
        QJsonDocument(root).toJson(), "application/json");
}

bool UpdateSite::addInstaller(
    const QString& fileName, const QByteArray& script, Delivery delivery, Signature signature)
{
    const QString file = dir.filePath(fileName);
    const QString key = dir.filePath(signature == Signature::Trusted ? Trusted : Untrusted);
    if (!TestFiles::write(file, script) || !sign(key, file))
        return false;
    QFile signatureFile(file + QStringLiteral(".sig"));
    if (!signatureFile.open(QIODevice::ReadOnly))
        return false;
    const QString path = installerPath(fileName);
    httpServer.serve(path + QStringLiteral(".sig"), 200, signatureFile.readAll());
    switch (delivery) {
    case Delivery::AtOnce:
        httpServer.serve(path, 200, script);
        break;
    case Delivery::Slowly:
        // A few chunks some way apart: the download dialog is on top for a while.
        httpServer.serveSlowly(path, script, qMax(1, script.size() / 8), 40);
        break;
    case Delivery::Never:
        httpServer.serveNeverAnswered(path);
        break;
    }
    return true;
}

QString UpdateSite::installerPath(const QString& fileName)
{
    return QStringLiteral("/installers/") + fileName;
}

UpdateSite::Offer UpdateSite::editor(const QString& version, const QString& fileName)
{
    return { QStringLiteral("editor"), QStringLiteral("Zarmot Editor ") + getMajorMinor(version),
        version, installerPath(fileName), fileName };
}

UpdateSite::Offer UpdateSite::launcher(const QString& version, const QString& fileName)
{
    return { QStringLiteral("launcher"), QStringLiteral("Zarmot Launcher"), version,
        installerPath(fileName), fileName };
}

QByteArray UpdateSite::registering(const QString& iniPath, const RegistryProduct& product)
{
    const QByteArray ini = StandInProgram::quoted(iniPath);
    // The group goes on a line of its own, however the file ended.
    return "printf '\\n' >> " + ini + "\ncat >> " + ini + " <<'END_OF_GROUP'\n"
        + RegistryFixture::iniText(product) + "END_OF_GROUP\n";
}

QByteArray UpdateSite::unregistering(const QString& iniPath, const QString& subkey)
{
    const QByteArray ini = StandInProgram::quoted(iniPath);
    const QByteArray group = StandInProgram::quoted(QLatin1Char('[') + subkey + QLatin1Char(']'));
    return "awk -v group=" + group + " '/^\\[/ { skip = ($0 == group) } !skip' " + ini + " > " + ini
        + ".new && mv " + ini + ".new " + ini;
}

bool UpdateSite::makeKey(const QString& keyPath, const QString& publicPath) const
{
    if (QProcess::execute(QStringLiteral("openssl"),
            { QStringLiteral("genpkey"), QStringLiteral("-algorithm"), QStringLiteral("ed25519"),
                QStringLiteral("-out"), keyPath })
        != 0)
        return false;
    return QProcess::execute(QStringLiteral("openssl"),
               { QStringLiteral("pkey"), QStringLiteral("-in"), keyPath, QStringLiteral("-pubout"),
                   QStringLiteral("-out"), publicPath })
        == 0;
}

bool UpdateSite::sign(const QString& keyPath, const QString& file) const
{
    return QProcess::execute(QStringLiteral("openssl"),
               { QStringLiteral("pkeyutl"), QStringLiteral("-sign"), QStringLiteral("-rawin"),
                   QStringLiteral("-inkey"), keyPath, QStringLiteral("-in"), file,
                   QStringLiteral("-out"), file + QStringLiteral(".sig") })
        == 0;
}
