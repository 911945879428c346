#include "HTTPAccessUtility.h"

#include <QEventLoop>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <memory>

#include "net/BodyDecoder.h"
#include "net/TransferCheck.h"

namespace {
// What Qt holds of the body before it is read off; the transfer waits for the reader beyond it.
constexpr qint64 ReadBufferSize = 64 * 1024;
} // namespace

HTTPAccessUtility::HTTPAccessUtility(QObject* parent)
    : QObject(parent)
    , networkAccessManager(this)
{
}

bool HTTPAccessUtility::httpGet(const QString& url)
{
    QNetworkRequest request(QUrl(url, QUrl::TolerantMode));
    request.setTransferTimeout(transferTimeout);
    // Inflated here within the limit.
    BodyDecoder::acceptEncodings(request);
    const std::unique_ptr<QNetworkReply> reply(networkAccessManager.get(request));
    reply->setReadBufferSize(ReadBufferSize);

    BodyDecoder body(MaximumBodySize);
    bool encodingKnown = false;
    QString refusal;
    const auto refuse = [&](const QString& text) {
        if (refusal.isEmpty())
            refusal = text;
        reply->abort();
    };
    const auto readBody = [&] {
        if (!reply->isOpen())
            return;
        if (!encodingKnown) {
            encodingKnown = true;
            if (!body.setEncodingOf(reply.get()))
                return refuse(body.getErrorMessage());
        }
        if (!body.append(reply->readAll()))
            refuse(body.getErrorMessage());
    };
    connect(reply.get(), &QIODevice::readyRead, this, readBody);
    // The transfer time-out restarts with every byte, so a server that drips keeps it waiting.
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    connect(&deadline, &QTimer::timeout, this, [&] {
        refuse(QStringLiteral("Transfer not finished within %1 s")
                   .arg(QString::number(transferDeadline / 1000.0)));
    });
    deadline.start(transferDeadline);

    // Another fetch may start and end inside this wait, so only this reply's own end counts;
    // the loop may also end early when the application quits.
    QEventLoop loop;
    connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    if (!reply->isFinished())
        reply->abort();
    deadline.stop();
    if (refusal.isEmpty())
        readBody();

    statusCode = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString failure = refusal.isEmpty() ? failureOf(reply.get(), body) : refusal;
    if (!failure.isEmpty()) {
        errorMessage = QStringLiteral("HTTP access failed: %1").arg(failure);
        return false;
    }
    contents = QString::fromUtf8(body.getBody());
    return true;
}

QString HTTPAccessUtility::failureOf(QNetworkReply* reply, BodyDecoder& body)
{
    // A redirection's note or a body cut short would be taken, and stored, as the document.
    const QString failure = TransferCheck::failure(reply, body.getReceivedSize());
    if (!failure.isEmpty() || body.finish())
        return failure;
    return body.getErrorMessage();
}

void HTTPAccessUtility::setTransferTimeout(int milliseconds)
{
    transferTimeout = milliseconds;
}

void HTTPAccessUtility::setTransferDeadline(int milliseconds)
{
    transferDeadline = milliseconds;
}
