#pragma once

#include <QWidget>

class ProcessLauncher;

// The window that holds the user while a newer launcher is offered.
class LauncherUpdateWidget : public QWidget
{
    Q_OBJECT

public:
    explicit LauncherUpdateWidget(QWidget* parent = nullptr);
    ~LauncherUpdateWidget() override;

    void setLauncher(ProcessLauncher* launcher);

private:
    ProcessLauncher* launcher = nullptr;
};
