#include "PageNetworkAccess.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QWebPage>

namespace {
// What a transfer holds before the page has taken it: the engine reads slower than a local
// server sends, and what it has not read would pile up beyond any limit.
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
    connect(page, &QWebPage::loadStarted, this, &PageNetworkAccess::startLoad);
    connect(page, &QWebPage::loadFinished, this, &PageNetworkAccess::endLoad);
    page->setNetworkAccessManager(this);
}

QNetworkReply* PageNetworkAccess::createRequest(
    Operation operation, const QNetworkRequest& request, QIODevice* outgoingData)
{
    // Qt inflates what it asked to be compressed in one go, whatever the result's size; asked
    // for no encoding, it passes on what it receives as it is, within the limit.
    QNetworkRequest plain(request);
    plain.setRawHeader("Accept-Encoding", "identity");
    QNetworkReply* reply = QNetworkAccessManager::createRequest(operation, plain, outgoingData);
    reply->setReadBufferSize(ReadBufferSize);
    connect(reply, &QNetworkReply::downloadProgress, this,
        [this, reply, counted = qint64(0)](qint64 received, qint64) mutable {
            count(reply, received - counted);
            counted = received;
        });
    return reply;
}

void PageNetworkAccess::setLoadDeadline(int milliseconds)
{
    loadDeadline = milliseconds;
}

void PageNetworkAccess::startLoad()
{
    loadBytes = 0;
    givenUp = false;
    deadline.start(loadDeadline);
}

void PageNetworkAccess::endLoad()
{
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
