#include "RefusedReply.h"

#include <QTimer>

RefusedReply::RefusedReply(QNetworkAccessManager::Operation operation,
    const QNetworkRequest& request, const QString& reason, QObject* parent)
    : QNetworkReply(parent)
{
    setRequest(request);
    setUrl(request.url());
    setOperation(operation);
    setError(ContentAccessDenied, reason);
    open(QIODevice::ReadOnly);
    setFinished(true);
    // A synchronous caller is done with the reply before the event loop runs again.
    if (!request.attribute(QNetworkRequest::SynchronousRequestAttribute).toBool())
        QTimer::singleShot(0, this, &RefusedReply::announceEnd);
}

void RefusedReply::abort() { }

qint64 RefusedReply::readData(char*, qint64)
{
    return -1;
}

void RefusedReply::announceEnd()
{
    emit errorOccurred(error());
    emit finished();
}
