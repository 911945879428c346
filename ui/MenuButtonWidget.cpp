/*
 * Keeps an icon path as the state of each button that can change its look and redraws from those
 * paths, so a change is an assignment followed by updateIcons. Clicks leave as a text such as
 * "Home" or "Info" through signalButtonClicked, while the two notices of the hub set the badges.
 * Opening Info or Help takes its badge away at once, whereas the Appl badge waits for a later
 * notice. Neither clicks nor notices arrive before setLauncher has made the connections.
 */
#include "MenuButtonWidget.h"
#include "ui_MenuButtonWidget.h"

#include "core/ScreenInfo.h"
#include "launcher/ProcessLauncher.h"

namespace {
// Each path is both a button's state and the key of its icon in the cache, so the constructor and
// the slots have to use these same constants.
const QString InfoIcon = QStringLiteral(":/icons/info.png");
const QString InfoBadgeIcon = QStringLiteral(":/icons/newsweb_update_yellow.png");
const QString HelpIcon = QStringLiteral(":/icons/help.png");
const QString HelpBadgeIcon = QStringLiteral(":/icons/howtoweb_update_yellow.png");
const QString ApplIcon = QStringLiteral(":/icons/appl.png");
const QString ApplRevisionIcon = QStringLiteral(":/icons/appl_update_yellow.png");
const QString ApplVersionIcon = QStringLiteral(":/icons/appl_update_red.png");
const QString HomeIcon = QStringLiteral(":/icons/home.png");
} // namespace

MenuButtonWidget::MenuButtonWidget(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::MenuButtonWidget)
    , infoIconPath(InfoIcon)
    , helpIconPath(HelpIcon)
    , applIconPath(ApplIcon)
    , homeIconPath(HomeIcon)
{
    ui->setupUi(this);
    // The form's icons are those of the initial paths.
    icons.insert(HomeIcon, ui->buttonHome->icon());
    // Seeding the cache under the plain paths leaves iconAt to build an icon only for a badge, the
    // first time it is shown.
    icons.insert(InfoIcon, ui->buttonInfo->icon());
    icons.insert(HelpIcon, ui->buttonHelp->icon());
    icons.insert(ApplIcon, ui->buttonAppl->icon());
}

MenuButtonWidget::~MenuButtonWidget()
{
    delete ui;
}

void MenuButtonWidget::setLauncher(ProcessLauncher* launcher)
{
    this->launcher = launcher;
    applIconPath = ApplIcon;
    infoIconPath = InfoIcon;
    helpIconPath = HelpIcon;
    // Nothing listens yet: this only applies the reset icons.
    clickedButtonHome();
    // Has to stay behind the reset above, or that call would reach the hub's listeners' side of
    // the widget with stale paths; a second run would double every connection and so every
    // message.
    connectSignals();
}

void MenuButtonWidget::connectSignals()
{
    connect(ui->buttonHome, SIGNAL(clicked()), this, SLOT(clickedButtonHome()));
    connect(ui->buttonInfo, SIGNAL(clicked()), this, SLOT(clickedButtonInfo()));
    connect(ui->buttonHelp, SIGNAL(clicked()), this, SLOT(clickedButtonHelp()));
    connect(ui->buttonAppl, SIGNAL(clicked()), this, SLOT(clickedButtonAppl()));
    connect(ui->buttonPref, SIGNAL(clicked()), this, SLOT(clickedButtonPref()));
    connect(ui->buttonRefresh, SIGNAL(clicked()), this, SLOT(clickedButtonRefresh()));
    ScreenInfo* hub = launcher->getScreenInfo();
    // Signal and slot are matched by their text at run time: a changed name or argument type still
    // compiles, and shows only as a warning and a badge that no longer follows the hub.
    connect(hub, SIGNAL(signalUptodateVersionNoticed(bool, bool)), this,
        SLOT(noticedUptodateVersion(bool, bool)));
    connect(hub, SIGNAL(signalUptodateWebVersionNoticed(bool, bool)), this,
        SLOT(noticedUptodateWebVersion(bool, bool)));
}

void MenuButtonWidget::updateIcons()
{
    ui->buttonHome->setIcon(iconAt(homeIconPath));
    ui->buttonInfo->setIcon(iconAt(infoIconPath));
    ui->buttonHelp->setIcon(iconAt(helpIconPath));
    ui->buttonAppl->setIcon(iconAt(applIconPath));
}

QIcon MenuButtonWidget::iconAt(const QString& path)
{
    auto found = icons.constFind(path);
    if (found == icons.constEnd())
        found = icons.insert(path, QIcon(path));
    // Returns an implicitly shared copy, which stays valid when a later insert rearranges the
    // table.
    return *found;
}

void MenuButtonWidget::clickedButtonHome()
{
    updateIcons();
    emit signalButtonClicked(QStringLiteral("Home"));
}

void MenuButtonWidget::clickedButtonInfo()
{
    // Reset before the signal, so the button is already plain while the listeners handle the
    // click; the next notice of renewed news brings the badge back.
    infoIconPath = InfoIcon;
    updateIcons();
    emit signalButtonClicked(QStringLiteral("Info"));
}

void MenuButtonWidget::clickedButtonHelp()
{
    helpIconPath = HelpIcon;
    updateIcons();
    emit signalButtonClicked(QStringLiteral("Help"));
}

void MenuButtonWidget::clickedButtonAppl()
{
    // The application badge stays until the hub says otherwise.
    updateIcons();
    emit signalButtonClicked(QStringLiteral("Appl"));
}

void MenuButtonWidget::clickedButtonPref()
{
    // This button has no path among the icon states, so there is nothing to redraw.
    emit signalButtonClicked(QStringLiteral("Pref"));
}

void MenuButtonWidget::clickedButtonRefresh()
{
    emit signalButtonClicked(QStringLiteral("Refresh"));
}

// With (true, true) the button gets the yellow revision icon, with (false, true) the red version
// icon, and with (false, false) it returns to the plain one.
void MenuButtonWidget::noticedUptodateVersion(bool foundNewerRevision, bool foundNewerVersion)
{
    // A patch release of an installed version is the more urgent news.
    if (foundNewerRevision)
        applIconPath = ApplRevisionIcon;
    else if (foundNewerVersion)
        applIconPath = ApplVersionIcon;
    else
        applIconPath = ApplIcon;
    updateIcons();
}

void MenuButtonWidget::noticedUptodateWebVersion(bool newsWebRenewed, bool howtoWebRenewed)
{
    // Both buttons follow every notice: (true, false) gives Info its badge and also removes one
    // that Help still had, even if the user never opened Help.
    infoIconPath = newsWebRenewed ? InfoBadgeIcon : InfoIcon;
    helpIconPath = howtoWebRenewed ? HelpBadgeIcon : HelpIcon;
    updateIcons();
}
