#pragma once

#include <QByteArray>
#include <QMutex>
#include <QQueue>
#include <QThread>
#include <QWaitCondition>

class BinaryFileWriter;

// Writes the body of a reply to its file on its own thread while the transfer runs: the GUI
// thread only hands over the pieces that arrive, so a slow disk never holds up the progress bar
// or Cancel. It reports after every piece written and once at the end,
// when the input is closed and written or a write has failed. Its signals reach receivers in
// other threads as queued calls.
class ReplyReader : public QThread
{
    Q_OBJECT

public:
    // The writer's file is open; only this thread touches it until the thread has finished.
    // The total is the length the server announced, or -1.
    ReplyReader(BinaryFileWriter* writer, qint64 totalBytes);
    ~ReplyReader() override;

    // GUI thread: one more piece of the body; and the end of the body.
    void append(const QByteArray& piece);
    void closeInput();
    // Bytes handed over and not yet written, so that the sender can hold back.
    qint64 pendingBytes() const;
    // Ends the thread soon, leaving what is not yet written.
    void stop();

    // Read only after the thread has finished.
    bool hasFailed() const { return failed; }

signals:
    void signalProgressChanged(qlonglong bytesRead, qlonglong totalBytes);
    void signalWorkerComplete(qlonglong bytesRead, qlonglong totalBytes);

protected:
    void run() override;

private:
    // Waits for the next piece; false once the input is closed and written, or on a stop.
    bool takePiece(QByteArray& piece);

    BinaryFileWriter* writer;
    qint64 total;
    qint64 written = 0;
    bool failed = false;

    mutable QMutex mutex;
    QWaitCondition wake;
    QQueue<QByteArray> pieces;
    qint64 pending = 0;
    bool inputClosed = false;
    bool stopped = false;
};
