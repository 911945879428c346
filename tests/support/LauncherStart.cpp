#include "LauncherStart.h"

#include "core/EditorLaunch.h"
#include "core/ProcessLauncher.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/RegistryFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTranslator>

namespace {
ProcessLauncher* application()
{
    return static_cast<ProcessLauncher*>(QCoreApplication::instance());
}

QJsonObject webEntry(const QString& type, const QString& version, const QString& url)
{
    return QJsonObject { { QStringLiteral("type"), type }, { QStringLiteral("version"), version },
        { QStringLiteral("url"), url } };
}
} // namespace

namespace LauncherStart {

QString documentPath()
{
    return QStringLiteral("/Zarmot/Launcher/UpdateInfo/updateinfo.json");
}

QByteArray updateDocument(const QString& newsVersion, const QString& newsUrl,
    const QString& howtoVersion, const QString& howtoUrl)
{
    const QJsonObject versions {
        { QStringLiteral("app_versions"),
            QJsonObject { { QStringLiteral("update_date"), QString() },
                { QStringLiteral("updates"), QJsonArray() } } },
        { QStringLiteral("web_versions"),
            QJsonArray { webEntry(QStringLiteral("newsweb"), newsVersion, newsUrl),
                webEntry(QStringLiteral("howtoweb"), howtoVersion, howtoUrl) } },
    };
    return QJsonDocument(QJsonObject { { QStringLiteral("1.0.0"), versions } }).toJson();
}

bool initialize(const TestHome& home, LocalHttpServer& server, const QByteArray& document,
    const QString& launcherVersion)
{
    if (!RegistryFixture(home).add(RegistryFixture::launcher(launcherVersion)))
        return false;
    server.serve(documentPath(), 200, document, "application/json");
    qputenv("ZARMOT_UPDATE_HOST", server.hostAndPort().toUtf8());
    qunsetenv("HTTP_PROXY");
    qunsetenv("HTTP_PROXY_CREDENTIALS");
    ProcessLauncher* launcher = application();
    QTranslator translator;
    if (!launcher->initialize(&translator))
        return false;
    QCoreApplication::removeTranslator(&translator);
    return EditorLaunch::setLocale(*launcher, QStringLiteral("en_US"));
}

} // namespace LauncherStart
