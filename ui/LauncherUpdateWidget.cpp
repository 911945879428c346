#include "LauncherUpdateWidget.h"

LauncherUpdateWidget::LauncherUpdateWidget(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("LauncherUpdateWidget"));
}

LauncherUpdateWidget::~LauncherUpdateWidget() = default;

void LauncherUpdateWidget::setLauncher(ProcessLauncher* launcher)
{
    this->launcher = launcher;
}
