#include "RecentUsedWidget.h"
#include "ui_RecentUsedWidget.h"

#include <QMessageBox>
#include <QScopedValueRollback>
#include <QStandardItemModel>
#include <QTimer>

#include "core/ApplInfo.h"
#include "core/Utility.h"
#include "launcher/ProcessLauncher.h"
#include "ui/RecentUsedItem.h"
#include "ui/RecentUsedItemDelegate.h"

namespace {
// Each card loads its thumbnail when it is created, so this cap also bounds the work of a rebuild.
const int MaxShownHistories = 100;
}

RecentUsedWidget::RecentUsedWidget(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::RecentUsedWidget)
{
    ui->setupUi(this);
}

RecentUsedWidget::~RecentUsedWidget()
{
    // The view owns neither its model nor its delegate, so they are deleted here; both are null if
    // no list was ever built.
    delete model;
    delete delegate;
    delete ui;
}

void RecentUsedWidget::setLauncher(ProcessLauncher* launcher)
{
    // Needs a launcher that is not null, and a single call: connecting twice would open a project
    // twice per double-click.
    this->launcher = launcher;
    connectSignals();
}

void RecentUsedWidget::connectSignals()
{
    connect(
        ui->listView, SIGNAL(doubleClicked(QModelIndex)), this, SLOT(doubleClicked(QModelIndex)));
    connect(launcher->getApplInfo(), SIGNAL(signalHistoryInfoUpdated()), this,
        SLOT(historyInfoUpdated()));
}

void RecentUsedWidget::setFileDesc()
{
    if (opening) {
        rebuildPending = true;
        return;
    }
    rebuildPending = false;
    // Records for the shown entries only, out of all the file keeps.
    int total = 0;
    const QList<HistoryInfo> histories
        = launcher->getApplInfo()->getHistoryInfoList(MaxShownHistories, &total);
    // With no entries the previous model stays on the hidden view until a later rebuild replaces
    // it.
    if (histories.isEmpty()) {
        ui->labelNoHistory->setText(tr("Recent used project does not exist."));
        ui->labelNoHistory->show();
        ui->listView->hide();
        return;
    }
    ui->labelNoHistory->hide();
    ui->listView->show();
    model = createModel();
    if (total > MaxShownHistories) {
        // arg fills the lowest numbered marker, here %2, so 250 entries log "100 of 250". The 100
        // is plain text and has to follow MaxShownHistories.
        launcher->writeLog(
            QStringLiteral("RecentUsedWidget::setFileDesc: Histories will be displayed 100 of %2")
                .arg(total));
    }
    for (const HistoryInfo& history : qAsConst(histories))
        model->appendRow(createItem(history));
}

QStandardItem* RecentUsedWidget::createItem(const HistoryInfo& history)
{
    auto* item = new QStandardItem();
    item->setData(QVariant::fromValue(RecentUsedItem(launcher, history)), Qt::DisplayRole);
    item->setToolTip(history.getOpenFilePath());
    item->setDragEnabled(false);
    // The view's double-click would otherwise open a text editor over the card.
    item->setEditable(false);
    return item;
}

QStandardItemModel* RecentUsedWidget::createModel()
{
    // The old model and delegate are deleted on return, after the view has switched to the new
    // ones. The caller must store the result in model, which still holds the old address; the next
    // call would otherwise delete that again.
    QScopedPointer<QStandardItemModel> previousModel(model);
    QScopedPointer<RecentUsedItemDelegate> previousDelegate(delegate);
    auto* newModel = new QStandardItemModel();
    delegate = new RecentUsedItemDelegate();
    ui->listView->setItemDelegate(delegate);
    ui->listView->setModel(newModel);
    return newModel;
}

void RecentUsedWidget::historyInfoUpdated()
{
    setFileDesc();
}

void RecentUsedWidget::doubleClicked(QModelIndex index)
{
    const HistoryInfo history = index.data(Qt::DisplayRole).value<RecentUsedItem>().historyInfo();
    {
        // The inner block resets opening on every return from openProject, before the rebuild is
        // scheduled.
        const QScopedValueRollback<bool> running(opening, true);
        openProject(history);
    }
    if (rebuildPending)
        QTimer::singleShot(0, this, &RecentUsedWidget::rebuildIfPending);
}

void RecentUsedWidget::openProject(const HistoryInfo& history)
{
    const EditorInfo editor = launcher->findInstalledEditor(history);
    // The editor is checked before the project. Without the editor the history entry is kept, as a
    // new installation makes it usable again; without the project file the entry is removed.
    if (!launcher->fileExists(editor.getPath())) {
        launcher->writeLog(
            QStringLiteral("RecentUsedWidget::clicked: editor does not exist: %1 %2 %3")
                .arg(editor.getApplType(), editor.getEdition(), editor.getVersion()));
        showWarning(tr("Application does not exist: %1\n(May be uninstalled)\n\nPlease install "
                       "the editor of the displayed version again.")
                        .arg(history.getVersion()));
        return;
    }
    const QString projectPath = history.getOpenFilePath();
    if (!launcher->fileExists(projectPath)) {
        showWarning(
            tr("File not found: %1\n(History will be removed)").arg(getFileName(projectPath)));
        launcher->deleteHistoryInfo(history);
        // opening is still true, so setFileDesc only notes the rebuild and the card stays until
        // the double-click has been handled.
        launcher->getApplInfo()->emitSignalHistoryInfoUpdated();
        return;
    }
    if (!launcher->openFileByApplication(projectPath, editor.getPath())) {
        showWarning(tr("Failed to launch %1").arg(editor.getApplName()));
        return;
    }
    // A failed launch has returned above, so only a started project enters the history.
    if (launcher->addOpenedFileHistory(editor, projectPath))
        launcher->getApplInfo()->emitSignalHistoryInfoUpdated();
}

void RecentUsedWidget::rebuildIfPending()
{
    // An update that came before this call may already have rebuilt the list and cleared the flag.
    // If another double-click is running by now, setFileDesc notes the rebuild again.
    if (rebuildPending)
        setFileDesc();
}

void RecentUsedWidget::showWarning(const QString& text)
{
    QMessageBox::warning(this, QCoreApplication::applicationName(), text, QMessageBox::Ok);
}
