#pragma once

#include <QModelIndex>
#include <QWidget>

class HistoryInfo;
class ProcessLauncher;
class QStandardItem;
class QStandardItemModel;
class RecentUsedItemDelegate;

namespace Ui {
class RecentUsedWidget;
}

// The grid of recently opened projects, newest first; a double-click reopens a project with the
// installed editor that best fits the version it was last opened with.
class RecentUsedWidget : public QWidget
{
    Q_OBJECT

public:
    explicit RecentUsedWidget(QWidget* parent = nullptr);
    ~RecentUsedWidget() override;

    void setLauncher(ProcessLauncher* launcher);
    // While a double-click's flow runs (its boxes run nested event loops) the rebuild is only
    // noted, and made from the event loop once the flow has returned: the view is still
    // handling that double-click with the current model and delegate.
    void setFileDesc();
    QStandardItem* createItem(const HistoryInfo& history);
    // Sets a new model and delegate on the view and disposes of the previous ones.
    QStandardItemModel* createModel();

public slots:
    void historyInfoUpdated();
    void doubleClicked(QModelIndex index);

private:
    void connectSignals();
    void openProject(const HistoryInfo& history);
    void rebuildIfPending();
    void showWarning(const QString& text);

    Ui::RecentUsedWidget* ui;
    ProcessLauncher* launcher = nullptr;
    QStandardItemModel* model = nullptr;
    RecentUsedItemDelegate* delegate = nullptr;
    bool opening = false;
    bool rebuildPending = false;
};
