#pragma once

#include <QWidget>

#include "ui/DeferredRebuild.h"

namespace Ui {
class EditorInstallWidget;
}
class PackageManager;
class ProcessLauncher;

// The "Install Editor" button of the application-management page and the popup list of the
// versions that can be installed.
class EditorInstallWidget : public QWidget
{
    Q_OBJECT

public:
    explicit EditorInstallWidget(QWidget* parent = nullptr);
    ~EditorInstallWidget() override;

    void setLauncher(ProcessLauncher* launcher);
    void refresh();

public slots:
    void clicked();
    void activated(int i);
    void refreshButtonClicked();
    void installationConfirmed();

private:
    void connectSignals();
    void refill();
    void fitPopupToEntries();
    void keepPopupInsideWindow();

    Ui::EditorInstallWidget* ui;
    ProcessLauncher* launcher = nullptr;
    PackageManager* packageManager = nullptr;
    DeferredRebuild deferredRefill;
};
