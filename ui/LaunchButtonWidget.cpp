#include "LaunchButtonWidget.h"
#include "ui_LaunchButtonWidget.h"

#include <QListWidgetItem>
#include <QTimer>

#include <algorithm>

#include "core/ApplInfo.h"
#include "core/ScreenInfo.h"
#include "launcher/EditorLaunch.h"
#include "launcher/ProcessLauncher.h"
#include "ui/ApplLaunchWidget.h"

LaunchButtonWidget::LaunchButtonWidget(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::LaunchButtonWidget)
{
    ui->setupUi(this);
}

LaunchButtonWidget::~LaunchButtonWidget()
{
    delete ui;
}

void LaunchButtonWidget::setLauncher(ProcessLauncher* launcher)
{
    this->launcher = launcher;
    connectSignals();
}

void LaunchButtonWidget::connectSignals()
{
    connect(launcher->getApplInfo(), SIGNAL(signalPinnedVersionInfoUpdated()), this,
        SLOT(pinnedVersionInfoUpdated()));
    connect(launcher->getScreenInfo(), SIGNAL(signalRefreshButtonClicked()), this,
        SLOT(refreshButtonClicked()));
    connect(launcher->getScreenInfo(), SIGNAL(signalInstallationConfirmed()), this,
        SLOT(installationConfirmed()));
    connect(ui->listWidget, SIGNAL(currentRowChanged(int)), this, SLOT(currentRowChanged(int)));
}

void LaunchButtonWidget::refresh()
{
    if (isLaunching()) {
        refreshPending = true;
        return;
    }
    refreshPending = false;
    disposeRows();
    const QList<EditorInfo> editors = EditorLaunch::getInstalledEditorList(*launcher);
    // disposeRows() has already hidden the list, so returning from here leaves just the message
    // visible.
    if (editors.isEmpty()) {
        ui->labelNoEditor->setText(tr("Installed editor does not exist.\nPlease install any "
                                      "editor using Application Management."));
        ui->labelNoEditor->show();
        return;
    }
    ui->labelNoEditor->hide();
    for (const EditorInfo& editor : editors)
        addRow(editor);
    ui->listWidget->show();
}

void LaunchButtonWidget::pinnedVersionInfoUpdated()
{
    refresh();
}

void LaunchButtonWidget::refreshButtonClicked()
{
    refresh();
}

void LaunchButtonWidget::installationConfirmed()
{
    refresh();
}

void LaunchButtonWidget::currentRowChanged(int row)
{
    if (row >= 0)
        ui->listWidget->setCurrentRow(-1);
}

// With two rows launching, the first to finish changes nothing here; the rebuild is scheduled once
// none is left.
void LaunchButtonWidget::launchFinished()
{
    // The row that finished is still inside its press handler: rebuild from the event loop.
    if (refreshPending && !isLaunching())
        QTimer::singleShot(0, this, &LaunchButtonWidget::refreshIfPending);
}

// False while there are no rows, so the first refresh() goes straight ahead.
bool LaunchButtonWidget::isLaunching() const
{
    return std::any_of(
        rows.cbegin(), rows.cend(), [](const ApplLaunchWidget* row) { return row->isLaunching(); });
}

// The flag is tested again because another refresh() may have done the rebuild before this call
// came up in the event loop. If a new launch has begun meanwhile, refresh() puts the rebuild off
// once more.
void LaunchButtonWidget::refreshIfPending()
{
    if (refreshPending)
        refresh();
}

void LaunchButtonWidget::disposeRows()
{
    ui->listWidget->hide();
    // clear() only schedules the deletion of the row widgets; deleting them here, where no
    // handler of theirs runs, cancels that, so that each row goes exactly once and now.
    ui->listWidget->clear();
    qDeleteAll(rows);
    // The pointers are dangling now, and isLaunching() would follow them at the next refresh.
    rows.clear();
}

void LaunchButtonWidget::addRow(const EditorInfo& editor)
{
    auto* item = new QListWidgetItem();
    // Inserting at count() appends, which keeps the order of the installed list. From here on the
    // list owns the item.
    ui->listWidget->insertItem(ui->listWidget->count(), item);
    auto* row = new ApplLaunchWidget(ui->listWidget);
    row->setLauncher(launcher);
    row->setEditorInfo(editor);
    connect(row, SIGNAL(signalLaunchFinished()), this, SLOT(launchFinished()));
    item->setSizeHint(row->maximumSize());
    ui->listWidget->setItemWidget(item, row);
    rows.append(row);
}
