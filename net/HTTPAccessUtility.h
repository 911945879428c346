#pragma once

#include <QNetworkAccessManager>
#include <QObject>
#include <QString>

// Fetches one document by HTTP GET and returns when its reply has ended, waiting in a local
// event loop so that the user interface stays live meanwhile.
class HTTPAccessUtility : public QObject
{
    Q_OBJECT

public:
    static constexpr int DefaultTransferTimeout = 30000;

    explicit HTTPAccessUtility(QObject* parent = nullptr);

    // true: the body is in getContents(); false: the failure text is in getErrorMessage() and
    // the contents are those of the previous successful fetch.
    bool httpGet(const QString& url);
    // A transfer that stalls for this long fails like any network failure.
    void setTransferTimeout(int milliseconds);

    QString getContents() const { return contents; }
    int getStatusCode() const { return statusCode; }
    QString getErrorMessage() const { return errorMessage; }

private:
    QNetworkAccessManager networkAccessManager;
    QString contents;
    int statusCode = 0;
    QString errorMessage;
    int transferTimeout = DefaultTransferTimeout;
};
