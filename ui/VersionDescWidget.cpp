#include "VersionDescWidget.h"
#include "ui_VersionDescWidget.h"

#include <QCursor>
#include <QMenu>
#include <QMouseEvent>

#include "ui/DeferredRebuild.h"
#include "ui/PackageManager.h"
#include "ui/StyleSheet.h"

namespace {
// The area of the row whose presses open the menu, bounds included.
bool opensMenu(const QMouseEvent* event)
{
    const bool button = event->button() == Qt::LeftButton || event->button() == Qt::RightButton;
    const QPoint at = event->pos();
    return button && at.x() >= 25 && at.x() <= 225 && at.y() >= 10 && at.y() <= 110;
}
} // namespace

VersionDescWidget::VersionDescWidget(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::VersionDescWidget)
{
    ui->setupUi(this);
    wasDefault = ui->radioDefaultEditor->isChecked();
}

VersionDescWidget::~VersionDescWidget()
{
    delete ui;
}

void VersionDescWidget::setPageRebuild(DeferredRebuild* rebuild)
{
    pageRebuild = rebuild;
}

void VersionDescWidget::setLauncher(ProcessLauncher* launcher)
{
    this->launcher = launcher;
    packageManager = new PackageManager(this);
    packageManager->setLauncher(launcher);
    ui->updateStatus->setLauncher(launcher);
    connectSignals();
}

void VersionDescWidget::connectSignals()
{
    connect(ui->pinIcon, SIGNAL(signalIconPinned(bool)), this, SLOT(iconPinned(bool)));
    connect(ui->radioDefaultEditor, SIGNAL(clicked(bool)), this, SLOT(radioClicked(bool)));
}

void VersionDescWidget::setEditorInfo(EditorInfo version)
{
    packageManager->setEditorInfo(version);
    ui->updateStatus->setEditorInfo(version);
    ui->labelApplType->setText(version.getApplName());
    ui->labelApplVersion->setText(version.getVersionLabel());
    ui->radioDefaultEditor->setChecked(packageManager->isDefault());
    ui->pinIcon->setPinned(packageManager->isPinned());
}

void VersionDescWidget::mousePressEvent(QMouseEvent* event)
{
    if (!opensMenu(event))
        return;
    // The menu and every flow it starts run inside this handler.
    const DeferredRebuild::Flow flow(pageRebuild);
    showActionMenu();
}

void VersionDescWidget::showActionMenu()
{
    QMenu menu;
    // Having no parent, the menu does not inherit the look of the window it opens over.
    StyleSheet::applyDark(&menu);
    const auto add = [this, &menu](const QString& text, const char* slot) {
        connect(menu.addAction(text), SIGNAL(triggered()), this, slot);
    };
    add(tr("Add to frequently used"), SLOT(actionPinned()));
    add(tr("Make default on startup"), SLOT(actionDefault()));
    add(tr("Update to recent version"), SLOT(actionUpdate()));
    add(tr("Show update histories"), SLOT(actionHistory()));
    add(tr("Uninstall"), SLOT(actionUninstall()));
    menu.exec(QCursor::pos());
}

void VersionDescWidget::actionPinned()
{
    ui->pinIcon->togglePinned();
}

void VersionDescWidget::actionDefault()
{
    // Alone in its frame, a checked radio button cannot be unchecked: on the default row this
    // sets the same default again.
    ui->radioDefaultEditor->setChecked(!ui->radioDefaultEditor->isChecked());
    requestDefault(ui->radioDefaultEditor->isChecked());
}

void VersionDescWidget::actionUpdate()
{
    packageManager->updateEditor();
}

void VersionDescWidget::actionHistory()
{
    packageManager->showHistory();
}

void VersionDescWidget::actionUninstall()
{
    packageManager->uninstallEditor();
}

void VersionDescWidget::radioClicked(bool b)
{
    const DeferredRebuild::Flow flow(pageRebuild);
    requestDefault(b);
}

void VersionDescWidget::iconPinned(bool b)
{
    const DeferredRebuild::Flow flow(pageRebuild);
    packageManager->setPinned(b);
}

void VersionDescWidget::requestDefault(bool checked)
{
    // A request that follows one that turned the default on without a rebuild (the state file
    // was not saved) turns it off.
    const bool on = checked && !wasDefault;
    packageManager->setDefault(on);
    wasDefault = on;
}
