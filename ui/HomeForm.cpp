#include "HomeForm.h"
#include "ui_HomeForm.h"

#include "core/ApplInfo.h"
#include "core/TimerStopper.h"
#include "core/WebUpdateInfo.h"
#include "launcher/ProcessLauncher.h"
#include "ui/PreferenceDialog.h"
#include "ui/StyleSheet.h"

namespace {
const int TimerInterval = 5 * 60 * 1000;
} // namespace

HomeForm::HomeForm(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::HomeForm)
{
    ui->setupUi(this);
    StyleSheet::applyDark(this);
}

HomeForm::~HomeForm()
{
    delete ui;
}

void HomeForm::setLauncher(ProcessLauncher* launcher)
{
    this->launcher = launcher;
    hidePages();
    // The menu row listens to the hub before the pages first compare versions.
    ui->widgetMenuButton->setLauncher(launcher);
    ui->widgetHome->setLauncher(launcher);
    ui->widgetHome->refreshRecentUsed();
    // A project opened from a file manager meanwhile is recorded by a run of its own.
    launcher->getApplInfo()->followHistoriesOnDisk();
    ui->widgetInstalledEditor->setLauncher(launcher);
    ui->widgetInstalledEditor->refresh();
    ui->widgetInfo->setLauncher(launcher);
    ui->widgetInfo->load(launcher->getWebUrl(WebUpdateInfo::NewsWeb));
    ui->widgetHelp->setLauncher(launcher);
    ui->widgetHelp->load(launcher->getWebUrl(WebUpdateInfo::HowtoWeb));
    ui->widgetHome->show();
    launcher->refreshUpdateInfo();
    connectSignals();
    launcher->getTimer().start(TimerInterval);
    launcher->getRefreshNotifier().restart();
}

void HomeForm::connectSignals()
{
    connect(ui->widgetMenuButton, SIGNAL(signalButtonClicked(QString)), this,
        SLOT(buttonClicked(QString)));
    connect(&launcher->getTimer(), SIGNAL(timeout()), this, SLOT(fireUpdate()));
}

void HomeForm::buttonClicked(QString message)
{
    // No timed refresh while a command, or a dialog it opens, runs.
    TimerStopper stopper(&launcher->getRefreshNotifier());
    if (message == QLatin1String("Pref")) {
        PreferenceDialog dialog(this);
        dialog.setLauncher(launcher);
        dialog.exec();
        // Runs however the dialog was closed, as its result is not looked at.
        launcher->refreshUpdateInfo();
        return;
    }
    if (message == QLatin1String("Refresh")) {
        launcher->refreshUpdateInfo();
        return;
    }
    hidePages();
    showPage(message);
}

void HomeForm::fireUpdate()
{
    if (!launcher->getRefreshNotifier().isExpired())
        return;
    buttonClicked(QStringLiteral("Refresh"));
    // Restarted after the refresh has returned, when the stopper inside buttonClicked() is gone.
    launcher->getRefreshNotifier().restart();
}

void HomeForm::hidePages()
{
    ui->widgetHome->hide();
    ui->scrollAreaInfo->hide();
    ui->scrollAreaHelp->hide();
    ui->widgetInstalledEditor->hide();
}

void HomeForm::showPage(const QString& message)
{
    if (message == QLatin1String("Home")) {
        ui->widgetHome->show();
    } else if (message == QLatin1String("Info")) {
        launcher->updateWebVersion(WebUpdateInfo::NewsWeb);
        ui->scrollAreaInfo->show();
    } else if (message == QLatin1String("Help")) {
        launcher->updateWebVersion(WebUpdateInfo::HowtoWeb);
        ui->scrollAreaHelp->show();
    } else if (message == QLatin1String("Appl")) {
        ui->widgetInstalledEditor->show();
    }
}
