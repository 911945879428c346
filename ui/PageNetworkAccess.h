#pragma once

#include <QNetworkAccessManager>
#include <QString>
#include <QTimer>

class QUrl;
class QWebPage;

// The network access of a web view's page, with bounds on each load of the page: what the load
// fetches (the page, its frames, images and scripts, and what its scripts fetch until the next
// load) is read in small pieces and counted, a body that the server compressed unasked is
// inflated a piece at a time and counted as inflated, and when the count passes the size limit
// or the load has not ended by its deadline, every transfer in flight is aborted and the page is
// given up. A page that never ends would otherwise take memory without limit. Only web addresses
// are fetched, and never synchronously.
class PageNetworkAccess : public QNetworkAccessManager
{
    Q_OBJECT

public:
    // Many times a news page with its pictures, and far below what would strain memory: the
    // engine's document takes tens of times the bytes of markup it reads.
    static constexpr qint64 MaximumPageSize = 4 * 1024 * 1024;
    static constexpr int PageLoadDeadline = 30000;

    // http and https: what a page may fetch, and what the desktop may be handed from one.
    static bool isWebAddress(const QUrl& url);

    // Serves the page's requests from now on; the page owns it.
    explicit PageNetworkAccess(QWebPage* page);

    // Whether the load that ended last, or the one running, was given up.
    bool hasGivenUp() const { return givenUp; }
    // Whether the page's main frame is loading, from its start to its end.
    bool isLoading() const { return loading; }
    // From the next load on.
    void setLoadDeadline(int milliseconds);

signals:
    // Before the transfers are aborted, so that the reason comes before the failed load.
    void signalPageGivenUp(const QString& reason);

protected:
    QNetworkReply* createRequest(
        Operation operation, const QNetworkRequest& request, QIODevice* outgoingData) override;

private slots:
    void startLoad();
    void endLoad();

private:
    void count(QNetworkReply* reply, qint64 bytes);
    void giveUp(const QString& reason);

    qint64 loadBytes = 0;
    bool givenUp = false;
    bool loading = false;
    int loadDeadline = PageLoadDeadline;
    QTimer deadline;
};
