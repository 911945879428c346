#pragma once

#include <QWidget>

class ProcessLauncher;

namespace Ui {
class HomeForm;
}

// The main window: the menu row over four pages, of which exactly one is visible, and the daily
// timed refresh.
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
    void hidePages();
    void showPage(const QString& message);

    Ui::HomeForm* ui;
    ProcessLauncher* launcher = nullptr;
};
