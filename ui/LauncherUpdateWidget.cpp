/*
 * Turns a pending launcher release into an exit code: the updater's entry under "launcher"
 * supplies the label, the text and the download, and the two buttons end the event loop with 0 or
 * 1. setLauncher has to come first, since showing the version and downloading both go through the
 * pointer it stores. An update passes from the question through the download dialog to endRun, and
 * a step that is declined or fails returns early, leaving the window open for another try.
 */
#include "LauncherUpdateWidget.h"
#include "ui_LauncherUpdateWidget.h"

#include <QCoreApplication>
#include <QMessageBox>

#include "core/ApplInfo.h"
#include "core/ApplUpdateInfo.h"
#include "launcher/ApplUpdater.h"
#include "launcher/ProcessLauncher.h"
#include "ui/DownloadDialog.h"
#include "ui/StyleSheet.h"

namespace {
const QString Launcher = QStringLiteral("launcher");
} // namespace

LauncherUpdateWidget::LauncherUpdateWidget(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::LauncherUpdateWidget)
{
    StyleSheet::applyDark(this);
    ui->setupUi(this);
}

LauncherUpdateWidget::~LauncherUpdateWidget()
{
    delete ui;
}

void LauncherUpdateWidget::setLauncher(ProcessLauncher* launcher)
{
    this->launcher = launcher;
    // Connections add up in Qt: a second setLauncher on the same widget would run each slot twice
    // per click.
    connectSignals();
    ui->historyBrowser->setLauncher(launcher);
    setVersion(launcher->getApplUpdater()->getNewVersionInfo(Launcher).getVersionLabel());
}

void LauncherUpdateWidget::setVersion(const QString& versionLabel)
{
    // Only a null label disables the buttons; an empty but non-null one counts as an offer. The
    // text and the history page are set in either case.
    const bool offered = !versionLabel.isNull();
    ui->launcherUpdateButton->setEnabled(offered);
    ui->cancelButton->setEnabled(offered);
    ui->descriptionLabel->setText(
        tr("A new version (%1) of Zarmot Launcher is ready.\nPlease click Update button for "
           "download installer and update Launcher.\nZarmot Launcher could not be launched "
           "until installation will be finished.")
            .arg(versionLabel));
    ui->historyBrowser->load(
        launcher->getApplInfo()->getUrl(QStringLiteral("launcher_history_web"), QString()));
}

void LauncherUpdateWidget::clicked()
{
    const ApplUpdateInfo entry = launcher->getApplUpdater()->getNewVersionInfo(Launcher);
    const QMessageBox::StandardButton answer = QMessageBox::question(this, tr("Confirm"),
        tr("Are you sure to download installer for %1 ver %2?")
            .arg(tr("Launcher"), entry.getVersionLabel()),
        QMessageBox::Yes | QMessageBox::No);
    // Escape and closing the box also arrive here as No, because Qt takes the single button of the
    // No role as the escape button.
    if (answer == QMessageBox::No)
        return;
    DownloadDialog dialog(false, this);
    dialog.setLauncher(launcher);
    const QString target = launcher->getTargetSystemName();
    const QString url = launcher->getApplInfo()->getUrl(
        QStringLiteral("launcher_installer_web"), entry.urlByTarget.value(target));
    // A download that cannot start returns before exec, so the dialog is not run and the launcher
    // does not quit.
    if (!dialog.startDownload(url, entry.fileNameByTarget.value(target)))
        return;
    if (dialog.exec() == QDialog::Accepted)
        endRun(0);
}

void LauncherUpdateWidget::cancelClicked()
{
    endRun(1);
}

void LauncherUpdateWidget::connectSignals()
{
    connect(ui->launcherUpdateButton, SIGNAL(clicked()), this, SLOT(clicked()));
    connect(ui->cancelButton, SIGNAL(clicked()), this, SLOT(cancelClicked()));
}

void LauncherUpdateWidget::endRun(int exitCode)
{
    // The run ends through the event loop, whose result main returns: the toolkit and the web
    // view shut down in order and the process ends with exactly this code. Hiding, unlike
    // closing, asks for no quit of its own that could replace the code.
    hide();
    QCoreApplication::exit(exitCode);
}
