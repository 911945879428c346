#include "EditorInstallWidget.h"
#include "ui_EditorInstallWidget.h"

#include <QAbstractItemView>
#include <QIcon>
#include <QStyledItemDelegate>

#include "core/ApplUpdateInfo.h"
#include "core/ScreenInfo.h"
#include "launcher/ProcessLauncher.h"
#include "ui/PackageManager.h"

EditorInstallWidget::EditorInstallWidget(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::EditorInstallWidget)
    , deferredRefill([this] { refill(); })
{
    ui->setupUi(this);
    // Entries sized by their texts, unlike the menu items of some platform styles, so that the
    // popup can be made as wide as they are.
    ui->versionSelectCombo->setItemDelegate(new QStyledItemDelegate(ui->versionSelectCombo));
}

EditorInstallWidget::~EditorInstallWidget()
{
    delete ui;
}

void EditorInstallWidget::setLauncher(ProcessLauncher* launcher)
{
    this->launcher = launcher;
    packageManager = new PackageManager(this);
    packageManager->setLauncher(launcher);
    refresh();
    connectSignals();
}

void EditorInstallWidget::refresh()
{
    deferredRefill.request();
}

void EditorInstallWidget::connectSignals()
{
    connect(ui->editorInstallButton, SIGNAL(clicked()), this, SLOT(clicked()));
    connect(ui->versionSelectCombo, SIGNAL(activated(int)), this, SLOT(activated(int)));
    ScreenInfo* hub = launcher->getScreenInfo();
    connect(hub, SIGNAL(signalRefreshButtonClicked()), this, SLOT(refreshButtonClicked()));
    connect(hub, SIGNAL(signalInstallationConfirmed()), this, SLOT(installationConfirmed()));
}

void EditorInstallWidget::refill()
{
    QComboBox* combo = ui->versionSelectCombo;
    combo->hide();
    combo->clear();
    ui->editorInstallButton->setEnabled(false);
    for (const ApplUpdateInfo& entry : launcher->getInstallableVersionList()) {
        combo->addItem(QIcon(), entry.getApplName() + QLatin1Char(' ') + entry.getVersion(),
            entry.getVersion());
    }
    if (combo->count() > 0)
        ui->editorInstallButton->setEnabled(true);
}

void EditorInstallWidget::clicked()
{
    // Only the popup is shown; it opens at the hidden combo box's place, under the button.
    QComboBox* combo = ui->versionSelectCombo;
    fitPopupToEntries();
    combo->activateWindow();
    combo->showPopup();
    keepPopupInsideWindow();
}

void EditorInstallWidget::keepPopupInsideWindow()
{
    // The button sits at the page's right edge, so the widened popup, which opens at the combo
    // box's left edge, would hang out of the window; it is moved back in, left before up.
    QWidget* popup = ui->versionSelectCombo->view()->window();
    const QRect area(window()->mapToGlobal(QPoint(0, 0)), window()->size());
    QRect placed = popup->geometry();
    placed.moveRight(qMin(placed.right(), area.right()));
    placed.moveLeft(qMax(placed.left(), area.left()));
    placed.moveBottom(qMin(placed.bottom(), area.bottom()));
    placed.moveTop(qMax(placed.top(), area.top()));
    popup->move(placed.topLeft());
}

void EditorInstallWidget::fitPopupToEntries()
{
    // The popup is as wide as the combo box unless told otherwise, which is too narrow for an
    // application name and a version: they would be cut short.
    QAbstractItemView* list = ui->versionSelectCombo->view();
    list->setMinimumWidth(list->sizeHintForColumn(0) + 2 * list->frameWidth());
}

void EditorInstallWidget::activated(int i)
{
    const DeferredRebuild::Flow flow(&deferredRefill);
    ui->versionSelectCombo->hide();
    const QString version = ui->versionSelectCombo->itemData(i, Qt::UserRole).toString();
    packageManager->installEditor(version);
}

void EditorInstallWidget::refreshButtonClicked()
{
    refresh();
}

void EditorInstallWidget::installationConfirmed()
{
    refresh();
}
