/*
 * Shows a history page and reports the user's decision through the dialog result; installing or
 * updating is left to whoever opened it. The launcher goes to the browser first, since setup
 * starts the page load at once.
 */
#include "UpdateHistoryWidget.h"
#include "ui_UpdateHistoryWidget.h"

#include <QMessageBox>

namespace {
const int UpdateMode = 1;
const int InstallMode = 2;
} // namespace

UpdateHistoryWidget::UpdateHistoryWidget(QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::UpdateHistoryWidget)
{
    ui->setupUi(this);
}

UpdateHistoryWidget::~UpdateHistoryWidget()
{
    delete ui;
}

void UpdateHistoryWidget::setLauncher(ProcessLauncher* launcher)
{
    this->launcher = launcher;
    ui->historyBrowser->setLauncher(launcher);
}

// Call once per dialog: each call connects the buttons again, so after a second one a single click
// would ask twice.
void UpdateHistoryWidget::setup(
    int mode, const QString& applName, const QString& versionLabel, const QString& url)
{
    this->applName = applName;
    this->versionLabel = versionLabel;
    ui->historyBrowser->load(url);
    if (mode == UpdateMode) {
        setWindowTitle(tr("Update editor (%1)").arg(versionLabel));
        ui->executeButton->setText(tr("update"));
        ui->closeButton->setText(tr("cancel"));
    } else if (mode == InstallMode) {
        setWindowTitle(tr("Install editor (%1)").arg(versionLabel));
        ui->executeButton->setText(tr("install"));
        ui->closeButton->setText(tr("cancel"));
    } else {
        setWindowTitle(tr("Show update histories (%1)").arg(versionLabel));
        ui->executeButton->hide();
        // This OK still runs cancelClicked, so reading the history ends as Rejected, never as
        // consent.
        ui->closeButton->setText(tr("OK"));
    }
    connect(ui->executeButton, SIGNAL(clicked()), this, SLOT(clicked()));
    connect(ui->closeButton, SIGNAL(clicked()), this, SLOT(cancelClicked()));
}

void UpdateHistoryWidget::clicked()
{
    // Asked the same way in update mode: the new version is installed beside the old one.
    const QMessageBox::StandardButton answer = QMessageBox::question(this, tr("Confirm"),
        tr("Are you sure to install %1 ver %2 ?").arg(applName, versionLabel),
        QMessageBox::Yes | QMessageBox::No);
    // No, or Escape, which the box maps to it, leaves this dialog open on the history; Yes closes
    // it as Accepted.
    if (answer != QMessageBox::No)
        accept();
}

void UpdateHistoryWidget::cancelClicked()
{
    reject();
}
