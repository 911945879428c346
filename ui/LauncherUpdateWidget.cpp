#include "LauncherUpdateWidget.h"

LauncherUpdateWidget::LauncherUpdateWidget(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("LauncherUpdateWidget"));
    setWindowTitle(tr("Update Zarmot Launcher"));
    resize(700, 450);
    setMinimumSize(600, 380);
}

LauncherUpdateWidget::~LauncherUpdateWidget() = default;

void LauncherUpdateWidget::setLauncher(ProcessLauncher* launcher)
{
    this->launcher = launcher;
}
