#include "WebBrowserWidget.h"
#include "ui_WebBrowserWidget.h"

#include "launcher/ProcessLauncher.h"
#include "launcher/OfflineFile.h"
#include "ui/PageNetworkAccess.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QWebFrame>
#include <QWebPage>
#include <QWebSettings>

namespace {
// What the view's frame gives for a load that brought nothing: an empty reply or an empty text.
const QString EmptyDocument = QStringLiteral("<html><head></head><body></body></html>");

bool isEmptyPage(const QString& html)
{
    const QString text = html.trimmed();
    return text.isEmpty() || text == EmptyDocument;
}
} // namespace

WebBrowserWidget::WebBrowserWidget(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::WebBrowserWidget)
{
    ui->setupUi(this);
    // Before the page first reaches the network: its manager cannot be changed afterwards.
    pageAccess = new PageNetworkAccess(ui->webView->page());
}

WebBrowserWidget::~WebBrowserWidget()
{
    delete ui;
}

void WebBrowserWidget::setLauncher(ProcessLauncher* launcher)
{
    this->launcher = launcher;
    connect(ui->webView, SIGNAL(linkClicked(QUrl)), this, SLOT(linkClicked(QUrl)));
    connect(ui->webView, SIGNAL(loadFinished(bool)), this, SLOT(loadFinished(bool)));
    connect(ui->webView->page()->networkAccessManager(), SIGNAL(finished(QNetworkReply*)), this,
        SLOT(replyFinished(QNetworkReply*)));
    connect(pageAccess, SIGNAL(signalPageGivenUp(QString)), this, SLOT(pageGivenUp(QString)));
}

void WebBrowserWidget::load(const QString& url)
{
    currentUrl = url;
    requestedUrl = QUrl(url, QUrl::TolerantMode);
    pageRefused = false;
    ui->webView->load(requestedUrl);
    QWebSettings* settings = ui->webView->settings();
    settings->setAttribute(QWebSettings::JavascriptEnabled, true);
    settings->setAttribute(QWebSettings::JavascriptCanOpenWindows, true);
    ui->webView->page()->setLinkDelegationPolicy(QWebPage::DelegateAllLinks);
}

void WebBrowserWidget::linkClicked(QUrl url)
{
    // A page's script can click its own links, with any address, as often as it likes: only the
    // user's click may name another address to keep a copy under. Not logged, as that would
    // let the script fill the log instead.
    if (!ui->webView->isUserClickOn(url))
        return;
    // The page stays; only the address under which the next load is kept changes.
    currentUrl = url.toString();
    launcher->writeLog(QStringLiteral("WebBrowserWidget::linkClicked: %1").arg(currentUrl));
}

void WebBrowserWidget::loadFinished(bool b)
{
    if (b && !pageRefused && !pageAccess->hasGivenUp())
        saveOfflineCopy();
    else
        showOfflineCopy();
}

void WebBrowserWidget::replyFinished(QNetworkReply* reply)
{
    if (reply->url() != requestedUrl)
        return;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    pageRefused = status >= 400;
}

void WebBrowserWidget::pageGivenUp(const QString& reason)
{
    // The load then ends as failed, and the offline copy is shown.
    launcher->writeLog(
        QStringLiteral("WebBrowserWidget::pageGivenUp: %1: [%2]").arg(reason, currentUrl));
}

void WebBrowserWidget::saveOfflineCopy()
{
    launcher->writeLog(
        QStringLiteral("WebBrowserWidget::loadFinished: HTML loaded: [%1]").arg(currentUrl));
    const QString html = ui->webView->page()->mainFrame()->toHtml();
    // An empty page, fetched or shown for want of a copy, must not replace the copy we have.
    if (isEmptyPage(html)) {
        launcher->writeLog(QStringLiteral(
            "WebBrowserWidget::loadFinished: Kept the offline copy: empty page: [%1]")
                               .arg(currentUrl));
        return;
    }
    OfflineFile::saveOfflineFile(launcher, currentUrl, html);
}

void WebBrowserWidget::showOfflineCopy()
{
    launcher->writeLog(QStringLiteral("WebBrowserWidget::loadFinished: Failed to load HTML: [%1]")
                           .arg(currentUrl));
    // Showing the copy is itself a load, which ends in saveOfflineCopy.
    pageRefused = false;
    ui->webView->setHtml(OfflineFile::restoreOfflineFile(launcher, currentUrl), QUrl());
}
