#pragma once

#include <QWidget>

class ProcessLauncher;

class HomeWidget : public QWidget
{
    Q_OBJECT

public:
    explicit HomeWidget(QWidget* parent = nullptr);
    ~HomeWidget() override;

    void setLauncher(ProcessLauncher* launcher);
    void refreshRecentUsed();

private:
    ProcessLauncher* launcher = nullptr;
};
