#pragma once

#include <QByteArray>
#include <QString>

class LocalHttpServer;
class TestHome;

// Starts the test's application object as the program starts: a launcher entry in the home's
// uninstall key, the update document served by a LocalHttpServer (UpdateDocumentMaker::serve), no
// proxy, then ProcessLauncher::initialize. The language is then pinned to "en_US" (state file
// and no translator), so that the texts and server paths do not follow the machine's locale.
//
//     LocalHttpServer server;
//     QVERIFY(server.start());
//     QVERIFY(LauncherStart::initialize(testHome(), server,
//         LauncherStart::updateDocument(QStringLiteral("1.0.0.2"), server.url("/news.htm"),
//             QStringLiteral("1.0.0.3"), server.url("/howto.htm"))));
namespace LauncherStart {
// An update document that offers no application version and the news and how-to pages at these
// versions and addresses.
QByteArray updateDocument(const QString& newsVersion, const QString& newsUrl,
    const QString& howtoVersion, const QString& howtoUrl);
// The launcher entry written is RegistryFixture::launcher(launcherVersion).
bool initialize(const TestHome& home, LocalHttpServer& server, const QByteArray& document,
    const QString& launcherVersion = QStringLiteral("0.3.7"));
// The same for a test that serves the update document itself (an UpdateSite) and has named its
// server in ZARMOT_UPDATE_HOST.
bool initialize(const TestHome& home, const QString& launcherVersion = QStringLiteral("0.3.7"));
} // namespace LauncherStart
