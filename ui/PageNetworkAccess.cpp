#include "PageNetworkAccess.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <QWebFrame>
#include <QWebPage>

#include "net/DecodedReply.h"
#include "net/RefusedReply.h"

namespace {
// What a transfer reads ahead before it is counted: the engine reads slower than a local server
// sends, and what it has not read would pile up beyond any limit.
constexpr qint64 ReadBufferSize = 64 * 1024;
} // namespace

PageNetworkAccess::PageNetworkAccess(QWebPage* page)
    : QNetworkAccessManager(page)
{
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, this, [this] {
        giveUp(QStringLiteral("Page not loaded within %1 s")
                   .arg(QString::number(loadDeadline / 1000.0)));
    });
    // The page's own signals come for the loads of its frames too, which its scripts can start
    // as often as they like: each would begin the count anew.
    connect(page->mainFrame(), &QWebFrame::loadStarted, this, &PageNetworkAccess::startLoad);
    connect(page->mainFrame(), &QWebFrame::loadFinished, this, &PageNetworkAccess::endLoad);
    page->setNetworkAccessManager(this);
}

bool PageNetworkAccess::isWebAddress(const QUrl& url)
{
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

QNetworkReply* PageNetworkAccess::createRequest(
    Operation operation, const QNetworkRequest& request, QIODevice* outgoingData)
{
    // The pages come over plain HTTP: nothing that one names may be a file of the user's, a
    // resource of the launcher's or another program's scheme.
    if (!isWebAddress(request.url())) {
        return new RefusedReply(operation, request,
            QStringLiteral("Not a web address: %1").arg(request.url().scheme()), this);
    }
    // The window would wait for it, and Qt collects its body whole, past any count.
    if (request.attribute(QNetworkRequest::SynchronousRequestAttribute).toBool())
        return new RefusedReply(operation, request, QStringLiteral("Synchronous request"), this);
    // Qt inflates what it asked to be compressed in one go, whatever the result's size; asked
    // for no encoding, it passes on what it receives as it is, and what a server compresses
    // anyway is inflated here a piece at a time, within the limit.
    QNetworkRequest plain(request);
    plain.setRawHeader("Accept-Encoding", "identity");
    QNetworkReply* received = QNetworkAccessManager::createRequest(operation, plain, outgoingData);
    received->setReadBufferSize(ReadBufferSize);
    auto* reply = new DecodedReply(received, this);
    connect(reply, &QNetworkReply::downloadProgress, this,
        [this, reply, counted = qint64(0)](qint64 taken, qint64) mutable {
            count(reply, taken - counted);
            counted = taken;
        });
    return reply;
}

void PageNetworkAccess::setLoadDeadline(int milliseconds)
{
    loadDeadline = milliseconds;
}

void PageNetworkAccess::startLoad()
{
    loading = true;
    loadBytes = 0;
    givenUp = false;
    deadline.start(loadDeadline);
}

void PageNetworkAccess::endLoad()
{
    loading = false;
    deadline.stop();
}

void PageNetworkAccess::count(QNetworkReply* reply, qint64 bytes)
{
    loadBytes += bytes;
    if (loadBytes <= MaximumPageSize)
        return;
    giveUp(QStringLiteral("Page larger than the limit of %1 bytes").arg(MaximumPageSize));
    // What the page's scripts start after it was given up gets no more room.
    reply->abort();
}

void PageNetworkAccess::giveUp(const QString& reason)
{
    if (givenUp)
        return;
    givenUp = true;
    deadline.stop();
    emit signalPageGivenUp(reason);
    // The replies are the manager's children until the page deletes them.
    for (QNetworkReply* reply : findChildren<QNetworkReply*>(QString(), Qt::FindDirectChildrenOnly))
        reply->abort();
}
