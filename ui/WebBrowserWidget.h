#pragma once

#include <QString>
#include <QWidget>

class ProcessLauncher;

// The web view of the history pages. It shows nothing yet: the dialogs and windows that hold one
// hand it the application object and the address to load.
class WebBrowserWidget : public QWidget
{
    Q_OBJECT

public:
    explicit WebBrowserWidget(QWidget* parent = nullptr);

    void setLauncher(ProcessLauncher* launcher);
    void load(const QString& url);
};
