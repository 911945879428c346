/*
 * Hands the launcher to the launch buttons and the recent projects grid, builds the buttons at
 * once and leaves the grid to a separate refreshRecentUsed() call.
 */
#include "HomeWidget.h"
#include "ui_HomeWidget.h"

HomeWidget::HomeWidget(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::HomeWidget)
{
    ui->setupUi(this);
}

HomeWidget::~HomeWidget()
{
    delete ui;
}

void HomeWidget::setLauncher(ProcessLauncher* launcher)
{
    this->launcher = launcher;
    ui->launchButtonWidget->setLauncher(launcher);
    ui->recentUsedWidget->setLauncher(launcher);
    ui->launchButtonWidget->refresh();
}

void HomeWidget::refreshRecentUsed()
{
    ui->recentUsedWidget->setFileDesc();
}
