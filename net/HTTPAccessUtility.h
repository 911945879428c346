#pragma once

#include <QNetworkAccessManager>
#include <QObject>
#include <QString>

class BodyDecoder;
class QNetworkReply;

// Fetches one document by HTTP GET and returns when its reply has ended, waiting in a local
// event loop so that the user interface stays live meanwhile.
class HTTPAccessUtility : public QObject
{
    Q_OBJECT

public:
    static constexpr int DefaultTransferTimeout = 30000;
    static constexpr int DefaultTransferDeadline = 30000;
    // The largest body taken, after any decoding: many times the update document, and far below
    // what would strain memory.
    static constexpr qint64 MaximumBodySize = 16 * 1024 * 1024;

    explicit HTTPAccessUtility(QObject* parent = nullptr);

    // true: the body is in getContents(); false: the failure text is in getErrorMessage() and
    // the contents are those of the previous successful fetch.
    bool httpGet(const QString& url);
    // A transfer that stalls for this long fails like any network failure.
    void setTransferTimeout(int milliseconds);
    // A transfer that has not ended this long after the request fails, however steadily the
    // server keeps sending.
    void setTransferDeadline(int milliseconds);

    QString getContents() const { return contents; }
    int getStatusCode() const { return statusCode; }
    QString getErrorMessage() const { return errorMessage; }

private:
    // Why the finished reply gives no document, or the empty text.
    static QString failureOf(QNetworkReply* reply, BodyDecoder& body);

    QNetworkAccessManager networkAccessManager;
    QString contents;
    int statusCode = 0;
    QString errorMessage;
    int transferTimeout = DefaultTransferTimeout;
    int transferDeadline = DefaultTransferDeadline;
};
