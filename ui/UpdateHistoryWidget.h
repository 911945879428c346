#pragma once

#include <QDialog>
#include <QString>

namespace Ui {
class UpdateHistoryWidget;
}
class ProcessLauncher;

// The update-history page of an editor version, with the confirmation of an installation or an
// update, or for reading only.
class UpdateHistoryWidget : public QDialog
{
    Q_OBJECT

public:
    explicit UpdateHistoryWidget(QWidget* parent = nullptr);
    ~UpdateHistoryWidget() override;

    void setLauncher(ProcessLauncher* launcher);
    // Mode 1 asks to update, 2 to install; any other mode only shows the history.
    void setup(int mode, const QString& applName, const QString& versionLabel, const QString& url);

public slots:
    void clicked();
    void cancelClicked();

private:
    Ui::UpdateHistoryWidget* ui;
    ProcessLauncher* launcher = nullptr;
    QString applName;
    QString versionLabel;
};
