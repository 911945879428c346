#include "WebBrowserWidget.h"
#include "ui_WebBrowserWidget.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QWebFrame>

#include "core/LogWriter.h"
#include "launcher/OfflineFile.h"
#include "launcher/ProcessLauncher.h"
#include "ui/CustomWebPage.h"
#include "ui/PageNetworkAccess.h"

namespace {
// What the view's frame gives for a load that brought nothing: an empty reply or an empty text.
const QString EmptyDocument = QStringLiteral("<html><head></head><body></body></html>");

bool isEmptyPage(const QString& html)
{
    const QString text = html.trimmed();
    return text.isEmpty() || text == EmptyDocument;
}

// As the copy is written, in UTF-8: never fewer bytes than characters.
bool isLargerThanPageLimit(const QString& html)
{
    return html.size() > PageNetworkAccess::MaximumPageSize
        || html.toUtf8().size() > PageNetworkAccess::MaximumPageSize;
}
} // namespace

WebBrowserWidget::WebBrowserWidget(QWidget* parent)
    : QWidget(parent)
    , ui(new Ui::WebBrowserWidget)
{
    ui->setupUi(this);
    // Before the page first reaches the network: its manager cannot be changed afterwards.
    pageAccess = new PageNetworkAccess(page());
}

WebBrowserWidget::~WebBrowserWidget()
{
    delete ui;
}

void WebBrowserWidget::setLauncher(ProcessLauncher* launcher)
{
    this->launcher = launcher;
    connect(ui->webView, SIGNAL(linkClicked(QUrl)), this, SLOT(linkClicked(QUrl)));
    // The main frame's end: the view's own signal also comes at the end of every load of a frame
    // in the page, which the page's scripts can start as often as they like.
    connect(page()->mainFrame(), SIGNAL(loadFinished(bool)), this, SLOT(loadFinished(bool)));
    connect(page()->networkAccessManager(), SIGNAL(finished(QNetworkReply*)), this,
        SLOT(replyFinished(QNetworkReply*)));
    connect(pageAccess, SIGNAL(signalPageGivenUp(QString)), this, SLOT(pageGivenUp(QString)));
    connect(page(), SIGNAL(signalBoxRefused()), this, SLOT(boxRefused()));
}

void WebBrowserWidget::load(const QString& url)
{
    currentUrl = url;
    requestedUrl = QUrl(url, QUrl::TolerantMode);
    pageRefused = false;
    page()->loadPage(requestedUrl);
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
    launcher->writeLog(QStringLiteral("WebBrowserWidget::linkClicked: %1").arg(loggedUrl()));
}

void WebBrowserWidget::loadFinished(bool b)
{
    const bool loaded = b && !pageRefused && !pageAccess->hasGivenUp();
    // The copy's own end, whatever became of it: shown again, it would load again.
    if (page()->isShowingCopy()) {
        if (loaded)
            saveOfflineCopy();
        return;
    }
    if (loaded) {
        saveOfflineCopy();
        return;
    }
    launcher->writeLog(QStringLiteral("WebBrowserWidget::loadFinished: Failed to load HTML: [%1]")
                           .arg(loggedUrl()));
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
    launcher->writeLog(
        QStringLiteral("WebBrowserWidget::pageGivenUp: %1: [%2]").arg(reason, loggedUrl()));
    // During a load, the load then ends as failed and the copy is shown. Once the page has
    // loaded it would stay, and its scripts would go on fetching: the copy takes its place, once
    // the transfers have been aborted.
    if (!pageAccess->isLoading() && !page()->isShowingCopy())
        QMetaObject::invokeMethod(this, &WebBrowserWidget::showOfflineCopy, Qt::QueuedConnection);
}

void WebBrowserWidget::boxRefused()
{
    launcher->writeLog(QStringLiteral(
        "WebBrowserWidget::boxRefused: Did not show a box of the page's script: [%1]")
                           .arg(loggedUrl()));
}

CustomWebPage* WebBrowserWidget::page() const
{
    return ui->webView->customPage();
}

void WebBrowserWidget::saveOfflineCopy()
{
    launcher->writeLog(
        QStringLiteral("WebBrowserWidget::loadFinished: HTML loaded: [%1]").arg(loggedUrl()));
    const QString html = page()->mainFrame()->toHtml();
    // An empty page, fetched or shown for want of a copy, must not replace the copy we have; nor
    // may a page that its scripts have grown past the limit, which no load would have brought.
    if (isEmptyPage(html)) {
        launcher->writeLog(QStringLiteral(
            "WebBrowserWidget::loadFinished: Kept the offline copy: empty page: [%1]")
                               .arg(loggedUrl()));
        return;
    }
    if (isLargerThanPageLimit(html)) {
        launcher->writeLog(
            QStringLiteral("WebBrowserWidget::loadFinished: Kept the offline copy: "
                           "page larger than the limit of %1 bytes: [%2]")
                .arg(QString::number(PageNetworkAccess::MaximumPageSize), loggedUrl()));
        return;
    }
    OfflineFile::saveOfflineFile(launcher, currentUrl, html);
}

// Showing the copy is itself a load, which ends in saveOfflineCopy. The copy is a document of the
// address it was saved under, so its pictures and links resolve as they did and that address's
// rules hold for it.
void WebBrowserWidget::showOfflineCopy()
{
    pageRefused = false;
    page()->showCopy(OfflineFile::restoreOfflineFile(launcher, currentUrl),
        QUrl(currentUrl, QUrl::TolerantMode));
}

QString WebBrowserWidget::loggedUrl() const
{
    return LogWriter::shortened(currentUrl);
}
