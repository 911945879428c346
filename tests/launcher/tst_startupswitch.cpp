#include <QFile>
#include <QScopedPointer>
#include <QTest>
#include <QTranslator>

#include "core/ApplInfo.h"
#include "launcher/ApplUpdater.h"
#include "launcher/ProcessLauncher.h"
#include "platform/PlatformSettings.h"
#include "tests/support/LauncherTestMain.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/RegistryFixture.h"

// The application object started with one switch, ZARMOT_SWITCH (built once per switch), on a
// first run: no state file, no offline copies, and an update server that cannot be reached.
class TestStartUpSwitch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void startsWithDefaultDocument();
    void createsMissingStateFile();
    void choosesWebRootBySwitch();
    void takesSwitchForNoFile();

private:
    QString webRoot() const;

    quint16 closedPort = 0;
    QTranslator translator;
    QStringList startUpLines;
};

namespace {
const bool SelectsTestMode = ZARMOT_SWITCH_SELECTS_TEST_MODE;

QStringList launcherArguments()
{
    return { QStringLiteral(ZARMOT_SWITCH) };
}
} // namespace

void TestStartUpSwitch::initTestCase()
{
    RegistryFixture fixture(testHome());
    QVERIFY(fixture.add(RegistryFixture::launcher(QStringLiteral("0.3.7"))));
    // A port that was free a moment ago and has nobody listening now.
    LocalHttpServer server;
    QVERIFY(server.start());
    server.stop();
    closedPort = server.port();
    qputenv("ZARMOT_UPDATE_HOST", server.hostAndPort().toUtf8());

    const LauncherLog log;
    const bool started = testLauncher()->initialize(&translator);
    startUpLines = log.newLines();
    QVERIFY(started);
}

QString TestStartUpSwitch::webRoot() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(closedPort)
        + (SelectsTestMode ? QStringLiteral("/Test") : QString());
}

void TestStartUpSwitch::startsWithDefaultDocument()
{
    ProcessLauncher* launcher = testLauncher();
    QCOMPARE(launcher->getExitCode(), 0);
    QVERIFY(!launcher->hasLauncherUpdate());
    QVERIFY(
        launcher->getApplUpdater()->getApplUpdateInfoList(QStringLiteral("launcher")).isEmpty());
    const QString url
        = webRoot() + QStringLiteral("/Zarmot/Launcher/UpdateInfo/updateinfo.json?t=pe1");
    QCOMPARE(startUpLines.mid(startUpLines.size() - 4),
        (QStringList { QStringLiteral("ProcessLauncher::prepareApplUpdater: Failed to load "
                                      "ApplUpdateInfo from server: [%1]")
                           .arg(url),
            QStringLiteral(
                "ProcessLauncher::prepareApplUpdater: HTTP access failed: Connection refused"),
            QStringLiteral("OfflineFile::restoreOfflineFile: Failed to retrieve OfflineFileInfo: "
                           "URL[%1]")
                .arg(url),
            QStringLiteral("ProcessLauncher::prepareApplUpdater: ApplUpdateInfo set.") }));
}

void TestStartUpSwitch::createsMissingStateFile()
{
    QVERIFY(QFile::exists(testHome().stateFile()));
    QVERIFY(!QFile::exists(testHome().stateFile() + QStringLiteral(".bak")));
    QCOMPARE(startUpLines.value(0),
        QStringLiteral("ProcessLauncher::readApplInfo: ApplInfo file created: %1")
            .arg(testHome().stateFile()));
    QCOMPARE(startUpLines.value(1),
        QStringLiteral("ProcessLauncher::initialize: ApplInfo file loaded: %1")
            .arg(testHome().stateFile()));
}

void TestStartUpSwitch::choosesWebRootBySwitch()
{
    QCOMPARE(testLauncher()->getWebUrl(QStringLiteral("newsweb")),
        webRoot()
            + QStringLiteral("/Zarmot/Launcher/%1/NewsWeb/news.htm?t=pe1")
                  .arg(PlatformSettings::systemLocaleName()));
}

void TestStartUpSwitch::takesSwitchForNoFile()
{
    const LauncherLog log;
    QVERIFY(testLauncher()->getOpenFilePath().isEmpty());
    QVERIFY(!testLauncher()->detectWhetherOpenWithFiles());
    QVERIFY(log.newLines().isEmpty());
}

ZARMOT_LAUNCHER_TEST_MAIN_WITH_ARGUMENTS(TestStartUpSwitch, launcherArguments)

#include "tst_startupswitch.moc"
