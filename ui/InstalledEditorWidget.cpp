#include "InstalledEditorWidget.h"

InstalledEditorWidget::InstalledEditorWidget(QWidget* parent)
    : QWidget(parent)
{
}

InstalledEditorWidget::~InstalledEditorWidget() = default;

void InstalledEditorWidget::setLauncher(ProcessLauncher* launcher)
{
    this->launcher = launcher;
}

void InstalledEditorWidget::refresh()
{
}
