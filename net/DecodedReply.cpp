/*
 * Signals of the wrapped reply drive the work: headers pass through takeMetaData, and bytes
 * through takeBody into the decoder and on to body, from which readData serves the reader. A reply
 * ends once, in end or in fail. Each step that can fail, or that emits a signal whose receiver may
 * abort, is followed by a look at isFinished() before more is done.
 */
#include "DecodedReply.h"

#include <algorithm>

namespace {
// The most decoded bytes between two reports of progress.
constexpr int DecodeStep = 64 * 1024;
} // namespace

DecodedReply::DecodedReply(QNetworkReply* reply, QObject* parent)
    : QNetworkReply(parent)
    , reply(reply)
{
    setRequest(reply->request());
    setUrl(reply->url());
    setOperation(reply->operation());
    open(QIODevice::ReadOnly);
    connect(reply, &QNetworkReply::metaDataChanged, this, &DecodedReply::takeMetaData);
    connect(reply, &QNetworkReply::readyRead, this, &DecodedReply::takeBody);
    connect(reply, &QNetworkReply::finished, this, &DecodedReply::end);
    connect(reply, &QNetworkReply::uploadProgress, this, &QNetworkReply::uploadProgress);
    connect(reply, &QNetworkReply::sslErrors, this, &QNetworkReply::sslErrors);
}

DecodedReply::~DecodedReply()
{
    // The pointer is null if the network's reply was deleted first.
    if (reply)
        reply->deleteLater();
}

void DecodedReply::abort()
{
    if (!isFinished())
        fail(OperationCanceledError, QStringLiteral("Operation canceled"));
}

void DecodedReply::close()
{
    reply->close();
    QNetworkReply::close();
}

void DecodedReply::ignoreSslErrors()
{
    reply->ignoreSslErrors();
}

// QIODevice may have read ahead into its own buffer; those bytes have left body, and the base
// class counts them.
qint64 DecodedReply::bytesAvailable() const
{
    return body.size() + QNetworkReply::bytesAvailable();
}

qint64 DecodedReply::readData(char* data, qint64 maxSize)
{
    // 0 means nothing yet, -1 the end. Bytes still in body when the reply finishes are served
    // first.
    if (body.isEmpty())
        return isFinished() ? -1 : 0;
    const int size = static_cast<int>(std::min<qint64>(maxSize, body.size()));
    std::copy_n(body.constData(), size, data);
    body.remove(0, size);
    return size;
}

void DecodedReply::takeMetaData()
{
    if (metaDataTaken || isFinished())
        return;
    metaDataTaken = true;
    setUrl(reply->url());
    for (int code = 0; code < QNetworkRequest::User; ++code) {
        const auto attribute = static_cast<QNetworkRequest::Attribute>(code);
        const QVariant value = reply->attribute(attribute);
        if (value.isValid())
            setAttribute(attribute, value);
    }
    // Must come before the headers are copied: isEncoded() tells which of them to leave out.
    if (!decoder.setEncodingOf(reply)) {
        fail(ProtocolFailure, decoder.getErrorMessage());
        return;
    }
    for (const RawHeaderPair& header : reply->rawHeaderPairs()) {
        const QByteArray name = header.first.toLower();
        // They tell of the body as it was sent, not as it is read here.
        if (decoder.isEncoded() && (name == "content-encoding" || name == "content-length"))
            continue;
        setRawHeader(header.first, header.second);
    }
    emit metaDataChanged();
}

void DecodedReply::takeBody()
{
    if (isFinished())
        return;
    const QByteArray bytes = reply->readAll();
    if (bytes.isEmpty())
        return;
    // Decoding needs the encoding, so the headers are taken first even if metaDataChanged has not
    // come.
    takeMetaData();
    if (isFinished())
        return;
    if (!decoder.feed(bytes)) {
        fail(ProtocolFailure, decoder.getErrorMessage());
        return;
    }
    decodePending();
}

void DecodedReply::decodePending()
{
    QByteArray piece;
    while (!isFinished() && decoder.hasPendingInput()) {
        // 200 KB decoded from one delivery come as three pieces of 64 KB and one of 8 KB.
        if (!decoder.decode(piece, DecodeStep)) {
            fail(ProtocolFailure, decoder.getErrorMessage());
            return;
        }
        body += piece;
        decodedSize += piece.size();
        // The decoder has no limit here, so stopping is up to the reader: 1,000 bytes that inflate
        // to a full first piece report 65,536, not 1,000.
        emit downloadProgress(std::max(decoder.getReceivedSize(), decodedSize), -1);
        // The reader may have aborted the reply on that news.
        if (!isFinished())
            emit readyRead();
    }
}

void DecodedReply::end()
{
    // Bytes that came before a network error are decoded first and stay readable.
    takeBody();
    if (isFinished())
        return;
    // Checked before the decoder's own end, so that a broken transfer reports its network error
    // and not an incomplete stream.
    if (reply->error() != NoError) {
        fail(reply->error(), reply->errorString());
        return;
    }
    takeMetaData();
    if (isFinished())
        return;
    // A reply without a body (an error page of none, a redirection) need not hold an empty stream.
    if (decoder.getReceivedSize() > 0 && !decoder.finish()) {
        fail(ProtocolFailure, decoder.getErrorMessage());
        return;
    }
    setFinished(true);
    emit finished();
}

void DecodedReply::fail(NetworkError code, const QString& text)
{
    // The network's reply has no more to say: its own end would come on top of this one.
    disconnect(reply, nullptr, this, nullptr);
    reply->abort();
    setError(code, text);
    // Set before the signals, so that a receiver calling abort() does not end the reply a second
    // time.
    setFinished(true);
    emit errorOccurred(code);
    emit finished();
}
