#pragma once

#include <QDialog>

class ProcessLauncher;

namespace Ui {
class PreferenceDialog;
}

// The modal preferences: whether every installable editor version is offered (for this run) and
// the display language (from the next start), and the launcher's version.
class PreferenceDialog : public QDialog
{
    Q_OBJECT

public:
    explicit PreferenceDialog(QWidget* parent = nullptr);
    ~PreferenceDialog() override;

    void setLauncher(ProcessLauncher* launcher);
    void connectSignals();
    void loadLanguages();
    void showLauncherVersion();

public slots:
    void okClicked();
    void cancelClicked();
    bool applyClicked();
    void currentTabChanged();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool isChangePending() const;
    void setChangePending(bool pending);

    Ui::PreferenceDialog* ui;
    ProcessLauncher* launcher = nullptr;
};
