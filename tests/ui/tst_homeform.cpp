#include <QApplication>
#include <QJsonObject>
#include <QScopedPointer>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QWebFrame>

#include <functional>

#include "core/ApplInfo.h"
#include "core/DateTimeNotifier.h"
#include "platform/PlatformFonts.h"
#include "tests/support/IconPixels.h"
#include "tests/support/LauncherStart.h"
#include "tests/support/LauncherTestMain.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/UpdateDocumentMaker.h"
#include "ui/CustomWebView.h"
#include "ui/HomeForm.h"
#include "ui/PreferenceDialog.h"

// Runs an action on the preferences dialog once it is open and modal, from inside its loop.
class DialogAnswerer : public QObject
{
    Q_OBJECT

public:
    // Create it before the click that opens the dialog, because that click returns only after the
    // dialog has closed. Polling every 10 ms goes on until the action returns true or this object
    // is destroyed.
    explicit DialogAnswerer(std::function<bool(PreferenceDialog*)> action)
        : action(std::move(action))
    {
        connect(&timer, &QTimer::timeout, this, &DialogAnswerer::poll);
        timer.start(10);
    }

    // Whether a dialog was found; it is gone once its command returns.
    bool found = false;

private:
    // The action returns false to be called again on the next poll.
    void poll()
    {
        // With no modal widget, or one of another class, the cast gives null and the poll simply
        // waits for the next tick.
        auto* open = qobject_cast<PreferenceDialog*>(QApplication::activeModalWidget());
        if (!open || !open->isVisible())
            return;
        found = true;
        // The action may close the dialog, so the pointer is not used after this call.
        if (action(open))
            timer.stop();
    }

    std::function<bool(PreferenceDialog*)> action;
    QTimer timer;
};

class TestHomeForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startsOnHomePageWithWebBadges();
    void commandsShowExactlyOnePage_data();
    void commandsShowExactlyOnePage();
    void refreshAndPreferenceKeepPage_data();
    void refreshAndPreferenceKeepPage();
    void unknownCommandHidesEveryPage_data();
    void unknownCommandHidesEveryPage();
    void openingWebPageMarksItSeen_data();
    void openingWebPageMarksItSeen();
    void storedPageAddressOtherThanHttpLoadsDefaultPage_data();
    void storedPageAddressOtherThanHttpLoadsDefaultPage();
    void preferenceDialogIsFollowedByOneRefresh_data();
    void preferenceDialogIsFollowedByOneRefresh();
    void timedRefreshOnlyAfterArmedDeadline();
    void timerTickRunsTimedRefresh();
    void noTimedRefreshWhileCommandDialogIsOpen();

private:
    void createForm();
    QToolButton* menuButton(const QString& name) const;
    void clickMenu(const QString& name) const;
    QStringList visiblePages() const;
    int refreshes() const;
    void expireDeadline();
    QJsonObject seenWebVersion(const QString& key) const;
    CustomWebView* webView(const QString& page) const;
    QString loadedAddress(const QString& page) const;

    // Its request counts run on across tests, so a test takes the count first and compares the
    // difference.
    LocalHttpServer server;
    QScopedPointer<HomeForm> form;
};

namespace {
// These two are the pages loaded while no usable address is stored. The update document names
// other addresses, /news/2.htm and /howto/3.htm.
const QString NewsPath = QStringLiteral("/Zarmot/Launcher/en_US/NewsWeb/news.htm");
const QString HowtoPath = QStringLiteral("/Zarmot/Launcher/en_US/HowtoWeb/support.htm");
// The pages that take turns in the window. The web views are looked up under widgetInfo and
// widgetHelp, not under the scroll areas named here.
const QStringList Pages { QStringLiteral("widgetHome"), QStringLiteral("scrollAreaInfo"),
    QStringLiteral("scrollAreaHelp"), QStringLiteral("widgetInstalledEditor") };

QByteArray page(const QString& text)
{
    return QStringLiteral("<html><body><p>%1</p></body></html>").arg(text).toUtf8();
}
} // namespace

void TestHomeForm::initTestCase()
{
    PlatformFonts::substituteWindowsFamilies();
    QVERIFY(server.start());
    for (const QString& path :
        { NewsPath, HowtoPath, QStringLiteral("/news/2.htm"), QStringLiteral("/howto/3.htm") })
        server.serve(path, 200, page(path), "text/html");
    QVERIFY(LauncherStart::initialize(testHome(), server,
        LauncherStart::updateDocument(QStringLiteral("1.0.0.2"), server.url("/news/2.htm"),
            QStringLiteral("1.0.0.3"), server.url("/howto/3.htm"))));
}

void TestHomeForm::init()
{
    ApplInfo* state = testLauncher()->getApplInfo();
    for (const QString& key : { QStringLiteral("newsweb"), QStringLiteral("howtoweb") })
        state->setWebVersion(key, WebUpdateInfo(key, QStringLiteral("0.0.0.0"), QString()));
    createForm();
}

void TestHomeForm::cleanup()
{
    // The window goes first, so that it is no longer there while the launcher's timer and deadline
    // are reset.
    form.reset();
    testLauncher()->getTimer().stop();
    // Replaces the deadline without delay that expireDeadline() may have left behind.
    testLauncher()->getRefreshNotifier() = DateTimeNotifier(0, 1, 0, 0);
    // The test of stored addresses serves a different document; the next test needs the usual one.
    server.serve(UpdateDocumentMaker::path(), 200,
        LauncherStart::updateDocument(QStringLiteral("1.0.0.2"), server.url("/news/2.htm"),
            QStringLiteral("1.0.0.3"), server.url("/howto/3.htm")),
        "application/json");
}

void TestHomeForm::createForm()
{
    // Also destroys any earlier window, which lets a test build a second one that starts from the
    // state stored so far.
    form.reset(new HomeForm);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.data()));
    // The spies must be in place before setLauncher(), which sets off the page loads; attached
    // later they could miss a signal.
    QSignalSpy newsLoaded(webView(QStringLiteral("widgetInfo")), SIGNAL(loadFinished(bool)));
    QSignalSpy howtoLoaded(webView(QStringLiteral("widgetHelp")), SIGNAL(loadFinished(bool)));
    form->setLauncher(testLauncher());
    // Waiting for both loads keeps a late page request from disturbing the counts a test takes
    // afterwards.
    QTRY_VERIFY(!newsLoaded.isEmpty() && !howtoLoaded.isEmpty());
}

CustomWebView* TestHomeForm::webView(const QString& page) const
{
    // Both pages hold a view with the same object name, so the page is found first and the search
    // goes on inside it.
    return form->findChild<QWidget*>(page)->findChild<CustomWebView*>(QStringLiteral("webView"));
}

QToolButton* TestHomeForm::menuButton(const QString& name) const
{
    auto* button = form->findChild<QToolButton*>(name);
    // A wrong name ends the whole run with a message instead of passing a null button on to the
    // click.
    if (!button)
        qFatal("no menu button %s", qPrintable(name));
    return button;
}

void TestHomeForm::clickMenu(const QString& name) const
{
    QTest::mouseClick(menuButton(name), Qt::LeftButton);
}

QStringList TestHomeForm::visiblePages() const
{
    // Names come in the order of Pages. Comparing the result with a list of one name shows both
    // that this page is visible and that the other three are hidden. A widget counts as visible
    // only if its parents are, so the form must be shown.
    QStringList visible;
    for (const QString& name : Pages) {
        auto* page = form->findChild<QWidget*>(name);
        if (!page)
            qFatal("no page %s", qPrintable(name));
        if (page->isVisible())
            visible.append(name);
    }
    return visible;
}

int TestHomeForm::refreshes() const
{
    // Each request for the update document counts as one refresh. Tests compare the count right
    // after a click, without waiting, so a refresh has to have made its request by the time the
    // click returns.
    return server.requestCount(UpdateDocumentMaker::path());
}

void TestHomeForm::expireDeadline()
{
    // A reference is needed here: the assignment must change the launcher's own deadline, not a
    // copy.
    DateTimeNotifier& deadline = testLauncher()->getRefreshNotifier();
    deadline = DateTimeNotifier(0, 0, 0, 0);
    // The new deadline has no delay, but it counts only once armed. The wait below runs the event
    // loop, so a fast launcher timer can already tick and refresh during it.
    deadline.restart();
    QTRY_VERIFY(deadline.isExpired());
}

QJsonObject TestHomeForm::seenWebVersion(const QString& key) const
{
    // Reads the stored state rather than the launcher's objects. A missing section or key gives an
    // empty object, which then fails the comparison in the test.
    return testHome()
        .stateSections()
        .value(QStringLiteral("web_versions"))
        .toObject()
        .value(key)
        .toObject();
}

QString TestHomeForm::loadedAddress(const QString& page) const
{
    // This is the address that was asked for, so it does not change if the load is redirected.
    return webView(page)->page()->mainFrame()->requestedUrl().toString();
}

void TestHomeForm::startsOnHomePageWithWebBadges()
{
    QCOMPARE(form->windowTitle(), QStringLiteral("Zarmot Launcher"));
    QCOMPARE(form->size(), QSize(854, 593));
    QVERIFY(form->styleSheet().contains(QStringLiteral("HomeForm#HomeForm")));
    QCOMPARE(visiblePages(), QStringList { QStringLiteral("widgetHome") });
    // The seen versions are older than the server's: both web badges show from the start.
    QVERIFY(showsIcon(menuButton(QStringLiteral("buttonInfo")),
        QStringLiteral(":/icons/newsweb_update_yellow.png")));
    QVERIFY(showsIcon(menuButton(QStringLiteral("buttonHelp")),
        QStringLiteral(":/icons/howtoweb_update_yellow.png")));
    QCOMPARE(loadedAddress(QStringLiteral("widgetInfo")), server.url(NewsPath + "?t=pe1"));
    QCOMPARE(loadedAddress(QStringLiteral("widgetHelp")), server.url(HowtoPath + "?t=pe1"));
    // The window starts a tick every 5 minutes (300000 ms), but the deadline lies more than 23
    // hours ahead, so these ticks cause no refresh until then.
    QTimer& timer = testLauncher()->getTimer();
    QVERIFY(timer.isActive());
    QCOMPARE(timer.interval(), 300000);
    const DateTimeNotifier& deadline = testLauncher()->getRefreshNotifier();
    QVERIFY(deadline.isArmed());
    QVERIFY(deadline.getDueTime() > QDateTime::currentDateTime().addSecs(23 * 3600));
}

void TestHomeForm::commandsShowExactlyOnePage_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("page");

    QTest::newRow("Home") << "buttonHome"
                          << "widgetHome";
    QTest::newRow("Information") << "buttonInfo"
                                 << "scrollAreaInfo";
    QTest::newRow("HowToUse") << "buttonHelp"
                              << "scrollAreaHelp";
    QTest::newRow("ManageAppl") << "buttonAppl"
                                << "widgetInstalledEditor";
}

void TestHomeForm::commandsShowExactlyOnePage()
{
    QFETCH(QString, button);
    QFETCH(QString, page);
    // From every page, itself included.
    const QStringList menu { QStringLiteral("buttonHome"), QStringLiteral("buttonInfo"),
        QStringLiteral("buttonHelp"), QStringLiteral("buttonAppl") };
    // Four starting pages for each of the four rows make 16 pairs. Where both clicks hit the same
    // button, the page must stay and not toggle away.
    for (const QString& before : menu) {
        clickMenu(before);
        clickMenu(button);
        QCOMPARE(visiblePages(), QStringList { page });
    }
}

void TestHomeForm::refreshAndPreferenceKeepPage_data()
{
    QTest::addColumn<QString>("button");

    QTest::newRow("Refresh") << "buttonRefresh";
    QTest::newRow("Preference") << "buttonPref";
}

void TestHomeForm::refreshAndPreferenceKeepPage()
{
    QFETCH(QString, button);
    // Starts away from the home page, so that a command falling back to it would be noticed.
    clickMenu(QStringLiteral("buttonHelp"));
    const int before = refreshes();
    // Only the Preference row opens a dialog. In the Refresh row the helper finds nothing and ends
    // with the test.
    DialogAnswerer answerer([](PreferenceDialog* dialog) {
        dialog->reject();
        return true;
    });
    clickMenu(button);
    QCOMPARE(refreshes(), before + 1);
    QCOMPARE(visiblePages(), QStringList { QStringLiteral("scrollAreaHelp") });
}

void TestHomeForm::unknownCommandHidesEveryPage_data()
{
    QTest::addColumn<QString>("command");

    QTest::newRow("unknown") << "Settings";
    // Differs from a known command only in its first letter, so commands must match by case.
    QTest::newRow("other case") << "home";
    QTest::newRow("empty") << "";
}

void TestHomeForm::unknownCommandHidesEveryPage()
{
    QFETCH(QString, command);
    const int before = refreshes();
    // The slot is called directly with text that the menu clicks of the other tests do not
    // produce.
    form->buttonClicked(command);
    QCOMPARE(visiblePages(), QStringList());
    QCOMPARE(refreshes(), before);
}

// The first four columns describe the page that is opened, the last three the page that must stay
// unseen.
void TestHomeForm::openingWebPageMarksItSeen_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("seen");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("unseen");
    QTest::addColumn<QString>("otherButton");
    QTest::addColumn<QString>("otherBadge");

    QTest::newRow("news") << "buttonInfo"
                          << "newsweb"
                          << "1.0.0.2"
                          << "/news/2.htm"
                          << "howtoweb"
                          << "buttonHelp"
                          << ":/icons/howtoweb_update_yellow.png";
    QTest::newRow("how-to") << "buttonHelp"
                            << "howtoweb"
                            << "1.0.0.3"
                            << "/howto/3.htm"
                            << "newsweb"
                            << "buttonInfo"
                            << ":/icons/newsweb_update_yellow.png";
}

void TestHomeForm::openingWebPageMarksItSeen()
{
    QFETCH(QString, button);
    QFETCH(QString, seen);
    QFETCH(QString, version);
    QFETCH(QString, path);
    QFETCH(QString, unseen);
    QFETCH(QString, otherButton);
    QFETCH(QString, otherBadge);
    // Taken after createForm() has loaded both default pages, so any further request would be a
    // reload.
    const int pageLoads = server.requestCount(NewsPath) + server.requestCount(HowtoPath);
    clickMenu(button);
    // The click alone must store the version and address from the update document, with no refresh
    // in between.
    const QJsonObject expected { { QStringLiteral("type"), seen },
        { QStringLiteral("version"), version }, { QStringLiteral("url"), server.url(path) } };
    QCOMPARE(seenWebVersion(seen), expected);
    // The other page still has the version that init() stored.
    QCOMPARE(seenWebVersion(unseen).value(QStringLiteral("version")).toString(),
        QStringLiteral("0.0.0.0"));
    // The next refresh finds the opened page seen and the other still new.
    clickMenu(QStringLiteral("buttonRefresh"));
    const QString plain = seen == QLatin1String("newsweb") ? QStringLiteral(":/icons/info.png")
                                                           : QStringLiteral(":/icons/help.png");
    QVERIFY(showsIcon(menuButton(button), plain));
    QVERIFY(showsIcon(menuButton(otherButton), otherBadge));
    // Showing a page does not load it again.
    QCOMPARE(server.requestCount(NewsPath) + server.requestCount(HowtoPath), pageLoads);
}

void TestHomeForm::storedPageAddressOtherThanHttpLoadsDefaultPage_data()
{
    QTest::addColumn<QString>("address");

    QTest::newRow("local file") << "file:///etc/hostname";
    QTest::newRow("script") << "javascript:document.write(1)";
    // Encrypted addresses count as unusable here as well: only plain http is taken from the stored
    // state.
    QTest::newRow("https") << "https://127.0.0.1:9/news.htm";
}

void TestHomeForm::storedPageAddressOtherThanHttpLoadsDefaultPage()
{
    QFETCH(QString, address);
    server.serve(UpdateDocumentMaker::path(), 200,
        LauncherStart::updateDocument(QStringLiteral("1.0.0.4"), address, QStringLiteral("1.0.0.4"),
            server.url("/howto/3.htm")),
        "application/json");
    // The order matters: the refresh fetches the changed document, then opening each page stores
    // its new version and address.
    clickMenu(QStringLiteral("buttonRefresh"));
    clickMenu(QStringLiteral("buttonInfo"));
    clickMenu(QStringLiteral("buttonHelp"));
    // The address is stored just as the document gave it; it is turned down only when a window
    // loads its page.
    QCOMPARE(
        seenWebVersion(QStringLiteral("newsweb")).value(QStringLiteral("url")).toString(), address);
    // A new window reads the stored addresses, as after a restart.
    createForm();
    QCOMPARE(loadedAddress(QStringLiteral("widgetInfo")), server.url(NewsPath + "?t=pe1"));
    QCOMPARE(loadedAddress(QStringLiteral("widgetHelp")), server.url("/howto/3.htm?t=pe1"));
}

void TestHomeForm::preferenceDialogIsFollowedByOneRefresh_data()
{
    QTest::addColumn<QString>("closeButton"); // empty: the window's close button

    QTest::newRow("OK") << "buttonOKApplication";
    QTest::newRow("Cancel") << "buttonCancel";
    QTest::newRow("window closed") << "";
}

void TestHomeForm::preferenceDialogIsFollowedByOneRefresh()
{
    QFETCH(QString, closeButton);
    clickMenu(QStringLiteral("buttonAppl"));
    const int before = refreshes();
    // No count can be -1, so the comparison below fails if the dialog never appeared.
    int duringDialog = -1;
    QObject* parent = nullptr;
    DialogAnswerer answerer([&](PreferenceDialog* dialog) {
        duringDialog = refreshes();
        // Kept now because the dialog no longer exists once the click on the menu has returned.
        parent = dialog->parent();
        if (closeButton.isEmpty())
            dialog->close();
        else
            QTest::mouseClick(dialog->findChild<QToolButton*>(closeButton), Qt::LeftButton);
        return true;
    });
    clickMenu(QStringLiteral("buttonPref"));
    QVERIFY(answerer.found);
    QCOMPARE(parent, form.data());
    // Opening the dialog must not refresh; the single refresh comes after it closes, whichever way
    // that happens.
    QCOMPARE(duringDialog, before);
    QCOMPARE(refreshes(), before + 1);
    QCOMPARE(visiblePages(), QStringList { QStringLiteral("widgetInstalledEditor") });
}

void TestHomeForm::timedRefreshOnlyAfterArmedDeadline()
{
    DateTimeNotifier& deadline = testLauncher()->getRefreshNotifier();
    const int before = refreshes();
    // Calls the timer's slot by hand instead of waiting 5 minutes for a tick. The deadline is
    // armed but still far ahead, so nothing may happen.
    form->fireUpdate();
    QCOMPARE(refreshes(), before);

    expireDeadline();
    // The deadline has passed but is no longer armed, which must also hold the refresh back.
    deadline.stop();
    form->fireUpdate();
    QCOMPARE(refreshes(), before);

    // Armed and passed: now one call must refresh, and then arm the deadline again for a later
    // time.
    deadline.start();
    const QDateTime passed = deadline.getDueTime();
    form->fireUpdate();
    QCOMPARE(refreshes(), before + 1);
    QVERIFY(deadline.isArmed());
    QVERIFY(deadline.getDueTime() > passed);
    QCOMPARE(visiblePages(), QStringList { QStringLiteral("widgetHome") });
}

void TestHomeForm::timerTickRunsTimedRefresh()
{
    const int before = refreshes();
    testLauncher()->getTimer().setInterval(10);
    // About five ticks of 10 ms go by with the deadline still ahead, and none of them may refresh.
    QTest::qWait(50);
    QCOMPARE(refreshes(), before);
    expireDeadline();
    // Checks for more rather than exactly one: the deadline has no delay, so it can pass again at
    // once and several ticks may refresh before this looks.
    QTRY_VERIFY(refreshes() > before);
}

void TestHomeForm::noTimedRefreshWhileCommandDialogIsOpen()
{
    QTimer& timer = testLauncher()->getTimer();
    // Done while the timer still has its long interval, so that no tick uses up the deadline
    // before the dialog opens.
    expireDeadline();
    int ticks = 0;
    // The lambda refers to a local variable while its context object outlives this function. The
    // connection must be removed before returning, so no check that could return early stands
    // before the disconnect.
    connect(&timer, &QTimer::timeout, this, [&ticks] { ++ticks; });
    const int before = refreshes();
    int ticksWhileOpen = -1;
    int refreshesWhileOpen = -1;
    int ticksAtOpen = -1;
    DialogAnswerer answerer([&](PreferenceDialog* dialog) {
        // Remembers the tick count at the first poll, so that ticks from before the dialog opened
        // are left out. With 2 ticks at that point, the action goes on from the 7th.
        if (ticksAtOpen < 0)
            ticksAtOpen = ticks;
        // Several ticks with the deadline passed, all while the dialog is open.
        if (ticks - ticksAtOpen < 5)
            return false;
        ticksWhileOpen = ticks - ticksAtOpen;
        refreshesWhileOpen = refreshes();
        // Stopped before the dialog closes. Otherwise a tick right after it could add a refresh of
        // its own to the one that follows the dialog.
        timer.stop();
        QTest::mouseClick(
            dialog->findChild<QToolButton*>("buttonCancelApplication"), Qt::LeftButton);
        return true;
    });
    // Shortened only now, just before the click, so that the ticks fall into the time the dialog
    // is open.
    timer.setInterval(10);
    clickMenu(QStringLiteral("buttonPref"));
    disconnect(&timer, nullptr, this, nullptr);
    // Also fails if the action never got that far, since the variable then still holds -1.
    QVERIFY(ticksWhileOpen >= 5);
    QCOMPARE(refreshesWhileOpen, before);
    // The refresh that follows the dialog.
    QCOMPARE(refreshes(), before + 1);
    // The deadline passed while the command ran: the next tick refreshes although the command
    // has just done so.
    QVERIFY(testLauncher()->getRefreshNotifier().isExpired());
    // The timer is stopped, so the next tick is made by hand.
    form->fireUpdate();
    QCOMPARE(refreshes(), before + 2);
}

ZARMOT_LAUNCHER_TEST_MAIN(TestHomeForm)
#include "tst_homeform.moc"
