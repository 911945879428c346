/*
 * Tests the launcher's own update window in two ways: as a widget inside the test process, with
 * its message box and download dialog answered automatically, and as the real program in a child
 * process on a virtual X display. A local update site serves the document that offers an installer
 * as well as the installer, and its request counts tell whether a download was begun. The shared
 * launcher reads that document once at start and again in init(), so a case that offers something
 * else has to publish it and refresh before it builds a window.
 */
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <memory>

#include "core/ApplInfo.h"
#include "launcher/ProcessLauncher.h"
#include "platform/PlatformFonts.h"
#include "tests/support/LauncherStart.h"
#include "tests/support/LauncherTestMain.h"
#include "tests/support/MessageBoxAnswerer.h"
#include "tests/support/RegistryFixture.h"
#include "tests/support/StandInProgram.h"
#include "tests/support/XvfbSession.h"
#include "tests/ui/ModalDriver.h"
#include "tests/ui/UpdateSite.h"
#include "ui/LauncherUpdateWidget.h"

class TestLauncherUpdate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void showsOfferedLauncher();
    void descriptionFitsItsLabel();
    void buttonsFollowOfferedLabel();
    void declinedQuestionStartsNothing();
    void cancelledDownloadReturnsToWindow();

    void updateStartsInstallerAndExitsZero();
    void cancelExitsOne();

private:
    // Serves the update document offering this launcher installer and reloads it.
    void offerLauncher(const QString& fileName);
    QPoint buttonCenter(const QString& name);
    // A failed check inside returns from this helper alone; the checks that follow in the calling
    // case still run.
    void runProgram(const QString& button, int expectedExitCode);

    ProcessLauncher* launcher = testLauncher();
    UpdateSite site;
    QString marker;
    XvfbSession xvfb;
};

namespace {
// The constant exists for its initializer, which runs before main(); child processes started with
// the system environment inherit the variable.
[[maybe_unused]] const bool siteHostSet = qputenv("ZARMOT_SITE_HOST", "127.0.0.1");

const QString NewLauncher = QStringLiteral("ZarmotLauncher_0.3.8.sh");
// Generous bounds for a child process to come up or end: no speed is measured.
const int StartWait = 60000;
} // namespace

void TestLauncherUpdate::initTestCase()
{
    // QSignalSpy stores signal arguments as QVariant, so the exit status in QProcess::finished
    // needs a registered metatype.
    qRegisterMetaType<QProcess::ExitStatus>();
    QVERIFY(site.start());
    marker = site.folder() + QStringLiteral("/launcher-installer-ran");
    // Started without waiting: it outlives the program that started it.
    QVERIFY(site.addInstaller(
        NewLauncher, StandInProgram::script("sleep 0.5\ntouch '" + marker.toUtf8() + "'")));
    // The request for this one arrives but is never answered, which keeps the download running
    // until the test cancels it.
    QVERIFY(site.addInstaller(QStringLiteral("Stalled.sh"), StandInProgram::script("exit 0"),
        UpdateSite::Delivery::Never));
    // Published before initialize(), since the launcher must already know of the update at the
    // check two lines down.
    offerLauncher(NewLauncher);
    QVERIFY(LauncherStart::initialize(testHome()));
    QVERIFY(launcher->hasLauncherUpdate());
    QVERIFY(xvfb.start());
}

void TestLauncherUpdate::init()
{
    // Whatever a case offered before, and however it ended.
    offerLauncher(NewLauncher);
    // Publishing changes what the site serves; the launcher's copy follows with this call.
    launcher->refreshUpdateInfo();
    QFile::remove(marker);
    // Cleared last, so that the counts cover the case and not its preparation.
    site.server().clearRequests();
}

void TestLauncherUpdate::offerLauncher(const QString& fileName)
{
    site.publish({ UpdateSite::launcher(QStringLiteral("0.3.8"), fileName),
        UpdateSite::editor(QStringLiteral("1.2.03"), QStringLiteral("ZarmotEditor_1.2.03.sh")) });
}

void TestLauncherUpdate::showsOfferedLauncher()
{
    LauncherUpdateWidget window;
    // The window is never shown here: setLauncher() alone has to put the offered 0.3.8 into the
    // text.
    window.setLauncher(launcher);
    QCOMPARE(window.objectName(), QStringLiteral("LauncherUpdateWidget"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Update Zarmot Launcher"));
    QCOMPARE(window.findChild<QLabel*>(QStringLiteral("descriptionLabel"))->text(),
        QStringLiteral("A new version (0.3.8) of Zarmot Launcher is ready.\nPlease click Update "
                       "button for download installer and update Launcher.\nZarmot Launcher could "
                       "not be launched until installation will be finished."));
    QVERIFY(!window.styleSheet().isEmpty());
}

void TestLauncherUpdate::descriptionFitsItsLabel()
{
    // As the program does before it shows a window.
    PlatformFonts::substituteWindowsFamilies();
    LauncherUpdateWidget window;
    window.setLauncher(launcher);
    // The narrowest window, with the longest version label the texts are measured for elsewhere.
    window.resize(window.minimumSize());
    // Comes after setLauncher(), which has already filled in 0.3.8; the eight characters of this
    // label replace those five.
    window.setVersion(QStringLiteral("10.20.30"));
    window.show();
    // The label's size is final once the window has been laid out and shown.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* label = window.findChild<QLabel*>(QStringLiteral("descriptionLabel"));
    const QFontMetrics metrics = label->fontMetrics();
    // The text breaks at its own newlines, so three lines at a spacing of 15 pixels, for example,
    // need a label at least 45 high.
    const QStringList lines = label->text().split(QLatin1Char('\n'));
    // One line spacing per line: the last line's descent may reach into the label's frame.
    QVERIFY2(lines.size() * metrics.lineSpacing() <= label->height(),
        qPrintable(QStringLiteral("%1 lines of %2").arg(lines.size()).arg(metrics.lineSpacing())));
    for (const QString& line : lines)
        QVERIFY2(
            metrics.horizontalAdvance(line) <= label->contentsRect().width(), qPrintable(line));
}

void TestLauncherUpdate::buttonsFollowOfferedLabel()
{
    LauncherUpdateWidget window;
    window.setLauncher(launcher);
    auto* update = window.findChild<QToolButton*>(QStringLiteral("launcherUpdateButton"));
    auto* cancel = window.findChild<QToolButton*>(QStringLiteral("cancelButton"));
    QVERIFY(update->isEnabled() && cancel->isEnabled());
    // A null string stands for no offered version and disables both buttons; a string that is not
    // null enables them again.
    window.setVersion(QString());
    QVERIFY(!update->isEnabled() && !cancel->isEnabled());
    window.setVersion(QStringLiteral(""));
    QVERIFY(update->isEnabled() && cancel->isEnabled());
}

void TestLauncherUpdate::declinedQuestionStartsNothing()
{
    LauncherUpdateWidget window;
    window.setLauncher(launcher);
    window.show();
    // Must exist before the click: the question is modal, and mouseClick() does not return until
    // it has been answered.
    MessageBoxAnswerer answerer(QMessageBox::No);
    QTest::mouseClick(
        window.findChild<QToolButton*>(QStringLiteral("launcherUpdateButton")), Qt::LeftButton);
    QCOMPARE(answerer.count(), 1);
    QCOMPARE(answerer.last().title, QStringLiteral("Confirm"));
    QCOMPARE(answerer.last().text,
        QStringLiteral("Are you sure to download installer for Launcher ver 0.3.8?"));
    QVERIFY(window.isVisible());
    // The site saw no request, so the download had not been started ahead of the answer.
    QCOMPARE(site.server().requestCount(UpdateSite::installerPath(NewLauncher)), 0);
}

void TestLauncherUpdate::cancelledDownloadReturnsToWindow()
{
    const QString stalled = UpdateSite::installerPath(QStringLiteral("Stalled.sh"));
    // Replaces the offer made by init(); the refresh has to follow before the window reads it.
    offerLauncher(QStringLiteral("Stalled.sh"));
    launcher->refreshUpdateInfo();
    LauncherUpdateWidget window;
    window.setLauncher(launcher);
    window.show();
    MessageBoxAnswerer answerer(QMessageBox::Yes);
    ModalDriver driver;
    // Queued before the click, which blocks in the dialogs. Cancel is pressed once the site has
    // received the request, so a download under way is what gets cancelled, not one still to
    // begin.
    driver.then(
        ModalDriver::after([this, stalled] { return site.server().requestCount(stalled) > 0; },
            ModalDriver::clickButton("DownloadDialog", QStringLiteral("cancelButton"))));
    QTest::mouseClick(
        window.findChild<QToolButton*>(QStringLiteral("launcherUpdateButton")), Qt::LeftButton);
    // No step left means that the download dialog did appear and its cancel button was found.
    QCOMPARE(driver.pendingSteps(), 0);
    QCOMPARE(answerer.count(), 1);
    QVERIFY(window.isVisible());
    QCOMPARE(site.server().requestCount(stalled), 1);
}

QPoint TestLauncherUpdate::buttonCenter(const QString& name)
{
    // The program lays the window out as this one: the same form at its initial size.
    LauncherUpdateWidget window;
    window.setLauncher(launcher);
    window.show();
    QWidget* button = window.findChild<QWidget*>(name);
    // Translates the button's own centre into window coordinates: a button of 80x30 at (200, 150)
    // has its centre at (39, 14), which gives (239, 164).
    return button->mapTo(&window, button->rect().center());
}

void TestLauncherUpdate::runProgram(const QString& button, int expectedExitCode)
{
    const QPoint at = buttonCenter(button);
    // The child gets its own home and registry, apart from those of the launcher in this process.
    TestHome home;
    RegistryFixture childRegistry(home);
    // One version below the offered 0.3.8, so the child finds an update for itself.
    QVERIFY(childRegistry.add(RegistryFixture::launcher(QStringLiteral("0.3.7"))));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // English window titles whatever the machine's language.
    environment.remove(QStringLiteral("LANGUAGE"));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    xvfb.addTo(environment);
    // Declared after the home and the registry: if a check fails early, the QProcess destructor
    // kills the child before those two are destroyed.
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    // Attached before start(), so even a very early end is recorded.
    QSignalSpy finished(&program, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished));
    program.start(QStringLiteral(ZARMOT_LAUNCHER_PROGRAM), QStringList());
    QVERIFY(program.waitForStarted());

    // Titles have to match as a whole, because this one contains the main window's title, which is
    // looked up next.
    const quint32 window = xvfb.waitForWindow(QStringLiteral("Update Zarmot Launcher"), &program);
    QVERIFY2(window, "the launcher-update window did not come up");
    // The main window never comes up in this run.
    QVERIFY(!xvfb.findWindow(QStringLiteral("Zarmot Launcher")));
    QVERIFY(xvfb.click(window, at));
    // The update button asks for confirmation first, answered with the key for Yes; cancel ends
    // the program without a question.
    if (button == QLatin1String("launcherUpdateButton"))
        QVERIFY(xvfb.pressKeyInWindow(QStringLiteral("Confirm"), QStringLiteral("y"), &program));
    // It may have ended already while the last tool ran.
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), StartWait);
    // Checked first, as the exit code means something only after a normal exit.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), expectedExitCode);
}

void TestLauncherUpdate::updateStartsInstallerAndExitsZero()
{
    runProgram(QStringLiteral("launcherUpdateButton"), 0);
    QCOMPARE(site.server().requestCount(UpdateSite::installerPath(NewLauncher)), 1);
    // The program has ended by now while its installer still sleeps for half a second, hence the
    // wait for the marker.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker), StartWait);
}

void TestLauncherUpdate::cancelExitsOne()
{
    runProgram(QStringLiteral("cancelButton"), 1);
    // Cancelling must end the program without fetching the installer it was offered.
    QCOMPARE(site.server().requestCount(UpdateSite::installerPath(NewLauncher)), 0);
}

ZARMOT_LAUNCHER_TEST_MAIN(TestLauncherUpdate)
#include "tst_launcherupdate.moc"
