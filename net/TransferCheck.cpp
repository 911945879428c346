#include "TransferCheck.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace {
QString statusFailure(QNetworkReply* reply)
{
    if (reply->error() != QNetworkReply::NoError)
        return reply->errorString();
    // A file:// address has no status.
    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int status = statusAttribute.toInt();
    if (!statusAttribute.isValid() || (status >= 200 && status <= 299))
        return QString();
    return QStringLiteral("Error transferring %1 - server replied: %2 %3")
        .arg(reply->url().toString())
        .arg(status)
        .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
}

QString lengthFailure(QNetworkReply* reply, qint64 received)
{
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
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

} // namespace TransferCheck
