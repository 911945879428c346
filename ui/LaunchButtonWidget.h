#pragma once

#include <QList>
#include <QWidget>

class ApplLaunchWidget;
class EditorInfo;
class ProcessLauncher;

namespace Ui {
class LaunchButtonWidget;
}

// The row of launch buttons, one per installed editor version, pinned versions first; rebuilt
// whole whenever the pinned versions, the update information or the installations change.
class LaunchButtonWidget : public QWidget
{
    Q_OBJECT

public:
    explicit LaunchButtonWidget(QWidget* parent = nullptr);
    ~LaunchButtonWidget() override;

    void setLauncher(ProcessLauncher* launcher);
    // While a button's launch waits in a warning box the rebuild is only noted, and made once
    // that launch has returned: the box's event loop would otherwise destroy the button, and
    // the box with it, under the running handler.
    void refresh();

public slots:
    void pinnedVersionInfoUpdated();
    void refreshButtonClicked();
    void installationConfirmed();
    void currentRowChanged(int row);

private slots:
    void launchFinished();

private:
    void connectSignals();
    bool isLaunching() const;
    void refreshIfPending();
    void disposeRows();
    void addRow(const EditorInfo& editor);

    Ui::LaunchButtonWidget* ui;
    ProcessLauncher* launcher = nullptr;
    QList<ApplLaunchWidget*> rows;
    bool refreshPending = false;
};
