/*
 * Passes the launcher a relative path to a text file and checks that it answers with one error
 * box, exit code 0 and an unchanged state file. The function handed to the main macro creates the
 * file and supplies the arguments; initTestCase then starts the launcher, and the one test asks it
 * about the file.
 */
#include <QDir>
#include <QFile>
#include <QTest>
#include <QTranslator>

#include "launcher/ProcessLauncher.h"
#include "tests/support/LauncherTestMain.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/MessageBoxAnswerer.h"
#include "tests/support/RegistryFixture.h"

// The application object started on a file that is no project: it says so and opens nothing.
class TestOpenUnsupported : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void refusesFileOfOtherSuffix();

private:
    QTranslator translator;
};

namespace {
QString notesPath()
{
    return testHome().path() + QStringLiteral("/notes/MODEL.TXT");
}

// The second argument is relative, so the working folder has to be the test home for it to resolve
// to notesPath().
QStringList launcherArguments()
{
    QDir().mkpath(testHome().path() + QStringLiteral("/notes"));
    QFile notes(notesPath());
    if (notes.open(QIODevice::WriteOnly))
        notes.write("not a project");
    QDir::setCurrent(testHome().path());
    return { QStringLiteral("-x"), QStringLiteral("notes/MODEL.TXT") };
}
} // namespace

void TestOpenUnsupported::initTestCase()
{
    RegistryFixture fixture(testHome());
    QVERIFY(fixture.add(RegistryFixture::launcher(QStringLiteral("0.3.7"))));
    QVERIFY(fixture.add(RegistryFixture::editor(QStringLiteral("0.6.01"))));
    // Starting and stopping the server yields an address where nothing listens any more, so the
    // start-up fetch is refused. The variable must be set before initialize().
    LocalHttpServer server;
    QVERIFY(server.start());
    server.stop();
    qputenv("ZARMOT_UPDATE_HOST", server.hostAndPort().toUtf8());
    QVERIFY(testLauncher()->initialize(&translator));
}

void TestOpenUnsupported::refusesFileOfOtherSuffix()
{
    ProcessLauncher* launcher = testLauncher();
    QCOMPARE(launcher->getOpenFilePath(), notesPath());
    QFile state(testHome().stateFile());
    QVERIFY(state.open(QIODevice::ReadOnly));
    const QByteArray before = state.readAll();
    state.close();
    const LauncherLog log;
    const MessageBoxAnswerer answerer;

    // True even though the file is refused: the start counts as one with a file.
    QVERIFY(launcher->detectWhetherOpenWithFiles());
    QCOMPARE(launcher->getExitCode(), 0);
    QCOMPARE(answerer.count(), 1);
    QCOMPARE(answerer.last().title, QStringLiteral("Error"));
    QCOMPARE(answerer.last().icon, QMessageBox::Critical);
    QCOMPARE(answerer.last().text,
        QStringLiteral("This file has unsupported extension.\n") + notesPath());
    // The refusal shows in the box alone; nothing is logged.
    QVERIFY(log.newLines().isEmpty());
    QVERIFY(state.open(QIODevice::ReadOnly));
    QCOMPARE(state.readAll(), before);
}

ZARMOT_LAUNCHER_TEST_MAIN_WITH_ARGUMENTS(TestOpenUnsupported, launcherArguments)

#include "tst_openunsupported.moc"
