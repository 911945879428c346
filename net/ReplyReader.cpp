#include "ReplyReader.h"

#include <QMutexLocker>

#include "net/BinaryFileWriter.h"

ReplyReader::ReplyReader(BinaryFileWriter* writer, qint64 totalBytes)
    : writer(writer)
    , total(totalBytes)
{
}

ReplyReader::~ReplyReader()
{
    // A QThread must not be destroyed while running, so it is told to stop and then awaited.
    stop();
    wait();
}

void ReplyReader::append(const QByteArray& piece)
{
    QMutexLocker lock(&mutex);
    pieces.enqueue(piece);
    pending += piece.size();
    wake.wakeOne();
}

void ReplyReader::closeInput()
{
    QMutexLocker lock(&mutex);
    inputClosed = true;
    wake.wakeOne();
}

qint64 ReplyReader::pendingBytes() const
{
    QMutexLocker lock(&mutex);
    return pending;
}

void ReplyReader::stop()
{
    QMutexLocker lock(&mutex);
    stopped = true;
    wake.wakeOne();
}

void ReplyReader::run()
{
    QByteArray piece;
    while (takePiece(piece)) {
        if (!writer->writeData(piece.constData(), piece.size())) {
            failed = true;
            break;
        }
        written += piece.size();
        {
            QMutexLocker lock(&mutex);
            // Subtracted only after the write, so pendingBytes still counts the piece being
            // written.
            pending -= piece.size();
        }
        emit signalProgressChanged(written, total);
    }
    if (!failed && !writer->closeFile())
        failed = true;
    // Without an announced length the whole is what came.
    emit signalWorkerComplete(written, failed || total >= 0 ? total : written);
}

bool ReplyReader::takePiece(QByteArray& piece)
{
    QMutexLocker lock(&mutex);
    // The loop tests the state again because a wait can end without cause.
    while (!stopped && pieces.isEmpty() && !inputClosed)
        wake.wait(&mutex);
    // After closeInput the queued pieces are still handed out; after stop they are not.
    if (stopped || pieces.isEmpty())
        return false;
    piece = pieces.dequeue();
    return true;
}
