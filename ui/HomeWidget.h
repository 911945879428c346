#pragma once

#include <QWidget>

class ProcessLauncher;

namespace Ui {
class HomeWidget;
}

// The home page: the launch buttons of the installed editors over the recent projects grid.
class HomeWidget : public QWidget
{
    Q_OBJECT

public:
    explicit HomeWidget(QWidget* parent = nullptr);
    ~HomeWidget() override;

    void setLauncher(ProcessLauncher* launcher);
    void refreshRecentUsed();

private:
    Ui::HomeWidget* ui;
    ProcessLauncher* launcher = nullptr;
};
