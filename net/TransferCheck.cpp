/*
 * Tests a finished reply in a fixed order, network error, HTTP status, then body length, and
 * returns the text of the first failure. An empty text means that a test passed, which lets
 * failure go on to the next one.
 */
#include "TransferCheck.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace {
QString statusFailure(QNetworkReply* reply)
{
    if (reply->error() != QNetworkReply::NoError)
        return reply->errorString();
    if (TransferCheck::isSuccessStatus(reply))
        return QString();
    return QStringLiteral("Error transferring %1 - server replied: %2 %3")
        .arg(reply->url().toString())
        .arg(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt())
        .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
}

QString lengthFailure(QNetworkReply* reply, qint64 received)
{
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    // Without an announced length there is nothing to compare. With 1000 bytes announced, 900
    // received is a failure and 1000 is not.
    if (!announced.isValid() || received >= announced.toLongLong())
        return QString();
    return QStringLiteral("Incomplete body: %1 of %2 bytes received")
        .arg(received)
        .arg(announced.toLongLong());
}
} // namespace

namespace TransferCheck {

QString failure(QNetworkReply* reply, qint64 received)
{
    const QString status = statusFailure(reply);
    if (!status.isEmpty())
        return status;
    return lengthFailure(reply, received);
}

bool isSuccessStatus(QNetworkReply* reply)
{
    // A file:// address has no status.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // An absent status passes; 204 passes too, while 302 and 404 do not.
    return !status.isValid() || (status.toInt() >= 200 && status.toInt() <= 299);
}

} // namespace TransferCheck
