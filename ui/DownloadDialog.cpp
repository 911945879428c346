#include "DownloadDialog.h"
#include "ui_DownloadDialog.h"

#include <QCloseEvent>
#include <QMessageBox>

#include <limits>

#include "core/LogWriter.h"
#include "launcher/ApplUpdater.h"
#include "launcher/ProcessLauncher.h"

DownloadDialog::DownloadDialog(bool waitForProgram, QWidget* parent)
    : QDialog(parent)
    , ui(new Ui::DownloadDialog)
    , waitForProgram(waitForProgram)
{
    ui->setupUi(this);
}

DownloadDialog::~DownloadDialog()
{
    delete ui;
}

void DownloadDialog::setLauncher(ProcessLauncher* launcher)
{
    this->launcher = launcher;
    connect(ui->cancelButton, SIGNAL(clicked()), this, SLOT(cancelClicked()));
}

bool DownloadDialog::startDownload(const QString& url, const QString& fileName)
{
    ApplUpdater* updater = launcher->getApplUpdater();
    if (!updater->startDownload(url, fileName)) {
        QMessageBox::critical(this, tr("Error"), updater->errorMessage, QMessageBox::Ok);
        return false;
    }
    launcher->writeLog(
        QStringLiteral("DownloadDialog:: Download started: %1").arg(LogWriter::shortened(url)));
    connect(updater, SIGNAL(signalDownloadFinished(QString, bool)), this,
        SLOT(downloadFinished(QString, bool)));
    connect(updater, SIGNAL(signalUpdateProgress(qint64, qint64)), this,
        SLOT(updateProgress(qint64, qint64)));
    return true;
}

void DownloadDialog::downloadFinished(QString message, bool b)
{
    // The message boxes below run nested event loops; with the connections gone, no further engine
    // signal can enter this slot again or move the bar meanwhile.
    disconnectEngine();
    if (!b) {
        // The dialog stays open and says that the download failed until the user closes it.
        showFailure();
        QMessageBox::critical(this, tr("Error"), message, QMessageBox::Ok);
        return;
    }
    ApplUpdater* updater = launcher->getApplUpdater();
    if (updater->openDownloadFile(waitForProgram)) {
        accept();
        return;
    }
    QMessageBox::critical(this, tr("Error"), updater->errorMessage, QMessageBox::Ok);
    reject();
}

void DownloadDialog::updateProgress(qlonglong bytesRead, qlonglong totalBytes)
{
    // A negative total gives no scale to measure against, so the bar stays at 0 of 100.
    if (totalBytes < 0) {
        ui->progressBar->setMaximum(100);
        ui->progressBar->setValue(0);
        return;
    }
    // The bar counts in int: a total beyond its range is counted in larger units.
    int shift = 0;
    // For 5,000,000,000 bytes a shift of 1 still leaves 2,500,000,000, above the int limit of
    // 2,147,483,647; a shift of 2 gives 1,250,000,000, which fits.
    while ((totalBytes >> shift) > std::numeric_limits<int>::max())
        ++shift;
    ui->progressBar->setMaximum(int(totalBytes >> shift));
    // Clamped before the shift, so the value stays between 0 and the maximum set above.
    ui->progressBar->setValue(int(qBound<qlonglong>(0, bytesRead, totalBytes) >> shift));
}

void DownloadDialog::cancelClicked()
{
    cancelDownload();
    launcher->writeLog(QStringLiteral("DownloadDialog::cancelClicked()"));
    reject();
}

void DownloadDialog::reject()
{
    cancelDownload();
    QDialog::reject();
}

void DownloadDialog::closeEvent(QCloseEvent* event)
{
    cancelDownload();
    launcher->writeLog(QStringLiteral("DownloadDialog::closed()"));
    reject();
    event->accept();
}

void DownloadDialog::cancelDownload()
{
    // Cancel and the window's close button get here twice, directly and again through reject();
    // the flag lets only the first call reach the engine.
    if (cancelled)
        return;
    cancelled = true;
    launcher->getApplUpdater()->cancelDownload();
}

void DownloadDialog::showFailure()
{
    setWindowTitle(tr("Download failed"));
    ui->captionLabel->setText(tr("The download failed."));
    ui->progressBar->hide();
    ui->cancelButton->setText(tr("Close"));
}

void DownloadDialog::disconnectEngine()
{
    ApplUpdater* updater = launcher->getApplUpdater();
    disconnect(updater, SIGNAL(signalDownloadFinished(QString, bool)), this,
        SLOT(downloadFinished(QString, bool)));
    disconnect(updater, SIGNAL(signalUpdateProgress(qint64, qint64)), this,
        SLOT(updateProgress(qint64, qint64)));
}
