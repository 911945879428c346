#include "UpdateStatusWidget.h"
#include "ui_UpdateStatusWidget.h"

#include "launcher/ApplUpdater.h"
#include "launcher/ProcessLauncher.h"

UpdateStatusWidget::UpdateStatusWidget(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::UpdateStatusWidget)
{
    ui->setupUi(this);
    ui->checkedIcon->setImage(QStringLiteral(":/icons/checked.png"));
    ui->noCheckIcon->setImage(QStringLiteral(":/icons/nocheck.png"));
    ui->noCheckIcon->show();
    ui->checkedIcon->hide();
}

UpdateStatusWidget::~UpdateStatusWidget()
{
    delete ui;
}

void UpdateStatusWidget::setLauncher(ProcessLauncher* launcher)
{
    this->launcher = launcher;
}

void UpdateStatusWidget::setEditorInfo(const EditorInfo& version)
{
    // An empty answer from the updater means no patch for this version.
    const bool patchOffered
        = !launcher->getApplUpdater()->getUpdatingVersionInfo(version).isEmpty();
    ui->noCheckIcon->setVisible(!patchOffered);
    ui->checkedIcon->setVisible(patchOffered);
}
