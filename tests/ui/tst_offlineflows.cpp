/*
 * Drives installing and updating an editor from the page of installed editors while the site's
 * host name does not resolve, and checks how far each flow gets. Menus and dialogs are modal, so
 * their steps are queued in a ModalDriver before the page is acted on, and the number of steps
 * left over shows where the flow ended. Message boxes are caught separately and counted. The page
 * is rebuilt for each data row, but the launcher, the site and the application's proxy are shared,
 * so cleanup() has to undo an adopted proxy.
 */
#include <QNetworkProxy>
#include <QTest>
#include <QToolButton>

#include <memory>

#include "launcher/ProcessLauncher.h"
#include "net/ProxyHelper.h"
#include "tests/support/LauncherStart.h"
#include "tests/support/LauncherTestMain.h"
#include "tests/support/MessageBoxAnswerer.h"
#include "tests/support/RegistryFixture.h"
#include "tests/support/SavedEnvironment.h"
#include "tests/ui/ModalDriver.h"
#include "tests/ui/PageProbe.h"
#include "tests/ui/UpdateSite.h"
#include "ui/InstalledEditorWidget.h"
#include "ui/VersionDescWidget.h"

// The package flows while the maker's site cannot be looked up: the network test fails, unless
// a proxy has been adopted.
class TestOfflineFlows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void flowStopsWithoutNetwork_data();
    void flowStopsWithoutNetwork();
    void flowGoesOnBehindProxy_data();
    void flowGoesOnBehindProxy();
    void historyNeedsNoNetwork();

private:
    // Runs the install flow of 1.3.00 or the update flow of 1.2.03, the driver taking the steps
    // after the row's menu.
    bool runFlow(bool install, ModalDriver& driver, const QList<ModalDriver::Step>& steps) const;

    ProcessLauncher* launcher = testLauncher();
    UpdateSite site;
    // Opened on the folder that the environment names when the test object is constructed.
    RegistryFixture registry { qEnvironmentVariable("ZARMOT_REGISTRY_DIR") };
    std::unique_ptr<InstalledEditorWidget> page;
    // Works on the page through a plain pointer, so it is declared after the page and released
    // before it.
    std::unique_ptr<PageProbe> probe;
};

namespace {
// Read when the application object is made, before any test function runs.
[[maybe_unused]] const bool siteHostSet = qputenv("ZARMOT_SITE_HOST", "nonexistent.invalid");

// Notes the title of the update-history dialog and closes it.
QList<ModalDriver::Step> closeHistoryDialog(QString* title)
{
    // The first step just reads the title and the second closes the dialog. The string is written
    // while the flow runs, so it must outlive the driver's steps.
    return { ModalDriver::when("UpdateHistoryWidget",
                 [title](QWidget* dialog) { *title = dialog->windowTitle(); }),
        ModalDriver::clickButton("UpdateHistoryWidget", QStringLiteral("closeButton")) };
}
} // namespace

void TestOfflineFlows::initTestCase()
{
    QVERIFY(site.start());
    // Two offers for two flows: 1.2.05 is the update for the installed 1.2.03, and 1.3.00 is the
    // version to install beside it.
    site.publish({ UpdateSite::editor(
                       QStringLiteral("1.2.05"), QStringLiteral("ZarmotEditor_1.2.05.sh")),
        UpdateSite::editor(QStringLiteral("1.3.00"), QStringLiteral("ZarmotEditor_1.3.00.sh")) });
    // Registered before initialize(), so the launcher starts with this editor installed.
    QVERIFY(registry.add(RegistryFixture::editor(QStringLiteral("1.2.03"))));
    QVERIFY(LauncherStart::initialize(testHome()));
}

void TestOfflineFlows::init()
{
    page = std::make_unique<InstalledEditorWidget>();
    // The page needs its launcher before refresh() can fill the rows that the probe looks for.
    page->setLauncher(launcher);
    page->refresh();
    page->show();
    probe = std::make_unique<PageProbe>(page.get());
    site.server().clearRequests();
}

void TestOfflineFlows::cleanup()
{
    // The proxy applies to the whole process. Left in place, it would let the network test of a
    // later case pass. Reset here and not in the case, because cleanup() also runs after a failed
    // check.
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    probe.reset();
    page.reset();
    // Objects released with deleteLater() are destroyed now instead of lingering into the next
    // case.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool TestOfflineFlows::runFlow(
    bool install, ModalDriver& driver, const QList<ModalDriver::Step>& steps) const
{
    // Updating starts from the row's menu, so choosing the action has to come ahead of the
    // caller's steps; installing opens no menu.
    if (!install)
        driver.then(ModalDriver::chooseMenuAction(QStringLiteral("Update to recent version")));
    for (const ModalDriver::Step& step : steps)
        driver.then(step);
    // The driver must be fully queued by now, since this call runs the flow; the result is the
    // probe's.
    return install ? probe->chooseToInstall(QStringLiteral("1.3.00"))
                   : probe->openMenu(QStringLiteral("1.2.03"));
}

void TestOfflineFlows::flowStopsWithoutNetwork_data()
{
    QTest::addColumn<bool>("install");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("logLine");
    QTest::newRow("install")
        << true << "Network is not available.\nCannot install.\n\nCheck network settings."
        << "PackageManager::installEditor: network is not available.";
    QTest::newRow("update")
        << false << "Network is not available.\nCannot update.\n\nCheck network settings."
        << "PackageManager::updateEditor: network is not available.";
}

void TestOfflineFlows::flowStopsWithoutNetwork()
{
    QFETCH(bool, install);
    QFETCH(QString, text);
    QFETCH(QString, logLine);

    MessageBoxAnswerer answerer;
    ModalDriver driver;
    // A dialog of the flow would be noticed here, and the step taken.
    const auto noDialog = [](QWidget* top) {
        return top && (top->inherits("UpdateHistoryWidget") || top->inherits("DownloadDialog"));
    };
    // Made before the flow, so newLines() holds what was logged from here on.
    const LauncherLog log;
    QVERIFY(runFlow(install, driver, { noDialog }));

    // The step that looks for a dialog is the one left. Installing queues one step and takes none;
    // updating queues two and takes the menu choice, which also leaves one.
    QCOMPARE(driver.pendingSteps(), 1);
    QCOMPARE(answerer.count(), 1);
    QCOMPARE(answerer.last().title, QStringLiteral("error"));
    QCOMPARE(answerer.last().icon, QMessageBox::Critical);
    QCOMPARE(answerer.last().text, text);
    QVERIFY(log.newLines().contains(logLine));
    // Neither installer may be requested, whichever of the two flows was run.
    QCOMPARE(site.server().requestCount(
                 UpdateSite::installerPath(QStringLiteral("ZarmotEditor_1.3.00.sh"))),
        0);
    QCOMPARE(site.server().requestCount(
                 UpdateSite::installerPath(QStringLiteral("ZarmotEditor_1.2.05.sh"))),
        0);
}

void TestOfflineFlows::flowGoesOnBehindProxy_data()
{
    QTest::addColumn<bool>("install");
    QTest::addColumn<QString>("title");
    QTest::newRow("install") << true << "Install editor (1.3.00)";
    // The update goes to 1.2.05, not to the higher 1.3.00 that is also on offer.
    QTest::newRow("update") << false << "Update editor (1.2.05)";
}

// Where only the proxy resolves outside names, as the site's here, the network that counts is
// the way to the proxy: with the tests' server adopted as the proxy, the flow goes on to the
// version's history.
void TestOfflineFlows::flowGoesOnBehindProxy()
{
    QFETCH(bool, install);
    QFETCH(QString, title);
    // Puts both variables back when the case ends, even if a check fails.
    const SavedEnvironment saved({ "HTTP_PROXY", "HTTP_PROXY_CREDENTIALS" });
    qputenv("HTTP_PROXY", site.server().hostAndPort().toUtf8());
    // Reads the environment, so it has to follow the qputenv() above.
    QVERIFY(ProxyHelper().applyProxy(false));

    MessageBoxAnswerer answerer;
    ModalDriver driver;
    QString shown;
    QVERIFY(runFlow(install, driver, closeHistoryDialog(&shown)));

    // Nothing left over means that the history dialog opened and was closed, so the flow got past
    // the network test.
    QCOMPARE(driver.pendingSteps(), 0);
    QCOMPARE(shown, title);
    // No message box at all, in particular not the network error of the case above.
    QCOMPARE(answerer.count(), 0);
}

void TestOfflineFlows::historyNeedsNoNetwork()
{
    MessageBoxAnswerer answerer;
    ModalDriver driver;
    QString title;
    // Started with no proxy adopted, so this action would run into the error box if it tested the
    // network.
    driver.then(ModalDriver::chooseMenuAction(QStringLiteral("Show update histories")));
    for (const ModalDriver::Step& step : closeHistoryDialog(&title))
        driver.then(step);
    QVERIFY(probe->openMenu(QStringLiteral("1.2.03")));
    QCOMPARE(driver.pendingSteps(), 0);
    // The version in the title is the installed one whose row was opened, not an offered one.
    QCOMPARE(title, QStringLiteral("Show update histories (1.2.03)"));
    QCOMPARE(answerer.count(), 0);
}

ZARMOT_LAUNCHER_TEST_MAIN(TestOfflineFlows)
#include "tst_offlineflows.moc"
