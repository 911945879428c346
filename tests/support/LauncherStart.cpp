/*
 * Prepares what the launcher needs at its start, runs ProcessLauncher::initialize and then fixes
 * the language. The longer initialize puts the update document on the server first and hands the
 * rest to the shorter one, so both end in the same state.
 */
#include "LauncherStart.h"

#include <QTranslator>

#include "launcher/EditorLaunch.h"
#include "launcher/ProcessLauncher.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/RegistryFixture.h"
#include "tests/support/UpdateDocumentMaker.h"

namespace {
// The cast is unchecked: the process's application object must already exist and be a
// ProcessLauncher.
ProcessLauncher* application()
{
    return static_cast<ProcessLauncher*>(QCoreApplication::instance());
}
} // namespace

namespace LauncherStart {

QByteArray updateDocument(const QString& newsVersion, const QString& newsUrl,
    const QString& howtoVersion, const QString& howtoUrl)
{
    const QJsonArray webVersions {
        UpdateDocumentMaker::webVersion(QStringLiteral("newsweb"), newsVersion, newsUrl),
        UpdateDocumentMaker::webVersion(QStringLiteral("howtoweb"), howtoVersion, howtoUrl),
    };
    return UpdateDocumentMaker::withContent(UpdateDocumentMaker::content({}, webVersions));
}

bool initialize(const TestHome& home, LocalHttpServer& server, const QByteArray& document,
    const QString& launcherVersion)
{
    UpdateDocumentMaker::serve(server, document);
    return initialize(home, launcherVersion);
}

bool initialize(const TestHome& home, const QString& launcherVersion)
{
    if (!RegistryFixture(home).add(RegistryFixture::launcher(launcherVersion)))
        return false;
    qunsetenv("HTTP_PROXY");
    qunsetenv("HTTP_PROXY_CREDENTIALS");
    ProcessLauncher* launcher = application();
    QTranslator translator;
    if (!launcher->initialize(&translator))
        return false;
    // Taken out before setLocale runs, so that untranslated source texts apply; translator is a
    // local and ends with this function.
    QCoreApplication::removeTranslator(&translator);
    return EditorLaunch::setLocale(*launcher, QStringLiteral("en_US"));
}

} // namespace LauncherStart
