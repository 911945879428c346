/*
 * Puts one proxy setting per data row into HTTP_PROXY or the Internet settings file, runs the
 * launcher's initialize and checks both the message box and the application proxy that result. The
 * state file, the installed launcher and the local server are set up once and shared by the rows.
 * The setting itself is written by each row and taken away by cleanup, because the environment,
 * the file and the application proxy would otherwise carry over into the next row.
 */
#include <QFile>
#include <QNetworkProxy>
#include <QTest>
#include <QTranslator>

#include "launcher/ProcessLauncher.h"
#include "platform/NativeRegistry.h"
#include "tests/support/LauncherTestMain.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/MessageBoxAnswerer.h"
#include "tests/support/RegistryFixture.h"
#include "tests/support/SavedEnvironment.h"
#include "tests/support/TestFiles.h"
#include "tests/support/UpdateDocumentMaker.h"

// The start-up warning of proxy settings that the launcher cannot honour, for each kind of
// setting in the environment and in the Internet settings: the application object starts once
// per case, as the program does, and answers the box if one comes.
class TestProxyWarning : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void warnsOfUnusableProxy_data();
    void warnsOfUnusableProxy();

private:
    LocalHttpServer server;
    QTranslator translator;
};

namespace {
// Placeholder in the rows; warnsOfUnusableProxy puts the running server's host and port in its
// place.
const char* const ServerAddress = "<server>";

// Compared in full, line breaks and the missing space before "(not" included. Host name, script
// and missing ProxyEnable rows all expect this same text.
const QString ProxyWarning = QStringLiteral(
    "An incompatible proxy setting was detected.\nThis software may not operate properly, such as "
    "display of a web page.\n\nThe corresponding proxy settings are as follows.\n* A proxy server "
    "is manually specified.\n* The proxy is specified by the IP address(not the domain "
    "name).\n\nFor details, refer to the online manual.\n");

QString internetSettingsFile()
{
    return NativeRegistry::filePath(NativeRegistry::InternetSettingsKey);
}
} // namespace

void TestProxyWarning::initTestCase()
{
    QVERIFY(RegistryFixture(testHome()).add(RegistryFixture::launcher(QStringLiteral("0.3.7"))));
    QVERIFY(TestFiles::write(testHome().stateFile(), "{\"1.0.0\": {\"locale\": \"en_US\"}}\n"));
    QVERIFY(server.start());
    UpdateDocumentMaker::serve(server, UpdateDocumentMaker::document({}));
    // Needs the started server, and stays set for the whole run, since cleanup leaves it alone.
    qputenv("ZARMOT_UPDATE_HOST", server.hostAndPort().toUtf8());
}

void TestProxyWarning::cleanup()
{
    // The application proxy belongs to the whole process: without this reset, the one adopted in
    // the first row could still be there when the next row expects NoProxy.
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    qunsetenv("HTTP_PROXY");
    qunsetenv("HTTP_PROXY_CREDENTIALS");
    // Rows that set only the environment write no such file, so the result of the removal is not
    // checked.
    QFile::remove(internetSettingsFile());
}

void TestProxyWarning::warnsOfUnusableProxy_data()
{
    QTest::addColumn<QByteArray>("environment");
    QTest::addColumn<QByteArray>("internetSettings");
    // The two flags are separate because a setting may also be passed over silently, with neither
    // a warning nor a proxy; no row expects both.
    QTest::addColumn<bool>("warns");
    QTest::addColumn<bool>("adopts");

    // The local update server stands in for a proxy given by address, so that start-up can
    // still fetch through it.
    const QByteArray server(ServerAddress);
    // An empty value means that the source is not set at all.
    const QByteArray none;
    const QByteArray on("ProxyEnable=1\n");
    // manual("proxy.corp") gives the lines ProxyEnable=1 and ProxyServer="http=proxy.corp".
    const auto manual
        = [&on](const QByteArray& proxy) { return on + "ProxyServer=\"http=" + proxy + "\"\n"; };
    QTest::newRow("environment: address") << server << none << false << true;
    QTest::newRow("environment: host name")
        << QByteArray("proxy.corp:3128") << none << true << false;
    QTest::newRow("environment: host name, no port")
        << QByteArray("proxy.corp") << none << true << false;
    QTest::newRow("environment: host name, port out of range")
        << QByteArray("proxy.corp:99999") << none << true << false;
    // Without a usable port an address is ignored in silence, while a host name is warned of
    // whatever its port; 99999 lies above the highest port, 65535.
    QTest::newRow("environment: address, no port")
        << QByteArray("127.0.0.1") << none << false << false;
    QTest::newRow("environment: address, port out of range")
        << QByteArray("127.0.0.1:99999") << none << false << false;
    QTest::newRow("environment: scheme")
        << QByteArray("http://proxy.corp:3128") << none << false << false;

    QTest::newRow("settings: address") << none << manual(server) << false << true;
    QTest::newRow("settings: host name") << none << manual("proxy.corp:3128") << true << false;
    QTest::newRow("settings: host name, no port") << none << manual("proxy.corp") << true << false;
    QTest::newRow("settings: host name, port out of range")
        << none << manual("proxy.corp:99999") << true << false;
    QTest::newRow("settings: address, no port") << none << manual("127.0.0.1") << false << false;
    QTest::newRow("settings: address, port out of range")
        << none << manual("127.0.0.1:99999") << false << false;
    QTest::newRow("settings: auto-config script")
        << none << on + "AutoConfigURL=http://proxy.corp/proxy.pac\n"
        << true << false;
    // A missing ProxyEnable counts as switched on here; only the explicit 0 in the next row
    // silences the warning.
    QTest::newRow("settings: no ProxyEnable")
        << none << QByteArray("ProxyServer=proxy.corp:3128\n") << true << false;
    QTest::newRow("settings: switched off")
        << none << QByteArray("ProxyEnable=0\nProxyServer=proxy.corp:3128\n") << false << false;
    QTest::newRow("nothing set") << none << none << false << false;
}

void TestProxyWarning::warnsOfUnusableProxy()
{
    QFETCH(QByteArray, environment);
    QFETCH(QByteArray, internetSettings);
    QFETCH(bool, warns);
    QFETCH(bool, adopts);

    const QByteArray serverAddress = server.hostAndPort().toUtf8();
    environment.replace(ServerAddress, serverAddress);
    internetSettings.replace(ServerAddress, serverAddress);
    if (!environment.isEmpty())
        qputenv("HTTP_PROXY", environment);
    if (!internetSettings.isEmpty())
        QVERIFY(TestFiles::write(internetSettingsFile(), internetSettings));

    // Must exist before initialize, which may open the box and would then wait for an answer.
    const MessageBoxAnswerer answerer;
    // Start-up has to succeed in every row: the warning does not stop it.
    QVERIFY(testLauncher()->initialize(&translator));
    QCOMPARE(answerer.count(), warns ? 1 : 0);
    if (warns) {
        QCOMPARE(answerer.last().text, ProxyWarning);
        QCOMPARE(answerer.last().icon, QMessageBox::Critical);
    }
    const QNetworkProxy proxy = QNetworkProxy::applicationProxy();
    QCOMPARE(proxy.type(), adopts ? QNetworkProxy::HttpProxy : QNetworkProxy::NoProxy);
    // The port shows that the proxy came from the row's setting; the host is not compared.
    if (adopts)
        QCOMPARE(proxy.port(), server.port());
}

ZARMOT_LAUNCHER_TEST_MAIN(TestProxyWarning)
#include "tst_proxywarning.moc"
