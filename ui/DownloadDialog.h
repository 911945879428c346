#pragma once

#include <QDialog>
#include <QString>

namespace Ui {
class DownloadDialog;
}
class ProcessLauncher;

// Runs one installer download of the update engine with a progress bar and starts the installer
// once it is written. Accepted only when the installer was started.
class DownloadDialog : public QDialog
{
    Q_OBJECT

public:
    DownloadDialog(bool waitForProgram, QWidget* parent = nullptr);
    ~DownloadDialog() override;

    void setLauncher(ProcessLauncher* launcher);
    // False, after an error box with the engine's reason, when the download cannot start.
    bool startDownload(const QString& url, const QString& fileName);
    // Every way of closing the dialog without success ends here (Cancel, the window's close
    // button, Escape), so that no download outlives its dialog.
    void reject() override;

public slots:
    void downloadFinished(QString message, bool b);
    void updateProgress(qlonglong bytesRead, qlonglong totalBytes);
    void cancelClicked();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void cancelDownload();
    void showFailure();
    void disconnectEngine();

    Ui::DownloadDialog* ui;
    ProcessLauncher* launcher = nullptr;
    bool waitForProgram;
    bool cancelled = false;
};
