#pragma once

#include <QByteArray>
#include <QThread>

class QIODevice;

// Copies the body of a finished reply into memory on its own thread, in chunks, reporting the
// progress after each chunk. Its signals reach receivers in other threads as queued calls.
class ReplyReader : public QThread
{
    Q_OBJECT

public:
    explicit ReplyReader(QIODevice* device);

    // Read only after the thread has finished.
    const QByteArray& getBuffer() const { return buffer; }

signals:
    void signalProgressChanged(qlonglong bytesRead, qlonglong totalBytes);
    void signalWorkerComplete(qlonglong bytesRead, qlonglong totalBytes);

protected:
    void run() override;

private:
    QByteArray buffer;
    qint64 chunkSize = 102400;
    QIODevice* device = nullptr;
};
