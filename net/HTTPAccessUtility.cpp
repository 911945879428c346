#include "HTTPAccessUtility.h"

#include "net/TransferCheck.h"

#include <QEventLoop>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <memory>

HTTPAccessUtility::HTTPAccessUtility(QObject* parent)
    : QObject(parent)
    , networkAccessManager(this)
{
}

bool HTTPAccessUtility::httpGet(const QString& url)
{
    QNetworkRequest request(QUrl(url, QUrl::TolerantMode));
    request.setTransferTimeout(transferTimeout);
    const std::unique_ptr<QNetworkReply> reply(networkAccessManager.get(request));

    // Another fetch may start and end inside this wait, so only this reply's own end counts;
    // the loop may also end early when the application quits.
    QEventLoop loop;
    connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    if (!reply->isFinished())
        reply->abort();

    statusCode = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A redirection's note or a body cut short would be taken, and stored, as the document.
    const QString failure = TransferCheck::failure(reply.get());
    if (!failure.isEmpty()) {
        errorMessage = QStringLiteral("HTTP access failed: %1").arg(failure);
        return false;
    }
    contents = QString::fromUtf8(reply->readAll());
    return true;
}

void HTTPAccessUtility::setTransferTimeout(int milliseconds)
{
    transferTimeout = milliseconds;
}
