#include "WebBrowserWidget.h"

WebBrowserWidget::WebBrowserWidget(QWidget* parent)
    : QWidget(parent)
{
}

void WebBrowserWidget::setLauncher(ProcessLauncher*) { }

void WebBrowserWidget::load(const QString&) { }
