#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>

class ProcessLauncher;

namespace Ui {
class WebBrowserWidget;
}

// A server page in an embedded view: links are not followed, every page that loads is kept as
// the offline copy of its address, and the copy is shown when the page cannot be loaded.
class WebBrowserWidget : public QWidget
{
    Q_OBJECT

public:
    explicit WebBrowserWidget(QWidget* parent = nullptr);
    ~WebBrowserWidget() override;

    // Must come before load.
    void setLauncher(ProcessLauncher* launcher);
    void load(const QString& url);

public slots:
    void linkClicked(QUrl url);
    void loadFinished(bool b);

private:
    void saveOfflineCopy();
    void showOfflineCopy();

    Ui::WebBrowserWidget* ui;
    ProcessLauncher* launcher = nullptr;
    QString currentUrl;
};
