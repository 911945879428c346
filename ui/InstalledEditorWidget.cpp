#include "InstalledEditorWidget.h"
#include "ui_InstalledEditorWidget.h"

#include <QListWidgetItem>

#include "core/ApplInfo.h"
#include "core/ScreenInfo.h"
#include "launcher/ApplUpdater.h"
#include "launcher/EditorLaunch.h"
#include "launcher/ProcessLauncher.h"
#include "ui/VersionDescWidget.h"

InstalledEditorWidget::InstalledEditorWidget(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::InstalledEditorWidget)
    , deferredRebuild([this] { rebuild(); })
{
    ui->setupUi(this);
}

// The rows, and those still waiting for their deferred deletion, are widgets of the list and go
// with it.
InstalledEditorWidget::~InstalledEditorWidget()
{
    delete ui;
}

void InstalledEditorWidget::setLauncher(ProcessLauncher* launcher)
{
    this->launcher = launcher;
    connectSignals();
    ui->editorInstallWidget->setLauncher(launcher);
}

void InstalledEditorWidget::refresh()
{
    deferredRebuild.request();
}

// Called from setLauncher(), since the senders are reached through the launcher. A second call
// would make every signal arrive twice.
void InstalledEditorWidget::connectSignals()
{
    connect(ui->listWidget, SIGNAL(currentRowChanged(int)), this, SLOT(currentRowChanged(int)));
    ApplInfo* applInfo = launcher->getApplInfo();
    connect(
        applInfo, SIGNAL(signalCurrentEditorInfoUpdated()), this, SLOT(currentEditorInfoUpdated()));
    connect(
        applInfo, SIGNAL(signalPinnedVersionInfoUpdated()), this, SLOT(pinnedVersionInfoUpdated()));
    ScreenInfo* hub = launcher->getScreenInfo();
    connect(hub, SIGNAL(signalRefreshButtonClicked()), this, SLOT(refreshButtonClicked()));
    connect(hub, SIGNAL(signalInstallationConfirmed()), this, SLOT(installationConfirmed()));
}

void InstalledEditorWidget::rebuild()
{
    ui->listWidget->hide();
    clearRows();
    const QList<EditorInfo> versions = EditorLaunch::getInstalledEditorList(*launcher);
    setVersionDesc(versions);
    for (const EditorInfo& version : versions) {
        auto* item = new QListWidgetItem(ui->listWidget);
        auto* row = new VersionDescWidget(ui->listWidget);
        // The row gets the same object that refresh() uses, so that a rebuild can be held back
        // while a flow of the row runs.
        row->setPageRebuild(&deferredRebuild);
        row->setLauncher(launcher);
        row->setEditorInfo(version);
        // The list does not size an item by the widget set on it, so the item takes its size from
        // the row's maximum size.
        item->setSizeHint(row->maximumSize());
        ui->listWidget->setItemWidget(item, row);
        rows.append(row);
    }
    ui->listWidget->show();
}

void InstalledEditorWidget::setVersionDesc(const QList<EditorInfo>& versions)
{
    const ApplUpdater* updater = launcher->getApplUpdater();
    ApplUpdateInfo recent;
    bool recentFound = false;
    if (!versions.isEmpty()) {
        // Only the first version of the list is asked about a newer release, and first() needs a
        // list that is not empty.
        const ApplUpdateInfo answer = updater->getRecentVersionInfo(versions.first());
        if (!answer.isEmpty()) {
            recent = answer;
            launcher->writeLog(
                QStringLiteral("InstalledEditorWidget::setVersionDesc: Recent version found: %1")
                    .arg(recent.getVersion()));
            recentFound = true;
        }
    }
    bool updatingFound = false;
    // One version with an update is enough for the badge, so the search stops at the first. With
    // two versions of which only the second has an update, the first is skipped, the second is
    // logged and updatingFound becomes true.
    for (const EditorInfo& version : versions) {
        const ApplUpdateInfo answer = updater->getUpdatingVersionInfo(version);
        if (answer.isEmpty())
            continue;
        launcher->writeLog(
            QStringLiteral("InstalledEditorWidget::setVersionDesc: Update version found: %1 to %2")
                .arg(version.getVersion(), answer.getVersion()));
        updatingFound = true;
        break;
    }
    // Sent even when nothing was found or the list is empty: the pair false, false is what takes
    // an old badge off the menu row.
    launcher->getScreenInfo()->emitSignalUptodateVersionNoticed(updatingFound, recentFound);
    showVersionMessages(recentFound, recent, versions.isEmpty());
}

void InstalledEditorWidget::showVersionMessages(
    bool recentFound, const ApplUpdateInfo& recent, bool listEmpty)
{
    // The frame is fixed to the height of the one label shown, and 0 folds it away when there is
    // no message. An empty list takes precedence; recent is read only when recentFound is set.
    int height = 0;
    ui->labelNoEditor->hide();
    ui->labelRecentVersion->hide();
    if (listEmpty) {
        ui->labelNoEditor->setText(
            tr("Installed editor does not exist.\nPlease install any editor."));
        ui->labelNoEditor->show();
        height = 70;
    } else if (recentFound) {
        ui->labelRecentVersion->setText(
            tr("Recent version %1 is available.").arg(recent.getVersion()));
        ui->labelRecentVersion->show();
        height = 40;
    }
    ui->contentsFrame->setMinimumHeight(height);
    ui->contentsFrame->setMaximumHeight(height);
}

void InstalledEditorWidget::clearRows()
{
    // Clearing the list hands every row widget to deferred deletion, once: a row runs no flow
    // now (the rebuild waits for them), and whatever of its handler is still on the stack has
    // returned before the event loop deletes it.
    ui->listWidget->clear();
    rows.clear();
}

void InstalledEditorWidget::currentRowChanged(int row)
{
    // Rows are not meant to stay selected. Resetting to -1 emits this signal again, and the test
    // ends that second call: row 2 leads to -1, which does nothing.
    if (row >= 0)
        ui->listWidget->setCurrentRow(-1);
}

void InstalledEditorWidget::currentEditorInfoUpdated()
{
    refresh();
}

void InstalledEditorWidget::pinnedVersionInfoUpdated()
{
    refresh();
}

void InstalledEditorWidget::refreshButtonClicked()
{
    refresh();
}

void InstalledEditorWidget::installationConfirmed()
{
    refresh();
}
