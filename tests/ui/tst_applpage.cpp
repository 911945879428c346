/*
 * Drives an InstalledEditorWidget and the modal install, update, uninstall and download flows
 * behind it, against a local update site and a registry file of test products. initTestCase fills
 * the site and starts the launcher once; init then restores one baseline and builds a fresh page
 * before each test function or data row, and cleanup takes the page down again. Modal windows
 * block the call that opens them, so a test queues its ModalDriver steps and message box answers
 * first, triggers the flow, and compares results once that call has returned. Launcher, site and
 * registry outlive the single test, so changes to them have to be undone by init, cleanup or the
 * test itself.
 */
#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QGraphicsView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

#include "core/ApplInfo.h"
#include "core/Registry.h"
#include "core/ScreenInfo.h"
#include "launcher/ApplUpdater.h"
#include "launcher/EditorLaunch.h"
#include "launcher/ProcessLauncher.h"
#include "tests/support/LauncherStart.h"
#include "tests/support/LauncherTestMain.h"
#include "tests/support/MessageBoxAnswerer.h"
#include "tests/support/RegistryFixture.h"
#include "tests/support/StandInProgram.h"
#include "tests/support/WindowLoop.h"
#include "tests/ui/ModalDriver.h"
#include "tests/ui/PageProbe.h"
#include "tests/ui/UpdateSite.h"
#include "ui/DownloadDialog.h"
#include "ui/InstalledEditorWidget.h"
#include "ui/PackageManager.h"
#include "ui/StyleSheet.h"
#include "ui/VersionDescWidget.h"

// One object serves the whole run. The launcher pointer, the site and the registry fixture are set
// up with it, before initTestCase; the page and its probe are made anew for every test function
// and data row.
class TestApplPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void showsReleasesAndNoticesBadge_data();
    void showsReleasesAndNoticesBadge();
    void pressOpensMenuOnlyInsideRow_data();
    void pressOpensMenuOnlyInsideRow();
    void clickedRowNeverStaysCurrent();
    void installListShowsWholeEntries();
    void installListOpensInsideWindow();
    void rowMenuTakesTheDarkLook();

    void installsChosenVersion();
    void updatesToPatchRelease();
    void updatePassesDefaultAndPinToRelease_data();
    void updatePassesDefaultAndPinToRelease();
    void updateWithoutPatchReleaseOnlyInforms();
    void refusesEmptyUninstallerPath_data();
    void refusesEmptyUninstallerPath();
    void uninstalls_data();
    void uninstalls();
    void uninstallDropsDefaultAndPin();
    void showsHistoryOnly();
    void historyAddressPointsAtVersion_data();
    void historyAddressPointsAtVersion();
    void pinsVersion_data();
    void pinsVersion();
    void makesVersionDefault_data();
    void makesVersionDefault();
    void unsavedDefaultIsTheOnlyOneShown_data();
    void unsavedDefaultIsTheOnlyOneShown();

    void progressWithoutSizeStandsAtZero();
    void refusesUntrustedInstaller();
    void refusesUnsafeFileName();
    void everyWayOfClosingDownloadCancels_data();
    void everyWayOfClosingDownloadCancels();

    void timedRefreshDuringFlow_data();
    void timedRefreshDuringFlow();

private:
    RegistryProduct installed(const QString& version) const;
    void installBaseline();
    void offerLongEntryAndOpenInstallList();
    void applyDocument(const QList<UpdateSite::Offer>& offers);
    // Asks for the row's version as the default, by its radio button or its menu.
    void requestDefault(const QString& version, bool byRadio);
    // The flows of a version that no row shows, with the page's rows as parent.
    std::unique_ptr<PackageManager> flowsOf(const EditorInfo& version);

    ProcessLauncher* launcher = testLauncher();
    UpdateSite site;
    // Reads ZARMOT_REGISTRY_DIR while the test object is being constructed, so the variable has to
    // be set before that; initTestCase would be too late.
    RegistryFixture registry { qEnvironmentVariable("ZARMOT_REGISTRY_DIR") };
    std::unique_ptr<InstalledEditorWidget> page;
    // Works on the page it was made from. It is declared after the page so that it is also
    // destroyed before it, the same order that cleanup keeps.
    std::unique_ptr<PageProbe> probe;
    // Used by timedRefreshDuringFlow alone, which makes and drops the answerer from inside driver
    // steps. The other tests use a local variable of the same name that hides this member and ends
    // with the test.
    std::unique_ptr<MessageBoxAnswerer> answerer;
};

namespace {
// The network test looks up the site's name, which the application object reads when it is
// made, before any test function runs.
[[maybe_unused]] const bool siteHostSet = qputenv("ZARMOT_SITE_HOST", "127.0.0.1");

// Exact menu labels. They pick the action in chooseMenuAction and are also part of the menu
// expected by pressOpensMenuOnlyInsideRow, so a changed label in the menu has to be changed here
// too.
const QString Uninstall = QStringLiteral("Uninstall");
const QString Update = QStringLiteral("Update to recent version");

// Ties an offer in the update document to the installer that initTestCase puts on the site: both
// sides get "ZarmotEditor_1.3.00.sh" for "1.3.00".
QString installerName(const QString& version)
{
    return QStringLiteral("ZarmotEditor_%1.sh").arg(version);
}

// Keeps the order of the versions, and an empty list gives a document that offers nothing. A
// version needs no installer on the site as long as a test only looks at the lists: 1.1.02 is
// offered that way.
QList<UpdateSite::Offer> offers(const QStringList& versions)
{
    QList<UpdateSite::Offer> list;
    for (const QString& version : versions)
        list.append(UpdateSite::editor(version, installerName(version)));
    return list;
}

// Chosen to fit the installed baseline of 1.2.03 and 1.1.00: 1.2.05 is a patch release for 1.2.03,
// 1.3.00 belongs to a newer minor version, and 1.1.00 has nothing to update to.
const QStringList BaseOffers { QStringLiteral("1.2.05"), QStringLiteral("1.3.00") };

// Gives one string per box, such as "Information: This is recent release version.", so that a
// single comparison covers the number of boxes, their order, their titles and their wording.
QStringList boxTexts(const MessageBoxAnswerer& answerer)
{
    QStringList texts;
    for (const MessageBoxAnswerer::Box& box : answerer.boxes())
        texts.append(box.title + QStringLiteral(": ") + box.text);
    return texts;
}

// The JSON text expected for one version in the state file, for example
// {"appl_type":"editor","edition":"release","version":"1.1.00"}. QJsonObject keeps its keys
// sorted, so the order in which they were inserted does not matter, while an additional or missing
// key makes the comparison fail.
QString compactVersion(const QString& version)
{
    return QString::fromUtf8(QJsonDocument(
        QJsonObject { { QStringLiteral("appl_type"), QStringLiteral("editor") },
            { QStringLiteral("edition"), QStringLiteral("release") },
            { QStringLiteral("version"),
                version } }).toJson(QJsonDocument::Compact));
}

// A value that is neither array nor object, a missing key included, comes out as "{}", because
// toObject() then returns an empty object. An expected "[]" is therefore met only by an array that
// is really there and empty.
QString compact(const QJsonValue& value)
{
    const QJsonDocument document
        = value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument(value.toObject());
    return QString::fromUtf8(document.toJson(QJsonDocument::Compact));
}
} // namespace

// The fixture's product with an uninstall command in the site's folder, where initTestCase writes
// the matching script. The path depends on the version alone, so tests can call this again to get
// the expected value.
RegistryProduct TestApplPage::installed(const QString& version) const
{
    RegistryProduct product = RegistryFixture::editor(version);
    product.uninstallString = site.folder() + QStringLiteral("/uninstall-%1.sh").arg(version);
    return product;
}

// The site is started and filled before the launcher is initialised, since start() sets the
// environment variables that lead the launcher to this site and its key.
void TestApplPage::initTestCase()
{
    QVERIFY(site.start());
    const QStringList versions { QStringLiteral("1.1.00"), QStringLiteral("1.2.03"),
        QStringLiteral("1.2.05"), QStringLiteral("1.3.00") };
    for (const QString& version : versions) {
        // One product record feeds both scripts: the installer registers the very group that the
        // uninstaller of the same version removes. Running these small scripts thus changes the
        // registry file as a real installation would, and the page can be checked against it.
        const RegistryProduct product = installed(version);
        QVERIFY(!StandInProgram::writeScript(
            product.uninstallString, registry.unregisteringCommands(product.subkey))
                     .isEmpty());
        // A moment's work before the group appears: a flow that did not wait would miss it.
        QVERIFY(site.addInstaller(installerName(version),
            StandInProgram::script("sleep 0.2\n" + registry.registeringCommands(product)),
            UpdateSite::Delivery::Slowly));
    }
    site.publish(offers(BaseOffers));
    installBaseline();
    QVERIFY(LauncherStart::initialize(testHome()));
}

// Replaces the whole content of the registry, so that a product added by an earlier test, such as
// 1.3.00 or 1.2.05, is gone again and a changed uninstall command is back to normal.
void TestApplPage::installBaseline()
{
    QVERIFY(registry.replaceAll({ RegistryFixture::launcher(QStringLiteral("0.3.7")),
        installed(QStringLiteral("1.2.03")), installed(QStringLiteral("1.1.00")) }));
}

// Resets what outlives a test, namely the registry, pins, default version and offers, and builds
// the page last, so that its first refresh() already finds the baseline.
void TestApplPage::init()
{
    installBaseline();
    // Only the two baseline versions are unpinned here. A test that leaves a pin on another
    // version has to remove it itself, as updatePassesDefaultAndPinToRelease does for 1.2.05.
    for (const QString& version : { QStringLiteral("1.1.00"), QStringLiteral("1.2.03") })
        launcher->deletePinnedVersionInfo(
            EditorInfo(QStringLiteral("editor"), QStringLiteral("release"), version));
    // Unsetting changes the default in memory and the save below brings the state file into line
    // with it. Both are needed, because the tests read the launcher's current editor as well as
    // the file.
    EditorLaunch::unsetCurrentEditorInfo(*launcher);
    QVERIFY(EditorLaunch::saveCurrentEditorInfo(*launcher));
    applyDocument(offers(BaseOffers));
    page = std::make_unique<InstalledEditorWidget>();
    page->setLauncher(launcher);
    page->refresh();
    page->show();
    probe = std::make_unique<PageProbe>(page.get());
}

void TestApplPage::cleanup()
{
    // unsavedDefaultIsTheOnlyOneShown takes away the write permission. It is given back here
    // because cleanup also runs after a failed check, and the save in the next init needs a
    // writable file.
    QFile::setPermissions(testHome().stateFile(),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
            | QFileDevice::ReadOther);
    // The probe has to go before the page it looks into.
    answerer.reset();
    probe.reset();
    page.reset();
    // Objects released with deleteLater() wait for a DeferredDelete event. Sending these events
    // now ends the objects within their own test instead of during the next one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The document is published first, as the launcher would otherwise fetch the previous one. Callers
// compare lists and signal counts right after this returns, so they rely on refreshUpdateInfo
// having done its work by then. The parameter hides the function offers() in here.
void TestApplPage::applyDocument(const QList<UpdateSite::Offer>& offers)
{
    site.publish(offers);
    launcher->refreshUpdateInfo();
}

// Looks the row up on each call, because a change of the default can rebuild the rows and leave an
// older pointer dangling. A failed check in here returns from this helper alone, and the calling
// test goes on.
void TestApplPage::requestDefault(const QString& version, bool byRadio)
{
    if (byRadio) {
        auto* radio = probe->row(version)->findChild<QRadioButton*>("radioDefaultEditor");
        // The button takes presses on its indicator; the rest of it belongs to the row.
        QStyleOptionButton option;
        // Copies the button's rectangle, state and layout direction into the option. Without them
        // the style would work out the indicator's place for an empty button and the click could
        // miss it.
        option.initFrom(radio);
        const QRect indicator
            = radio->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, radio);
        QTest::mouseClick(radio, Qt::LeftButton, {}, indicator.center());
        return;
    }
    // The menu runs its own event loop inside openMenu, so the choice has to be queued beforehand,
    // and the driver has to live until that call returns.
    ModalDriver driver;
    driver.then(ModalDriver::chooseMenuAction(QStringLiteral("Make default on startup")));
    QVERIFY(probe->openMenu(version));
}

// Lets a test run a flow for an EditorInfo that the page would not offer, such as one without an
// uninstaller path. The caller owns the result and has to drop it before the page, on which it is
// built; a local variable in the test does so.
std::unique_ptr<PackageManager> TestApplPage::flowsOf(const EditorInfo& version)
{
    auto flows = std::make_unique<PackageManager>(page.get());
    flows->setLauncher(launcher);
    flows->setEditorInfo(version);
    return flows;
}

// The column "marked" names the rows that carry the checked icon and "installable" the entries of
// the install list. A patch release sets updatingFound, an offer with a newer minor version sets
// recentFound: with 1.2.03 installed, 1.2.05 sets the first and 1.3.00 the second. The frame is 40
// high for the notice of a recent version, 70 for the two-line text without any editor, and 0 when
// there is no notice.
void TestApplPage::showsReleasesAndNoticesBadge_data()
{
    QTest::addColumn<QStringList>("installedVersions");
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<bool>("updatingFound");
    QTest::addColumn<bool>("recentFound");
    QTest::addColumn<int>("frameHeight");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("marked");
    QTest::addColumn<QStringList>("installable");
    QTest::addColumn<QString>("updateLog");

    // The order in which the page lists its rows as long as nothing is pinned: the higher version
    // comes first.
    const QStringList both { QStringLiteral("1.2.03"), QStringLiteral("1.1.00") };
    const QString recent = QStringLiteral("Recent version 1.3.00 is available.");
    const QString install13 = QStringLiteral("Zarmot Editor 1.3 1.3.00");
    const QString install12 = QStringLiteral("Zarmot Editor 1.2 1.2.05");
    const QString found12 = QStringLiteral("Update version found: 1.2.03 to 1.2.05");
    QTest::newRow("patch and newer release")
        << both << BaseOffers << true << true << 40 << recent << QStringList { "1.2.03" }
        << QStringList { install13, install12 } << found12;
    QTest::newRow("patch only") << both << QStringList { "1.2.05" } << true << false << 0
                                << QString() << QStringList { "1.2.03" }
                                << QStringList { install12 } << found12;
    QTest::newRow("newer release only")
        << both << QStringList { "1.3.00" } << false << true << 40 << recent << QStringList()
        << QStringList { install13 } << QString();
    // Only the first version with a patch release, in the page's order, is logged.
    QTest::newRow("patches of both versions")
        << both << QStringList { "1.1.02", "1.2.05" } << true << false << 0 << QString()
        << QStringList { "1.2.03", "1.1.00" }
        << QStringList { install12, QStringLiteral("Zarmot Editor 1.1 1.1.02") } << found12;
    QTest::newRow("nothing offered") << both << QStringList() << false << false << 0 << QString()
                                     << QStringList() << QStringList() << QString();
    // Without an installed version there is nothing to compare the offers with, so both flags stay
    // false although 1.3.00 is offered. Both offers are still installable.
    QTest::newRow("no editor installed")
        << QStringList() << BaseOffers << false << false << 70
        << QStringLiteral("Installed editor does not exist.\nPlease install any editor.")
        << QStringList() << QStringList { install13, install12 } << QString();
}

void TestApplPage::showsReleasesAndNoticesBadge()
{
    QFETCH(QStringList, installedVersions);
    QFETCH(QStringList, offered);
    QFETCH(bool, updatingFound);
    QFETCH(bool, recentFound);
    QFETCH(int, frameHeight);
    QFETCH(QString, message);
    QFETCH(QStringList, marked);
    QFETCH(QStringList, installable);
    QFETCH(QString, updateLog);

    // The page was built by init and still shows the baseline at this point. Only the refresh
    // inside applyDocument makes it read the changed registry, so the checks below also prove that
    // the page follows the launcher's refresh without a call to page->refresh().
    QVERIFY(registry.clear());
    QVERIFY(registry.add(RegistryFixture::launcher(QStringLiteral("0.3.7"))));
    for (const QString& version : installedVersions)
        QVERIFY(registry.add(installed(version)));
    // Made just before the refresh, so that the refreshes done by init are not counted. One
    // refresh has to give exactly one notice.
    QSignalSpy noticed(launcher->getScreenInfo(), &ScreenInfo::signalUptodateVersionNoticed);
    const LauncherLog log;
    applyDocument(offers(offered));

    QCOMPARE(noticed.count(), 1);
    QCOMPARE(noticed.last(), (QVariantList { updatingFound, recentFound }));
    QCOMPARE(probe->shownVersions(), installedVersions);
    auto* frame = page->findChild<QFrame*>(QStringLiteral("contentsFrame"));
    // Equal minimum and maximum heights fix the frame's height, whatever the layout would like to
    // give it.
    QCOMPARE(frame->minimumHeight(), frameHeight);
    QCOMPARE(frame->maximumHeight(), frameHeight);
    auto* noEditor = page->findChild<QLabel*>(QStringLiteral("labelNoEditor"));
    auto* recent = page->findChild<QLabel*>(QStringLiteral("labelRecentVersion"));
    const bool empty = installedVersions.isEmpty();
    // isVisibleTo() tells whether the label would show together with the page, so the answer does
    // not depend on whether the page itself is on screen.
    QCOMPARE(noEditor->isVisibleTo(page.get()), empty);
    QCOMPARE(recent->isVisibleTo(page.get()), recentFound);
    if (empty)
        QCOMPARE(noEditor->text(), message);
    else if (recentFound)
        QCOMPARE(recent->text(), message);
    for (const QString& version : installedVersions) {
        auto* checked
            = probe->row(version)->findChild<QGraphicsView*>(QStringLiteral("checkedIcon"));
        QCOMPARE(checked->isVisibleTo(page.get()), marked.contains(version));
    }
    QCOMPARE(probe->installListTexts(), installable);
    QCOMPARE(probe->installButton()->isEnabled(), !installable.isEmpty());
    const QStringList found = log.newLines().filter(QStringLiteral("Update version found"));
    // At most one line is expected per refresh, even in the data row where both installed versions
    // have a patch release.
    QCOMPARE(found.size(), updateLog.isEmpty() ? 0 : 1);
    if (!updateLog.isEmpty())
        QVERIFY(found.first().endsWith(
            QStringLiteral("InstalledEditorWidget::setVersionDesc: ") + updateLog));
}

// The points lie on both sides of the border of the area that reacts to presses: x 25 and y 10 are
// the first values inside, x 24 and y 9 the last ones outside. Moving the row's contents means
// moving these points.
void TestApplPage::pressOpensMenuOnlyInsideRow_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("button");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<bool>("opens");

    QTest::newRow("left at the area's corner")
        << "row" << int(Qt::LeftButton) << QPoint(25, 10) << true;
    QTest::newRow("right at the area's corner")
        << "row" << int(Qt::RightButton) << QPoint(25, 10) << true;
    QTest::newRow("right at the row's far corner")
        << "row" << int(Qt::RightButton) << QPoint(209, 87) << true;
    QTest::newRow("left of the area") << "row" << int(Qt::LeftButton) << QPoint(24, 40) << false;
    QTest::newRow("above the area") << "row" << int(Qt::RightButton) << QPoint(60, 9) << false;
    QTest::newRow("middle button") << "row" << int(Qt::MiddleButton) << QPoint(60, 40) << false;
    // This point is in the coordinates of the icon's own viewport, not of the row. The icon lies
    // within the row, yet a right press on it must not open the row's menu.
    QTest::newRow("right on the pin icon")
        << "noPinIconView" << int(Qt::RightButton) << QPoint(15, 15) << false;
}

void TestApplPage::pressOpensMenuOnlyInsideRow()
{
    QFETCH(QString, target);
    QFETCH(int, button);
    QFETCH(QPoint, at);
    QFETCH(bool, opens);

    VersionDescWidget* row = probe->row(QStringLiteral("1.2.03"));
    QWidget* pressed
        = target == QLatin1String("row") ? row : row->findChild<QGraphicsView*>(target)->viewport();
    QStringList texts;
    ModalDriver driver;
    // If no menu opens, this step stays queued and the list of texts stays empty, which is just
    // what the rows with "opens" false expect. That is why this test does not check
    // pendingSteps().
    driver.then(ModalDriver::closeMenu(&texts));
    QTest::mouseClick(pressed, Qt::MouseButton(button), {}, at);
    const QStringList expected { QStringLiteral("Add to frequently used"),
        QStringLiteral("Make default on startup"), Update, QStringLiteral("Show update histories"),
        Uninstall };
    QCOMPARE(texts, opens ? expected : QStringList());
    // A menu closed without a choice must leave the rows as they were.
    QCOMPARE(probe->shownVersions(), (QStringList { "1.2.03", "1.1.00" }));
}

// Tries two ways to a current row: a click and a direct call. The click at (5, 5) lies left of and
// above the area that opens the menu, so no modal menu holds up the test. Both ways have to end
// with no current row, which the list reports as -1.
void TestApplPage::clickedRowNeverStaysCurrent()
{
    auto* list = page->findChild<QListWidget*>(QStringLiteral("listWidget"));
    QTest::mouseClick(probe->row(QStringLiteral("1.1.00")), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(list->currentRow(), -1);
    list->setCurrentRow(0);
    QCOMPARE(list->currentRow(), -1);
}

// Returns with the popup open, because the entries can only be measured while it is shown. Both
// callers take their measurements, hide the popup and only then compare, so that a failed
// comparison does not leave it open.
void TestApplPage::offerLongEntryAndOpenInstallList()
{
    // Wider than the 200-pixel combo box that the list belongs to, with its padding.
    UpdateSite::Offer offer = UpdateSite::editor(QStringLiteral("1.4.00"), installerName("1.4.00"));
    offer.applName = QStringLiteral("Zarmot Editor 1.4 Professional Edition");
    applyDocument({ UpdateSite::editor(QStringLiteral("1.3.00"), installerName("1.3.00")), offer });
    // The look of the launcher's windows: the list's entries get their padding from it.
    StyleSheet::applyDark(page.get());
    QTest::mouseClick(probe->installButton(), Qt::LeftButton);
}

void TestApplPage::installListShowsWholeEntries()
{
    offerLongEntryAndOpenInstallList();
    QComboBox* combo = probe->installList();
    QAbstractItemView* list = combo->view();
    QVERIFY(list->isVisible());
    QStringList cut;
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        const QModelIndex entry = list->model()->index(row, 0);
        // visualRect() is the room the entry gets and sizeHintForIndex() the room it needs with
        // its padding. An entry with less room than it needs is shown cut off, and its text is
        // collected for the failure message.
        if (list->visualRect(entry).width() < list->sizeHintForIndex(entry).width())
            cut.append(entry.data().toString());
    }
    const int fitted = list->minimumWidth();
    combo->hidePopup();
    QCOMPARE(cut, QStringList());
    // The list has to hold its widest entry plus the frame on both sides. With a hint of 260 and a
    // frame of 1, the minimum width must be at least 262.
    QVERIFY(fitted >= list->sizeHintForColumn(0) + 2 * list->frameWidth());
}

void TestApplPage::installListOpensInsideWindow()
{
    offerLongEntryAndOpenInstallList();
    QComboBox* combo = probe->installList();
    QWidget* popup = combo->view()->window();
    QVERIFY(popup->isVisible());
    const QRect popupArea = popup->geometry();
    // The popup is a window of its own, so its geometry is in screen coordinates. Mapping the
    // page's origin to the screen puts both rectangles into the same system before they are
    // compared.
    const QRect windowArea(page->mapToGlobal(QPoint(0, 0)), page->size());
    combo->hidePopup();
    QVERIFY2(windowArea.contains(popupArea),
        qPrintable(QStringLiteral("popup at %1,%2 %3x%4 in a window at %5,%6 %7x%8")
                       .arg(popupArea.x())
                       .arg(popupArea.y())
                       .arg(popupArea.width())
                       .arg(popupArea.height())
                       .arg(windowArea.x())
                       .arg(windowArea.y())
                       .arg(windowArea.width())
                       .arg(windowArea.height())));
}

void TestApplPage::rowMenuTakesTheDarkLook()
{
    QColor background;
    QStringList texts;
    ModalDriver driver;
    // Returning false keeps the step queued for another try until the menu is the window on top.
    // The colour has to be read before closeMenu ends the menu, as nothing guarantees that the
    // menu still exists when openMenu returns.
    driver.then([&](QWidget* top) {
        if (!qobject_cast<QMenu*>(top))
            return false;
        background = top->palette().color(QPalette::Window);
        return ModalDriver::closeMenu(&texts)(top);
    });

    QVERIFY(probe->openMenu(QStringLiteral("1.2.03")));

    // Without this check a menu that did not open would show up only as a wrong number of texts or
    // a wrong colour.
    QCOMPARE(driver.pendingSteps(), 0);
    QCOMPARE(texts.size(), 5);
    QCOMPARE(background, QColor(41, 41, 41));
}

// Follows one installation from the choice in the list through history dialog, question, download
// and installer script to the closing question. The driver steps are queued in the order in which
// the windows open.
void TestApplPage::installsChosenVersion()
{
    MessageBoxAnswerer answerer(QMessageBox::Yes);
    ModalDriver driver;
    QString historyTitle;
    QString executeText;
    // A finished bar cannot stand at -1, so a dialog that is not accepted makes the comparisons
    // below fail instead of passing by chance.
    int progress = -1;
    int progressMaximum = -1;
    driver
        .then(ModalDriver::when("UpdateHistoryWidget",
            [&](QWidget* dialog) {
                historyTitle = dialog->windowTitle();
                executeText
                    = dialog->findChild<QToolButton*>(QStringLiteral("executeButton"))->text();
            }))
        .then(ModalDriver::clickButton("UpdateHistoryWidget", QStringLiteral("executeButton")))
        .then(ModalDriver::when("DownloadDialog", [&](QWidget* dialog) {
            auto* bar = dialog->findChild<QProgressBar*>(QStringLiteral("progressBar"));
            // Reads the bar at the moment of acceptance, since the dialog may be gone once the
            // flow has returned. The locals captured by reference are still alive then, because
            // the dialog closes while chooseToInstall is running.
            connect(static_cast<QDialog*>(dialog), &QDialog::accepted, this, [&, bar] {
                progress = bar->value();
                progressMaximum = bar->maximum();
            });
        }));
    QSignalSpy confirmed(launcher->getScreenInfo(), &ScreenInfo::signalInstallationConfirmed);

    QVERIFY(probe->chooseToInstall(QStringLiteral("1.3.00")));

    QCOMPARE(driver.pendingSteps(), 0);
    QCOMPARE(historyTitle, QStringLiteral("Install editor (1.3.00)"));
    QCOMPARE(executeText, QStringLiteral("install"));
    QFile installer(site.folder() + QLatin1Char('/') + installerName(QStringLiteral("1.3.00")));
    // The bar's maximum has to be the real size of the file in the site's folder, and the bar has
    // to have reached it. A bar still at its initial range would fail here.
    QCOMPARE(progressMaximum, static_cast<int>(installer.size()));
    QCOMPARE(progress, progressMaximum);
    QCOMPARE(boxTexts(answerer),
        (QStringList {
            QStringLiteral("Confirm: Are you sure to install Zarmot Editor 1.3 ver 1.3.00 ?"),
            QStringLiteral(
                "Confirm: Are you finished to install Zarmot Editor 1.3 ver 1.3.00 ?") }));
    QCOMPARE(confirmed.count(), 1);
    QCOMPARE(probe->shownVersions(), (QStringList { "1.3.00", "1.2.03", "1.1.00" }));
    // The installed 1.3.00 has left the install list. The patch release 1.2.05 stays in it, as
    // 1.2.03 is still the installed version of that minor line.
    QCOMPARE(probe->installListTexts(), QStringList { QStringLiteral("Zarmot Editor 1.2 1.2.05") });
    // Row widgets of an earlier rebuild may still be waiting for their deletion. QTRY_COMPARE
    // keeps the event loop running until only the current rows are left or its time is up.
    QTRY_COMPARE(probe->rowWidgetCount(), 3);
}

// An update installs the patch release and then runs the uninstaller of the version it replaces. A
// Yes answers both questions, the one before the download and the closing one.
void TestApplPage::updatesToPatchRelease()
{
    MessageBoxAnswerer answerer(QMessageBox::Yes);
    ModalDriver driver;
    QString historyTitle;
    driver.then(ModalDriver::chooseMenuAction(Update))
        .then(ModalDriver::when(
            "UpdateHistoryWidget", [&](QWidget* dialog) { historyTitle = dialog->windowTitle(); }))
        .then(ModalDriver::clickButton("UpdateHistoryWidget", QStringLiteral("executeButton")));
    const LauncherLog log;

    QVERIFY(probe->openMenu(QStringLiteral("1.2.03")));

    QCOMPARE(driver.pendingSteps(), 0);
    QCOMPARE(historyTitle, QStringLiteral("Update editor (1.2.05)"));
    QCOMPARE(boxTexts(answerer),
        (QStringList {
            QStringLiteral("Confirm: Are you sure to install Zarmot Editor 1.2 ver 1.2.05 ?"),
            QStringLiteral(
                "Confirm: Are you finished to update Zarmot Editor 1.2 ver 1.2.05 ?") }));
    // The log line has to name the uninstaller of the old version 1.2.03, not that of the release
    // just installed.
    const QString uninstaller = installed(QStringLiteral("1.2.03")).uninstallString;
    QCOMPARE(log.newLines().filter(QStringLiteral("PackageManager::updateEditor")),
        QStringList {
            QStringLiteral(
                "PackageManager::updateEditor: Zarmot Editor 1.2 ver 1.2.03 uninstaller_path: ")
            + uninstaller });
    QCOMPARE(probe->shownVersions(), (QStringList { "1.2.05", "1.1.00" }));
    QTRY_COMPARE(probe->rowWidgetCount(), 2);
}

void TestApplPage::updatePassesDefaultAndPinToRelease_data()
{
    QTest::addColumn<int>("finished");
    QTest::newRow("finished") << int(QMessageBox::Yes);
    // No confirmation of the installation: the page still follows the moved default and pin.
    QTest::newRow("not finished") << int(QMessageBox::No);
}

void TestApplPage::updatePassesDefaultAndPinToRelease()
{
    QFETCH(int, finished);
    // Looked up in the registry rather than built by hand, so that the default and the pin carry
    // the name and paths of the installed product as well as its version.
    const EditorInfo replaced = launcher->getRegistry()->findVersion(
        EditorInfo(QStringLiteral("editor"), QStringLiteral("release"), QStringLiteral("1.2.03")));
    EditorLaunch::setCurrentEditorInfo(*launcher, replaced);
    QVERIFY(EditorLaunch::saveCurrentEditorInfo(*launcher));
    QVERIFY(launcher->addPinnedVersionInfo(replaced));
    page->refresh();
    // The first answer goes to the question before the installation, the second to the closing
    // question that the data rows vary.
    MessageBoxAnswerer answerer({ QMessageBox::Yes, QMessageBox::StandardButton(finished) });
    ModalDriver driver;
    driver.then(ModalDriver::chooseMenuAction(Update))
        .then(ModalDriver::clickButton("UpdateHistoryWidget", QStringLiteral("executeButton")));

    QVERIFY(probe->openMenu(QStringLiteral("1.2.03")));

    QCOMPARE(driver.pendingSteps(), 0);
    QCOMPARE(answerer.count(), 2);
    const QString release = QStringLiteral("1.2.05");
    // Read from the state file, so the moved default and pin have to be saved and not just changed
    // in memory. The pin list must hold the new release alone: a leftover entry for 1.2.03 would
    // show up in the text.
    const QJsonObject sections = testHome().stateSections();
    QCOMPARE(compact(sections.value("selected_version").toObject().value("editor")),
        compactVersion(release));
    QCOMPARE(compact(sections.value("pinned_version").toObject().value("editor")),
        QLatin1Char('[') + compactVersion(release) + QLatin1Char(']'));
    // The path shows that the default in memory is the full entry of the new release and not the
    // old entry with another version number.
    QCOMPARE(launcher->getApplInfo()->currentEditor.getPath(), installed(release).editorPath);
    QCOMPARE(probe->shownVersions(), (QStringList { "1.2.05", "1.1.00" }));
    QVERIFY(probe->row(release)->findChild<QRadioButton*>("radioDefaultEditor")->isChecked());
    VersionDescWidget* row = probe->row(release);
    QVERIFY(row->findChild<QWidget*>("pinIconView")->isVisibleTo(row));
    // The other tests start without this pin.
    QVERIFY(launcher->deletePinnedVersionInfo(
        EditorInfo(QStringLiteral("editor"), QStringLiteral("release"), release)));
    QTRY_COMPARE(probe->rowWidgetCount(), 2);
}

void TestApplPage::updateWithoutPatchReleaseOnlyInforms()
{
    MessageBoxAnswerer answerer(QMessageBox::Ok);
    ModalDriver driver;
    driver.then(ModalDriver::chooseMenuAction(Update));
    QVERIFY(probe->openMenu(QStringLiteral("1.1.00")));
    QCOMPARE(boxTexts(answerer),
        QStringList { QStringLiteral("Information: This is recent release version.") });
    // The test does not clear the server's list of requests first. The count of 0 holds because no
    // test in the run downloads 1.1.00; a new test that does so would need clearRequests() here.
    QCOMPARE(site.server().requestCount(UpdateSite::installerPath(installerName("1.1.00"))), 0);
}

void TestApplPage::refusesEmptyUninstallerPath_data()
{
    QTest::addColumn<bool>("update");
    QTest::addColumn<QStringList>("boxes");

    const QString refused
        = QStringLiteral("Error: Path not found: uninstaller of Zarmot Editor 1.2 ver 1.2.03");
    // The new release is installed first: only the old one's removal is refused.
    QTest::newRow("update")
        << true
        << QStringList { QStringLiteral(
                             "Confirm: Are you sure to install Zarmot Editor 1.2 ver 1.2.05 ?"),
               refused };
    QTest::newRow("uninstall") << false << QStringList { refused };
}

void TestApplPage::refusesEmptyUninstallerPath()
{
    QFETCH(bool, update);
    QFETCH(QStringList, boxes);

    // The catalogue drops every entry without an uninstall command, so no row shows one.
    const RegistryProduct product = installed(QStringLiteral("1.2.03"));
    // The last argument is the uninstaller path, left empty on purpose. The registry still holds
    // the complete product, so its group can serve below as proof that nothing was removed.
    const auto flows = flowsOf(EditorInfo(QStringLiteral("editor"), product.appName,
        QStringLiteral("release"), product.appVersion, product.editorPath, QString()));
    MessageBoxAnswerer answerer(QMessageBox::Yes);
    ModalDriver driver;
    // Only the update opens the history dialog. The uninstall is refused before it asks anything,
    // so a step queued for it would stay pending and fail the check below.
    if (update)
        driver.then(
            ModalDriver::clickButton("UpdateHistoryWidget", QStringLiteral("executeButton")));
    QSignalSpy confirmed(launcher->getScreenInfo(), &ScreenInfo::signalInstallationConfirmed);
    const LauncherLog log;

    if (update)
        flows->updateEditor();
    else
        flows->uninstallEditor();

    QCOMPARE(driver.pendingSteps(), 0);
    QCOMPARE(boxTexts(answerer), boxes);
    QCOMPARE(answerer.last().icon, QMessageBox::Critical);
    // A refused removal must not pass for a finished flow: no confirmation is sent, no uninstaller
    // path is logged as about to run, and the old version's group stays in the registry file.
    QCOMPARE(confirmed.count(), 0);
    QCOMPARE(log.newLines().filter(QStringLiteral("uninstaller_path")), QStringList());
    QVERIFY(
        probe->registryGroups(registry.filePath()).contains(QStringLiteral("ZarmotEditor_1.2.03")));
}

// Answers go to the boxes in the order in which these appear, and a single Yes serves both the
// question and the closing confirmation. "groupRemoved" describes the registry file and
// "shownAfter" the page, because the two can differ.
void TestApplPage::uninstalls_data()
{
    QTest::addColumn<bool>("uninstallerExists");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<bool>("groupRemoved");
    QTest::addColumn<QStringList>("shownAfter");

    const QString asked
        = QStringLiteral("Confirm: Are you sure to uninstall Zarmot Editor 1.1 ver 1.1.00 ?");
    const QString finished
        = QStringLiteral("Confirm: Are you finished to uninstall Zarmot Editor 1.1 ver 1.1.00 ?");
    const QStringList both { QStringLiteral("1.2.03"), QStringLiteral("1.1.00") };
    QTest::newRow("confirmed") << true << QList<int> { QMessageBox::Yes }
                               << QStringList { asked, finished } << true
                               << QStringList { "1.2.03" };
    QTest::newRow("declined") << true << QList<int> { QMessageBox::No } << QStringList { asked }
                              << false << both;
    // Without the closing confirmation the lists wait for the next refresh.
    QTest::newRow("end not confirmed") << true << QList<int> { QMessageBox::Yes, QMessageBox::No }
                                       << QStringList { asked, finished } << true << both;
    QTest::newRow("uninstaller missing")
        << false << QList<int> { QMessageBox::Yes }
        << QStringList { asked,
               QStringLiteral(
                   "Error: Failed to start uninstaller of Zarmot Editor 1.1 ver 1.1.00") }
        << false << both;
}

void TestApplPage::uninstalls()
{
    QFETCH(bool, uninstallerExists);
    QFETCH(QList<int>, answers);
    QFETCH(QStringList, boxes);
    QFETCH(bool, groupRemoved);
    QFETCH(QStringList, shownAfter);

    // Registers the same version again with an uninstall command that leads to no file. The
    // refresh is needed because the page read the former command when init built it.
    if (!uninstallerExists) {
        RegistryProduct product = installed(QStringLiteral("1.1.00"));
        product.uninstallString = site.folder() + QStringLiteral("/not-there.sh");
        QVERIFY(registry.add(product));
        page->refresh();
    }
    QList<QMessageBox::StandardButton> buttons;
    for (int answer : answers)
        buttons.append(static_cast<QMessageBox::StandardButton>(answer));
    MessageBoxAnswerer answerer(buttons);
    ModalDriver driver;
    driver.then(ModalDriver::chooseMenuAction(Uninstall));
    QVERIFY(probe->openMenu(QStringLiteral("1.1.00")));

    QCOMPARE(boxTexts(answerer), boxes);
    // Reads the registry file itself rather than the page. In the row "end not confirmed" the
    // group is already gone from the file while the page still shows the version.
    QCOMPARE(
        probe->registryGroups(registry.filePath()).contains(QStringLiteral("ZarmotEditor_1.1.00")),
        !groupRemoved);
    QCOMPARE(probe->shownVersions(), shownAfter);
    QTRY_COMPARE(probe->rowWidgetCount(), shownAfter.size());
}

void TestApplPage::uninstallDropsDefaultAndPin()
{
    // The version about to be removed is made both default and pinned, and the page refreshed to
    // show this, so that the uninstall has two references to clear away.
    const EditorInfo removed = launcher->getRegistry()->findVersion(
        EditorInfo(QStringLiteral("editor"), QStringLiteral("release"), QStringLiteral("1.1.00")));
    EditorLaunch::setCurrentEditorInfo(*launcher, removed);
    QVERIFY(EditorLaunch::saveCurrentEditorInfo(*launcher));
    QVERIFY(launcher->addPinnedVersionInfo(removed));
    page->refresh();
    MessageBoxAnswerer answerer(QMessageBox::Yes);
    ModalDriver driver;
    driver.then(ModalDriver::chooseMenuAction(Uninstall));

    QVERIFY(probe->openMenu(QStringLiteral("1.1.00")));

    QCOMPARE(driver.pendingSteps(), 0);
    QCOMPARE(answerer.boxes().size(), 2);
    const QJsonObject sections = testHome().stateSections();
    QVERIFY(!launcher->getApplInfo()->hasSelectedVersion());
    // A missing section, a missing key and an empty version all end as an empty string in this
    // chain, so the check accepts any of these forms of having no default.
    QCOMPARE(sections.value("selected_version")
                 .toObject()
                 .value("editor")
                 .toObject()
                 .value("version")
                 .toString(),
        QString());
    // The list of pins, by contrast, has to remain in the file as an empty array.
    QCOMPARE(
        compact(sections.value("pinned_version").toObject().value("editor")), QStringLiteral("[]"));
    QCOMPARE(probe->shownVersions(), QStringList { QStringLiteral("1.2.03") });
    QTRY_COMPARE(probe->rowWidgetCount(), 1);
}

void TestApplPage::showsHistoryOnly()
{
    // Made without an answer, just to count boxes: looking at the history must not raise a
    // question.
    MessageBoxAnswerer answerer;
    ModalDriver driver;
    QString title;
    // Starts as true, so that the check for a hidden button fails if the step that reads it has
    // not run.
    bool executeShown = true;
    QString closeText;
    driver.then(ModalDriver::chooseMenuAction(QStringLiteral("Show update histories")))
        .then(ModalDriver::when("UpdateHistoryWidget",
            [&](QWidget* dialog) {
                title = dialog->windowTitle();
                executeShown
                    = dialog->findChild<QToolButton*>(QStringLiteral("executeButton"))->isVisible();
                closeText = dialog->findChild<QToolButton*>(QStringLiteral("closeButton"))->text();
            }))
        .then(ModalDriver::clickButton("UpdateHistoryWidget", QStringLiteral("closeButton")));
    QVERIFY(probe->openMenu(QStringLiteral("1.2.03")));
    QCOMPARE(driver.pendingSteps(), 0);
    QCOMPARE(title, QStringLiteral("Show update histories (1.2.03)"));
    QVERIFY(!executeShown);
    QCOMPARE(closeText, QStringLiteral("OK"));
    QCOMPARE(answerer.count(), 0);
}

// The edition decides the end of the address: a release uses the bare version, "#1.2.03", while an
// inhouse version gets a "d" after it, "#1.2.3d".
void TestApplPage::historyAddressPointsAtVersion_data()
{
    QTest::addColumn<QString>("edition");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("fragment");

    QTest::newRow("release") << "release"
                             << "1.2.03"
                             << "#1.2.03";
    QTest::newRow("inhouse") << "inhouse"
                             << "1.2.3"
                             << "#1.2.3d";
}

void TestApplPage::historyAddressPointsAtVersion()
{
    QFETCH(QString, edition);
    QFETCH(QString, version);
    QFETCH(QString, fragment);

    const auto flows = flowsOf(EditorInfo(QStringLiteral("editor"),
        QStringLiteral("Zarmot Editor 1.2"), edition, version, QString(), QString()));
    const LauncherLog log;
    // first() needs at least one matching line. The driver step below provides it by closing the
    // dialog only after "loadFinished" has reached the log, and the check of pendingSteps() comes
    // before the first call.
    const auto loaded = [&log] {
        return log.newLines().filter(QStringLiteral("WebBrowserWidget::loadFinished: ")).first();
    };
    ModalDriver driver;
    // The page is closed once its load has ended, in whatever way.
    driver.then(ModalDriver::after([&log] { return log.newText().contains("loadFinished"); },
        ModalDriver::clickButton("UpdateHistoryWidget", QStringLiteral("closeButton"))));

    flows->showHistory();

    QCOMPARE(driver.pendingSteps(), 0);
    // The base address is taken from the launcher, so that only the query text and the fragment
    // are fixed by this test. Whether the page could be loaded plays no part; just the logged
    // address counts.
    const QString address
        = launcher->getApplInfo()->getUrl(QStringLiteral("editor_history_web"), QString())
        + QStringLiteral("?p=t?i=a") + fragment;
    QVERIFY2(
        loaded().endsWith(QLatin1Char('[') + address + QLatin1Char(']')), qPrintable(loaded()));
}

void TestApplPage::pinsVersion_data()
{
    QTest::addColumn<bool>("byIcon");
    QTest::newRow("pin icon") << true;
    QTest::newRow("menu") << false;
}

void TestApplPage::pinsVersion()
{
    QFETCH(bool, byIcon);
    const QString version = QStringLiteral("1.1.00");
    // The argument tells whether the version is pinned before the press, which decides which of
    // the two icons is visible. The menu has the same label in both states. The row is looked up
    // anew on each call because pinning reorders the rows.
    const auto toggle = [&](bool pinned) {
        VersionDescWidget* row = probe->row(version);
        if (byIcon) {
            auto* icon = row->findChild<QGraphicsView*>(pinned ? "pinIconView" : "noPinIconView");
            QVERIFY(icon->isVisibleTo(row));
            // Presses land on the view's viewport, which hands them to the view.
            QTest::mouseClick(icon->viewport(), Qt::LeftButton);
            return;
        }
        ModalDriver driver;
        driver.then(ModalDriver::chooseMenuAction(QStringLiteral("Add to frequently used")));
        QVERIFY(probe->openMenu(version));
    };
    QSignalSpy pinnedChanged(launcher->getApplInfo(), &ApplInfo::signalPinnedVersionInfoUpdated);

    toggle(false);
    QCOMPARE(pinnedChanged.count(), 1);
    // A pinned version moves ahead of the others, so 1.1.00 now stands before 1.2.03. Unpinning it
    // below restores the order by version.
    QCOMPARE(probe->shownVersions(), (QStringList { "1.1.00", "1.2.03" }));
    QVERIFY(
        probe->row(version)->findChild<QWidget*>("pinIconView")->isVisibleTo(probe->row(version)));
    QCOMPARE(compact(testHome().stateSections().value("pinned_version").toObject().value("editor")),
        QLatin1Char('[') + compactVersion(version) + QLatin1Char(']'));

    toggle(true);
    QCOMPARE(pinnedChanged.count(), 2);
    QCOMPARE(probe->shownVersions(), (QStringList { "1.2.03", "1.1.00" }));
    QCOMPARE(compact(testHome().stateSections().value("pinned_version").toObject().value("editor")),
        QStringLiteral("[]"));
    QTRY_COMPARE(probe->rowWidgetCount(), 2);
}

void TestApplPage::makesVersionDefault_data()
{
    QTest::addColumn<bool>("byRadio");
    QTest::newRow("radio button") << true;
    QTest::newRow("menu") << false;
}

void TestApplPage::makesVersionDefault()
{
    QFETCH(bool, byRadio);
    const QString version = QStringLiteral("1.1.00");
    const auto makeDefault = [&] { requestDefault(version, byRadio); };
    // Looks the row up each time instead of keeping a button, as setting the default can replace
    // the row widgets.
    const auto isChecked = [&](const QString& shown) {
        return probe->row(shown)->findChild<QRadioButton*>("radioDefaultEditor")->isChecked();
    };
    QSignalSpy defaultChanged(launcher->getApplInfo(), &ApplInfo::signalCurrentEditorInfoUpdated);

    makeDefault();
    QCOMPARE(defaultChanged.count(), 1);
    QVERIFY(isChecked(version));
    QVERIFY(!isChecked(QStringLiteral("1.2.03")));
    // The choice has to be in the state file at once, without a further save by the test.
    QCOMPARE(
        compact(testHome().stateSections().value("selected_version").toObject().value("editor")),
        compactVersion(version));

    // On the default row the button stays checked and the same default is set again.
    makeDefault();
    QCOMPARE(defaultChanged.count(), 2);
    QVERIFY(isChecked(version));
    QCOMPARE(
        compact(testHome().stateSections().value("selected_version").toObject().value("editor")),
        compactVersion(version));
    QCOMPARE(launcher->getApplInfo()->currentEditor.getVersion(), version);
    QTRY_COMPARE(probe->rowWidgetCount(), 2);
}

void TestApplPage::unsavedDefaultIsTheOnlyOneShown_data()
{
    // The same two ways of asking.
    makesVersionDefault_data();
}

void TestApplPage::unsavedDefaultIsTheOnlyOneShown()
{
    QFETCH(bool, byRadio);
    const QString version = QStringLiteral("1.1.00");
    const QString former = QStringLiteral("1.2.03");
    const auto isChecked = [&](const QString& shown) {
        return probe->row(shown)->findChild<QRadioButton*>("radioDefaultEditor")->isChecked();
    };
    ApplInfo* state = launcher->getApplInfo();
    // Establishes a saved default first. The file then has a known earlier value to hold on to
    // when the next save fails.
    requestDefault(former, byRadio);
    QTRY_VERIFY(isChecked(former));
    // Read-only: every save fails, and the change stays in memory for a later one.
    QVERIFY(QFile::setPermissions(testHome().stateFile(), QFileDevice::ReadOwner));
    QSignalSpy defaultChanged(state, &ApplInfo::signalCurrentEditorInfoUpdated);

    // As the window runs it: a save that fails there is kept for a later one.
    WindowLoop::call([&] {
        requestDefault(version, byRadio);
        return true;
    });
    QTRY_VERIFY(isChecked(version));
    QVERIFY(!isChecked(former));
    QCOMPARE(defaultChanged.count(), 1);
    QCOMPARE(state->currentEditor.getVersion(), version);
    // Memory and file now differ: the launcher and the page go by 1.1.00, while the file still
    // names 1.2.03, the last default that could be written.
    QCOMPARE(
        compact(testHome().stateSections().value("selected_version").toObject().value("editor")),
        compactVersion(former));
}

void TestApplPage::progressWithoutSizeStandsAtZero()
{
    DownloadDialog dialog(true, page.get());
    auto* bar = dialog.findChild<QProgressBar*>(QStringLiteral("progressBar"));
    QCOMPARE(bar->value(), 0);
    // A size of -1 means that the total is not known. The bar then keeps 0 of 100 instead of
    // taking the 500 bytes for a share of something; once the size of 2000 is known, the same 500
    // stand at a quarter.
    dialog.updateProgress(500, -1);
    QCOMPARE(bar->maximum(), 100);
    QCOMPARE(bar->value(), 0);
    dialog.updateProgress(500, 2000);
    QCOMPARE(bar->maximum(), 2000);
    QCOMPARE(bar->value(), 500);
}

void TestApplPage::refusesUntrustedInstaller()
{
    // The script would create this file if it ran, so its absence at the end shows that the
    // installer was not started.
    const QString marker = site.folder() + QStringLiteral("/untrusted-ran");
    QVERIFY(site.addInstaller(QStringLiteral("Untrusted.sh"),
        StandInProgram::script("touch '" + marker.toUtf8() + "'"), UpdateSite::Delivery::AtOnce,
        UpdateSite::Signature::Untrusted));
    MessageBoxAnswerer answerer;
    // The refused download leaves the dialog open, saying so, until the user closes it.
    ModalDriver driver;
    // Waits until the error box has been answered. Closing the dialog any earlier would cancel a
    // running download and test something else, though exec() would return Rejected in both cases.
    driver.then([&](QWidget* top) {
        if (!top->inherits("DownloadDialog") || answerer.count() == 0)
            return false;
        // Posted through a timer so that the click comes after this step has returned to the
        // driver. With the dialog as the timer's context, nothing is clicked if the dialog has
        // gone by then.
        QTimer::singleShot(0, top, [top] {
            QTest::mouseClick(
                top->findChild<QToolButton*>(QStringLiteral("cancelButton")), Qt::LeftButton);
        });
        return true;
    });
    DownloadDialog dialog(true, page.get());
    dialog.setLauncher(launcher);
    QVERIFY(
        dialog.startDownload(launcher->getApplInfo()->getUrl(QStringLiteral("editor_installer_web"),
                                 UpdateSite::installerPath(QStringLiteral("Untrusted.sh"))),
            QStringLiteral("Untrusted.sh")));
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    QCOMPARE(answerer.count(), 1);
    QCOMPARE(answerer.last().title, QStringLiteral("Error"));
    QCOMPARE(answerer.last().icon, QMessageBox::Critical);
    QCOMPARE(answerer.last().text, launcher->getApplUpdater()->errorMessage);
    QVERIFY(answerer.last().text.contains(QStringLiteral("Untrusted.sh")));
    QVERIFY(!QFile::exists(marker));
    // The refused file must not stay behind in the download folder either, where a user could
    // start it by hand.
    QVERIFY(!QFile::exists(QStandardPaths::writableLocation(QStandardPaths::HomeLocation)
        + QStringLiteral("/Downloads/Untrusted.sh")));
}

void TestApplPage::refusesUnsafeFileName()
{
    // Other tests download this same installer, so their requests have to be forgotten before the
    // count of 0 below can mean anything.
    site.server().clearRequests();
    MessageBoxAnswerer answerer;
    DownloadDialog dialog(true, page.get());
    dialog.setLauncher(launcher);
    const QString path = UpdateSite::installerPath(installerName(QStringLiteral("1.3.00")));
    QVERIFY(!dialog.startDownload(
        launcher->getApplInfo()->getUrl(QStringLiteral("editor_installer_web"), path),
        QStringLiteral("../escape.sh")));
    QCOMPARE(boxTexts(answerer),
        QStringList { QStringLiteral(
            "Error: Download refused: the file name is not a plain file name: ../escape.sh") });
    QCOMPARE(answerer.last().text, launcher->getApplUpdater()->errorMessage);
    // A request sent in spite of the refusal would reach the server only through the event loop.
    // This wait gives it the time to arrive before the count is taken.
    QTest::qWait(50);
    QCOMPARE(site.server().requestCount(path), 0);
}

void TestApplPage::everyWayOfClosingDownloadCancels_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("dialogLog");
    QTest::newRow("Cancel button") << "cancel"
                                   << "DownloadDialog::cancelClicked()";
    // Escape ends the dialog without a log line of its own, so the expected text is empty. The
    // line about the cancelled download is required for all three ways.
    QTest::newRow("Escape key") << "escape" << QString();
    QTest::newRow("window's close button") << "close"
                                           << "DownloadDialog::closed()";
}

void TestApplPage::everyWayOfClosingDownloadCancels()
{
    QFETCH(QString, way);
    QFETCH(QString, dialogLog);
    // The server never delivers this file, so the download cannot end by itself and only the
    // closing of the dialog can finish it.
    QVERIFY(site.addInstaller(QStringLiteral("Stalled.sh"), StandInProgram::script("exit 0"),
        UpdateSite::Delivery::Never));
    // Carries the way of closing in its name, so that a file left by an earlier data row cannot
    // satisfy the last check of this one.
    const QString marker = site.folder() + QStringLiteral("/quick-ran-") + way;
    QVERIFY(site.addInstaller(
        QStringLiteral("Quick.sh"), StandInProgram::script("touch '" + marker.toUtf8() + "'")));
    const auto address = [this](const QString& name) {
        return launcher->getApplInfo()->getUrl(
            QStringLiteral("editor_installer_web"), UpdateSite::installerPath(name));
    };
    const LauncherLog log;
    site.server().clearRequests();

    ModalDriver driver;
    driver.then(ModalDriver::when("DownloadDialog", [&](QWidget* dialog) {
        QTimer::singleShot(0, dialog, [dialog, way] {
            if (way == QLatin1String("cancel"))
                QTest::mouseClick(dialog->findChild<QToolButton*>(QStringLiteral("cancelButton")),
                    Qt::LeftButton);
            else if (way == QLatin1String("escape"))
                QTest::keyClick(dialog, Qt::Key_Escape);
            else
                dialog->close();
        });
    }));
    {
        // Lives in a block of its own, so that it is destroyed before the log is read. Anything
        // its destructor logs is counted too, and the download still has to be cancelled exactly
        // once.
        DownloadDialog dialog(true, page.get());
        dialog.setLauncher(launcher);
        QVERIFY(dialog.startDownload(
            address(QStringLiteral("Stalled.sh")), QStringLiteral("Stalled.sh")));
        // Makes sure that the request has reached the server, so that there is a transfer under
        // way when the dialog is closed.
        QTRY_COMPARE(
            site.server().requestCount(UpdateSite::installerPath(QStringLiteral("Stalled.sh"))), 1);
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    }
    const QStringList lines = log.newLines();
    QCOMPARE(
        lines.filter(QStringLiteral("ApplUpdater::cancelDownload: Download canceled:")).size(), 1);
    // The two filters leave the dialog's lines that contain "()". Only the line for the chosen way
    // of closing may be among them, and none for Escape.
    QCOMPARE(lines.filter(QStringLiteral("DownloadDialog::")).filter(QStringLiteral("()")),
        dialogLog.isEmpty() ? QStringList() : QStringList { dialogLog });

    // The engine is free again: the next download runs alone and ends.
    DownloadDialog next(true, page.get());
    next.setLauncher(launcher);
    QVERIFY(next.startDownload(address(QStringLiteral("Quick.sh")), QStringLiteral("Quick.sh")));
    QCOMPARE(next.exec(), int(QDialog::Accepted));
    QVERIFY(QFile::exists(marker));
}

// "waitingIn" names the window that is open when the refresh arrives, and "rebuilds" counts the
// notices sent from the start of the flow to its end.
void TestApplPage::timedRefreshDuringFlow_data()
{
    QTest::addColumn<QString>("flow");
    QTest::addColumn<QString>("waitingIn");
    QTest::addColumn<QStringList>("shownAfter");
    QTest::addColumn<int>("rebuilds");

    const QStringList updated { QStringLiteral("1.2.05"), QStringLiteral("1.1.00") };
    // A row's flow holds every rebuild back to its end, which then rebuilds once.
    QTest::newRow("uninstall, question box") << "uninstall"
                                             << "QMessageBox" << QStringList { "1.2.03" } << 1;
    QTest::newRow("update, history dialog") << "update"
                                            << "UpdateHistoryWidget" << updated << 1;
    QTest::newRow("update, download dialog") << "update"
                                             << "DownloadDialog" << updated << 1;
    QTest::newRow("update, closing question") << "update"
                                              << "closing QMessageBox" << updated << 1;
    // The install button's flow holds back only its own list: the rows rebuild at once.
    QTest::newRow("install, download dialog")
        << "install"
        << "DownloadDialog" << QStringList { "1.3.00", "1.2.03", "1.1.00" } << 2;
}

void TestApplPage::timedRefreshDuringFlow()
{
    QFETCH(QString, flow);
    QFETCH(QString, waitingIn);
    QFETCH(QStringList, shownAfter);
    QFETCH(int, rebuilds);

    ScreenInfo* hub = launcher->getScreenInfo();
    // The refresh comes while the question is still open, and only then is an answerer made to
    // close it. The other way round, the box could be answered before the refresh arrived.
    const auto refreshThenAnswer = [this, hub](QWidget*) {
        hub->emitSignalRefreshButtonClicked();
        answerer = std::make_unique<MessageBoxAnswerer>(QMessageBox::Yes);
    };
    const auto refresh = [hub](QWidget*) { hub->emitSignalRefreshButtonClicked(); };
    // True for the first question as well as for "closing QMessageBox", since both end in the same
    // class name.
    const bool inBox = waitingIn.endsWith(QLatin1String("QMessageBox"));
    // When the very first question is the one to be held open, no answerer may exist yet. In all
    // other rows it answers the questions that come before the window of interest.
    if (waitingIn != QLatin1String("QMessageBox"))
        answerer = std::make_unique<MessageBoxAnswerer>(QMessageBox::Yes);

    ModalDriver driver;
    if (flow == QLatin1String("uninstall")) {
        driver.then(ModalDriver::chooseMenuAction(Uninstall));
    } else if (flow == QLatin1String("update")) {
        driver.then(ModalDriver::chooseMenuAction(Update));
    }
    // An uninstall opens neither the history nor the download dialog, so steps for them would stay
    // pending and block those queued after them.
    if (flow != QLatin1String("uninstall")) {
        // Has to be queued before the click on the execute button, because that click ends the
        // history dialog.
        if (waitingIn == QLatin1String("UpdateHistoryWidget"))
            driver.then(ModalDriver::when("UpdateHistoryWidget", refresh));
        driver.then(
            ModalDriver::clickButton("UpdateHistoryWidget", QStringLiteral("executeButton")));
        if (waitingIn == QLatin1String("DownloadDialog"))
            driver.then(ModalDriver::when("DownloadDialog", refresh));
        // The closing question is left to an answerer made once the refresh has come.
        if (waitingIn == QLatin1String("closing QMessageBox"))
            driver.then(
                ModalDriver::when("DownloadDialog", [this](QWidget*) { answerer.reset(); }));
    }
    if (inBox)
        driver.then(ModalDriver::when("QMessageBox", refreshThenAnswer));
    // Connected after init has built the page, so that only notices caused by the flow and by the
    // refresh in its midst are counted.
    QSignalSpy rebuilt(hub, &ScreenInfo::signalUptodateVersionNoticed);
    QSignalSpy confirmed(hub, &ScreenInfo::signalInstallationConfirmed);

    // The installation starts from the install button and therefore has no menu step. The other
    // flows start from the menu of the row they act on: 1.1.00 for the uninstall, 1.2.03 for the
    // update.
    if (flow == QLatin1String("install")) {
        QVERIFY(probe->chooseToInstall(QStringLiteral("1.3.00")));
    } else {
        const QString version = flow == QLatin1String("uninstall") ? QStringLiteral("1.1.00")
                                                                   : QStringLiteral("1.2.03");
        QVERIFY(probe->openMenu(version));
    }

    QCOMPARE(driver.pendingSteps(), 0);
    QCOMPARE(confirmed.count(), 1);
    // A row's flow gives 1, since the refresh in its midst is held back and merged into the
    // rebuild at its end. The install button's flow gives 2: one for the refresh during the
    // download and one after the closing confirmation.
    QCOMPARE(rebuilt.count(), rebuilds);
    QCOMPARE(probe->shownVersions(), shownAfter);
    QTRY_COMPARE(probe->rowWidgetCount(), shownAfter.size());
}

// The class with Q_OBJECT is defined in a .cpp file, so the code that moc generates for it has to
// be included below, where the class is already complete.
ZARMOT_LAUNCHER_TEST_MAIN(TestApplPage)
#include "tst_applpage.moc"
