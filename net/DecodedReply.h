#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QPointer>

#include "net/BodyDecoder.h"

// A reply as its reader takes it, in place of the network's reply: the same status, headers and
// end, and the body decoded a piece at a time when the server sent it gzip- or deflate-encoded,
// although it was asked for none. The reader then gets the body that the server meant, without
// Content-Encoding or Content-Length, and a body in an encoding that cannot be decoded fails
// the reply. How far the body has come is told through downloadProgress, as the larger of the
// bytes sent and the bytes decoded, after every piece: a reader that counts can abort the reply
// before the next piece is decoded, however far the server's bytes would inflate.
class DecodedReply : public QNetworkReply
{
    Q_OBJECT

public:
    // The network's reply goes with this one.
    DecodedReply(QNetworkReply* reply, QObject* parent);
    ~DecodedReply() override;

    void abort() override;
    void close() override;
    void ignoreSslErrors() override;
    qint64 bytesAvailable() const override;
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;

private:
    void takeMetaData();
    void takeBody();
    void end();
    void decodePending();
    void fail(NetworkError code, const QString& text);

    // Not a child: a manager deletes every reply below it when it goes, children of replies too.
    QPointer<QNetworkReply> reply;
    BodyDecoder decoder;
    bool metaDataTaken = false;
    // Decoded and not yet read.
    QByteArray body;
    qint64 decodedSize = 0;
};
