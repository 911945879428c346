#pragma once

#include <QWidget>

class ProcessLauncher;

// The main window.
class HomeForm : public QWidget
{
    Q_OBJECT

public:
    explicit HomeForm(QWidget* parent = nullptr);
    ~HomeForm() override;

    void setLauncher(ProcessLauncher* launcher);
    void connectSignals();

public slots:
    void buttonClicked(QString message);
    void fireUpdate();

private:
    ProcessLauncher* launcher = nullptr;
};
