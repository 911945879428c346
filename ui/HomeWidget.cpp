#include "HomeWidget.h"

HomeWidget::HomeWidget(QWidget* parent)
    : QWidget(parent)
{
}

HomeWidget::~HomeWidget() = default;

void HomeWidget::setLauncher(ProcessLauncher* launcher)
{
    this->launcher = launcher;
}

void HomeWidget::refreshRecentUsed()
{
}
