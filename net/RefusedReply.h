#pragma once

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QString>

// A reply that fetches nothing: it has failed when it is made. A synchronous request takes it as
// it is; any other caller also gets the error and the end from the event loop, as from a reply
// that failed on the network.
class RefusedReply : public QNetworkReply
{
    Q_OBJECT

public:
    RefusedReply(QNetworkAccessManager::Operation operation, const QNetworkRequest& request,
        const QString& reason, QObject* parent);

    void abort() override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;

private:
    void announceEnd();
};
