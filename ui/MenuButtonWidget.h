#pragma once

#include <QHash>
#include <QIcon>
#include <QString>
#include <QWidget>

class ProcessLauncher;

namespace Ui {
class MenuButtonWidget;
}

// The row of command buttons at the top of the main window; three of them carry badges that
// follow the signal hub's notices.
class MenuButtonWidget : public QWidget
{
    Q_OBJECT

public:
    explicit MenuButtonWidget(QWidget* parent = nullptr);
    ~MenuButtonWidget() override;

    void setLauncher(ProcessLauncher* launcher);
    void connectSignals();
    void updateIcons();

signals:
    void signalButtonClicked(QString message);

public slots:
    void clickedButtonHome();
    void clickedButtonInfo();
    void clickedButtonHelp();
    void clickedButtonAppl();
    void clickedButtonPref();
    void clickedButtonRefresh();
    void noticedUptodateVersion(bool foundNewerRevision, bool foundNewerVersion);
    void noticedUptodateWebVersion(bool newsWebRenewed, bool howtoWebRenewed);

private:
    QIcon iconAt(const QString& path);

    Ui::MenuButtonWidget* ui;
    ProcessLauncher* launcher = nullptr;
    QString infoIconPath;
    QString helpIconPath;
    QString applIconPath;
    QString homeIconPath;
    // Every icon decoded once: each notice of the hub gives the buttons their icons anew, mostly
    // the ones they have.
    QHash<QString, QIcon> icons;
};
