#include "TransferCheck.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace TransferCheck {

QString failure(QNetworkReply* reply, qint64 bytesTaken)
{
    if (reply->error() != QNetworkReply::NoError)
        return reply->errorString();
    // A file:// address has no status.
    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int status = statusAttribute.toInt();
    if (statusAttribute.isValid() && (status < 200 || status > 299)) {
        return QStringLiteral("Error transferring %1 - server replied: %2 %3")
            .arg(reply->url().toString())
            .arg(status)
            .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
    }
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    // The length of a compressed body is not that of the bytes that Qt hands over.
    if (!announced.isValid() || reply->hasRawHeader("Content-Encoding"))
        return QString();
    const qint64 received = bytesTaken + reply->bytesAvailable();
    if (received >= announced.toLongLong())
        return QString();
    return QStringLiteral("Incomplete body: %1 of %2 bytes received")
        .arg(received)
        .arg(announced.toLongLong());
}

} // namespace TransferCheck
