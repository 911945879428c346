/*
 * Checks the launcher's menu buttons: the command a click sends, and the badge icons that come and
 * go with update notices. The tests play the sender of those notices by emitting them on the
 * ScreenInfo of the shared launcher, to which setLauncher() ties the widget, and then compare the
 * icons shown with the expected pictures. Clicks are observed through the widget's
 * signalButtonClicked. Each case and each data row gets a new widget, while the launcher and its
 * ScreenInfo last for the whole run.
 */
#include <QScopedPointer>
#include <QSignalSpy>
#include <QToolButton>

#include "core/ScreenInfo.h"
#include "platform/PlatformFonts.h"
#include "tests/support/IconPixels.h"
#include "tests/support/LauncherStart.h"
#include "tests/support/LauncherTestMain.h"
#include "tests/support/LocalHttpServer.h"
#include "ui/MenuButtonWidget.h"

class TestMenuButtonWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startsWithPlainIconsAndSendsNothing();
    void buttonsSendTheirCommands_data();
    void buttonsSendTheirCommands();
    void applicationBadgeFollowsVersionNotice_data();
    void applicationBadgeFollowsVersionNotice();
    void webBadgesFollowWebNotice_data();
    void webBadgesFollowWebNotice();
    void clickClearsOnlyItsOwnWebBadge_data();
    void clickClearsOnlyItsOwnWebBadge();
    void setLauncherResetsBadges();
    void brandImageDoesNothingAndTakesNoFocus();
    void textsFitTheirButtons();

private:
    // Looks a button up by object name and ends the program if there is none, so callers use the
    // result without a null check.
    QToolButton* button(const QString& name) const;
    // Brings up the red application badge and both web badges, the starting point for tests of
    // what removes them.
    void setAllBadges();
    // Takes the expected pictures of the three buttons that can carry a badge; the others are held
    // to their fixed icons.
    void verifyIcons(const QString& info, const QString& help, const QString& appl) const;

    LocalHttpServer server;
    // Holds a widget from init() to cleanup() and is null in between, so the helpers that use it
    // work only inside a case.
    QScopedPointer<MenuButtonWidget> widget;
};

namespace {
// Resource paths of the plain icons and their badged variants; the data rows below name the
// expected picture through them.
const QString Home = QStringLiteral(":/icons/home.png");
const QString Info = QStringLiteral(":/icons/info.png");
const QString InfoBadge = QStringLiteral(":/icons/newsweb_update_yellow.png");
const QString Help = QStringLiteral(":/icons/help.png");
const QString HelpBadge = QStringLiteral(":/icons/howtoweb_update_yellow.png");
const QString Appl = QStringLiteral(":/icons/appl.png");
const QString ApplYellow = QStringLiteral(":/icons/appl_update_yellow.png");
const QString ApplRed = QStringLiteral(":/icons/appl_update_red.png");

} // namespace

void TestMenuButtonWidget::initTestCase()
{
    // Done before any widget exists, so that the sizes measured in textsFitTheirButtons() come
    // from the substituted fonts.
    PlatformFonts::substituteWindowsFamilies();
    // The server has to be running first, because its URLs are written into the update document
    // below.
    QVERIFY(server.start());
    QVERIFY(LauncherStart::initialize(testHome(), server,
        LauncherStart::updateDocument(QStringLiteral("1.0.0.1"), server.url("/news.htm"),
            QStringLiteral("1.0.0.1"), server.url("/howto.htm"))));
    // The pictures differ, so comparing pictures tells the icons apart.
    QVERIFY(iconPixels(QIcon(Info)) != iconPixels(QIcon(InfoBadge)));
    QVERIFY(iconPixels(QIcon(Help)) != iconPixels(QIcon(HelpBadge)));
    QVERIFY(iconPixels(QIcon(Appl)) != iconPixels(QIcon(ApplYellow)));
    QVERIFY(iconPixels(QIcon(ApplYellow)) != iconPixels(QIcon(ApplRed)));
}

void TestMenuButtonWidget::init()
{
    widget.reset(new MenuButtonWidget);
    // This already sends a Home command, so spies made later, inside a case, start from zero.
    widget->setLauncher(testLauncher());
    widget->show();
    // Clicks and size checks need a window that is really on screen and laid out.
    QVERIFY(QTest::qWaitForWindowExposed(widget.data()));
}

void TestMenuButtonWidget::cleanup()
{
    // Without this, the next init() would construct its widget while the old one was still alive,
    // leaving two tied to the same ScreenInfo for a moment.
    widget.reset();
}

QToolButton* TestMenuButtonWidget::button(const QString& name) const
{
    auto* found = widget->findChild<QToolButton*>(name);
    // A misspelt name stops the run with a message instead of crashing on a null pointer.
    if (!found)
        qFatal("no button %s", qPrintable(name));
    return found;
}

void TestMenuButtonWidget::setAllBadges()
{
    ScreenInfo* hub = testLauncher()->getScreenInfo();
    // The first flag stays false on purpose: with both set the yellow badge would win over the red
    // one.
    hub->emitSignalUptodateVersionNoticed(false, true);
    emit hub->signalUptodateWebVersionNoticed(true, true);
}

void TestMenuButtonWidget::verifyIcons(
    const QString& info, const QString& help, const QString& appl) const
{
    // Home, like Preference and Refresh below, has no badge, so no notice or click may change its
    // picture.
    QVERIFY(showsIcon(button(QStringLiteral("buttonHome")), Home));
    // The expected path is the failure message, which tells the data rows and loop passes apart.
    QVERIFY2(showsIcon(button(QStringLiteral("buttonInfo")), info), qPrintable(info));
    QVERIFY2(showsIcon(button(QStringLiteral("buttonHelp")), help), qPrintable(help));
    QVERIFY2(showsIcon(button(QStringLiteral("buttonAppl")), appl), qPrintable(appl));
    QVERIFY(showsIcon(button(QStringLiteral("buttonPref")), QStringLiteral(":/icons/pref.png")));
    QVERIFY(
        showsIcon(button(QStringLiteral("buttonRefresh")), QStringLiteral(":/icons/refresh.png")));
}

void TestMenuButtonWidget::startsWithPlainIconsAndSendsNothing()
{
    // Counts from here on; the command sent while init() attached the launcher is not included.
    QSignalSpy commands(widget.data(), SIGNAL(signalButtonClicked(QString)));
    verifyIcons(Info, Help, Appl);
    // The brand picture is compared at 60 pixels, the icon size checked for it below, where the
    // other buttons use 36.
    QVERIFY(showsIcon(
        button(QStringLiteral("buttonBrandImage")), QStringLiteral(":/icons/zarmot.png"), 60));
    QCOMPARE(button(QStringLiteral("buttonHome"))->iconSize(), QSize(36, 36));
    QCOMPARE(button(QStringLiteral("buttonBrandImage"))->iconSize(), QSize(60, 60));
    QCOMPARE(button(QStringLiteral("buttonHome"))->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    QCOMPARE(commands.count(), 0);
}

void TestMenuButtonWidget::buttonsSendTheirCommands_data()
{
    // The object name finds the button, the text is its label and the command is the signal's
    // argument. Label and command often differ: the button labelled HowToUse sends Help.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("command");

    QTest::newRow("home") << "buttonHome"
                          << "Home"
                          << "Home";
    QTest::newRow("information") << "buttonInfo"
                                 << "Information"
                                 << "Info";
    QTest::newRow("how-to") << "buttonHelp"
                            << "HowToUse"
                            << "Help";
    QTest::newRow("application") << "buttonAppl"
                                 << "ManageAppl"
                                 << "Appl";
    QTest::newRow("preference") << "buttonPref"
                                << "Preference"
                                << "Pref";
    QTest::newRow("refresh") << "buttonRefresh"
                             << "Refresh"
                             << "Refresh";
}

void TestMenuButtonWidget::buttonsSendTheirCommands()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, command);
    QSignalSpy commands(widget.data(), SIGNAL(signalButtonClicked(QString)));
    QCOMPARE(button(name)->text(), text);
    QTest::mouseClick(button(name), Qt::LeftButton);
    // One click must give exactly one command, so a button connected twice would fail here.
    QCOMPARE(commands.count(), 1);
    QCOMPARE(commands.at(0).at(0).toString(), command);
}

void TestMenuButtonWidget::applicationBadgeFollowsVersionNotice_data()
{
    QTest::addColumn<bool>("newerRevision");
    QTest::addColumn<bool>("newerVersion");
    QTest::addColumn<QString>("icon");

    QTest::newRow("nothing newer") << false << false << Appl;
    QTest::newRow("newer patch release") << true << false << ApplYellow;
    QTest::newRow("newer version") << false << true << ApplRed;
    // With both flags set, yellow is expected and not red.
    QTest::newRow("both: the patch release wins") << true << true << ApplYellow;
}

void TestMenuButtonWidget::applicationBadgeFollowsVersionNotice()
{
    QFETCH(bool, newerRevision);
    QFETCH(bool, newerVersion);
    QFETCH(QString, icon);
    ScreenInfo* hub = testLauncher()->getScreenInfo();
    // From each of the three states, so a notice sets the badge in either direction.
    for (const auto& before :
        { qMakePair(false, false), qMakePair(true, false), qMakePair(false, true) }) {
        // Puts the widget into a known state first. In the row "nothing newer" the third pass
        // starts from red, so the second notice has to take the badge away again, not merely leave
        // a plain icon alone.
        hub->emitSignalUptodateVersionNoticed(before.first, before.second);
        hub->emitSignalUptodateVersionNoticed(newerRevision, newerVersion);
        // The version notice must not touch the web badges, which stay plain throughout.
        verifyIcons(Info, Help, icon);
    }
}

void TestMenuButtonWidget::webBadgesFollowWebNotice_data()
{
    // Each flag belongs to one button: news to Information, how-to to HowToUse, independently of
    // the other.
    QTest::addColumn<bool>("newsRenewed");
    QTest::addColumn<bool>("howtoRenewed");
    QTest::addColumn<QString>("infoIcon");
    QTest::addColumn<QString>("helpIcon");

    QTest::newRow("neither") << false << false << Info << Help;
    QTest::newRow("news") << true << false << InfoBadge << Help;
    QTest::newRow("how-to") << false << true << Info << HelpBadge;
    QTest::newRow("both") << true << true << InfoBadge << HelpBadge;
}

void TestMenuButtonWidget::webBadgesFollowWebNotice()
{
    QFETCH(bool, newsRenewed);
    QFETCH(bool, howtoRenewed);
    QFETCH(QString, infoIcon);
    QFETCH(QString, helpIcon);
    ScreenInfo* hub = testLauncher()->getScreenInfo();
    // Starts once with both badges off and once with both on. For the row "news" the second pass
    // therefore has to keep the Information badge and clear the HowToUse one.
    for (const bool before : { false, true }) {
        emit hub->signalUptodateWebVersionNoticed(before, before);
        emit hub->signalUptodateWebVersionNoticed(newsRenewed, howtoRenewed);
        verifyIcons(infoIcon, helpIcon, Appl);
    }
}

void TestMenuButtonWidget::clickClearsOnlyItsOwnWebBadge_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("infoIcon");
    QTest::addColumn<QString>("helpIcon");

    // Only the first two rows lose a badge, each its own; clicks on the other four buttons leave
    // both in place.
    QTest::newRow("information") << "buttonInfo" << Info << HelpBadge;
    QTest::newRow("how-to") << "buttonHelp" << InfoBadge << Help;
    QTest::newRow("application keeps its badge") << "buttonAppl" << InfoBadge << HelpBadge;
    QTest::newRow("home") << "buttonHome" << InfoBadge << HelpBadge;
    QTest::newRow("preference") << "buttonPref" << InfoBadge << HelpBadge;
    QTest::newRow("refresh") << "buttonRefresh" << InfoBadge << HelpBadge;
}

void TestMenuButtonWidget::clickClearsOnlyItsOwnWebBadge()
{
    QFETCH(QString, name);
    QFETCH(QString, infoIcon);
    QFETCH(QString, helpIcon);
    // With everything badged beforehand, a badge cleared by the wrong button shows up in the
    // icons.
    setAllBadges();
    QTest::mouseClick(button(name), Qt::LeftButton);
    // The application badge is expected after each of these clicks, even one on the application
    // button itself.
    verifyIcons(infoIcon, helpIcon, ApplRed);
}

void TestMenuButtonWidget::setLauncherResetsBadges()
{
    setAllBadges();
    QSignalSpy commands(widget.data(), SIGNAL(signalButtonClicked(QString)));
    // This launcher is already the widget's own; setting it again still has to return the icons to
    // plain.
    widget->setLauncher(testLauncher());
    verifyIcons(Info, Help, Appl);
    // The reset goes through the home command, which whoever listens already hears.
    QCOMPARE(commands.count(), 1);
    QCOMPARE(commands.at(0).at(0).toString(), QStringLiteral("Home"));
}

void TestMenuButtonWidget::brandImageDoesNothingAndTakesNoFocus()
{
    QToolButton* brand = button(QStringLiteral("buttonBrandImage"));
    QSignalSpy commands(widget.data(), SIGNAL(signalButtonClicked(QString)));
    // Badges are up before the click so that an unwanted reset, which plain icons would hide, can
    // be seen.
    setAllBadges();
    QTest::mouseClick(brand, Qt::LeftButton);
    QCOMPARE(commands.count(), 0);
    verifyIcons(InfoBadge, HelpBadge, ApplRed);
    QCOMPARE(brand->focusPolicy(), Qt::NoFocus);
    QCOMPARE(brand->contextMenuPolicy(), Qt::NoContextMenu);
}

void TestMenuButtonWidget::textsFitTheirButtons()
{
    for (QToolButton* each : widget->findChildren<QToolButton*>()) {
        // Skipped because the check concerns the labelled buttons.
        if (each->objectName() == QLatin1String("buttonBrandImage"))
            continue;
        // The size hint is what the style needs for icon and text together. A button hinting 90x60
        // but laid out at 84x64 fails on its width, and the message gives both sizes.
        const QSize needed = each->sizeHint();
        QVERIFY2(needed.width() <= each->width() && needed.height() <= each->height(),
            qPrintable(QStringLiteral("%1 needs %2x%3, has %4x%5")
                           .arg(each->objectName())
                           .arg(needed.width())
                           .arg(needed.height())
                           .arg(each->width())
                           .arg(each->height())));
    }
}

ZARMOT_LAUNCHER_TEST_MAIN(TestMenuButtonWidget)
#include "tst_menubuttonwidget.moc"
