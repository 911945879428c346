#pragma once

#include <QString>
#include <QWidget>

namespace Ui {
class LauncherUpdateWidget;
}
class ProcessLauncher;

// The only window of a run in which the server offers a newer launcher: the launcher cannot be
// used until the user has installed it. Update starts the new installer and ends the run with
// exit code 0, Cancel ends it with 1.
class LauncherUpdateWidget : public QWidget
{
    Q_OBJECT

public:
    explicit LauncherUpdateWidget(QWidget* parent = nullptr);
    ~LauncherUpdateWidget() override;

    void setLauncher(ProcessLauncher* launcher);
    void setVersion(const QString& versionLabel);

public slots:
    void clicked();
    void cancelClicked();

private:
    void connectSignals();
    void endRun(int exitCode);

    Ui::LauncherUpdateWidget* ui;
    ProcessLauncher* launcher = nullptr;
};
