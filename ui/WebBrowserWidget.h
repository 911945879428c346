#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>

class CustomWebPage;
class PageNetworkAccess;
class ProcessLauncher;
class QNetworkReply;

namespace Ui {
class WebBrowserWidget;
}

// A server page in an embedded view: links are not followed, every page that loads is kept as
// the offline copy of its address, and the copy is shown when the page cannot be loaded or is
// given up. Showing the copy ends the load: the copy runs no scripts and starts nothing more.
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

private slots:
    void replyFinished(QNetworkReply* reply);
    void pageGivenUp(const QString& reason);
    void boxRefused();

private:
    CustomWebPage* page() const;
    void saveOfflineCopy();
    void showOfflineCopy();
    // currentUrl as the log holds it.
    QString loggedUrl() const;

    Ui::WebBrowserWidget* ui;
    ProcessLauncher* launcher = nullptr;
    QString currentUrl;
    // The web view reports a page that the server answered with an error status as loaded;
    // such a page must neither be shown as the page nor replace its offline copy.
    QUrl requestedUrl;
    bool pageRefused = false;
    PageNetworkAccess* pageAccess;
};
