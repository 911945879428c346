#include "ReplyReader.h"

#include <QIODevice>

ReplyReader::ReplyReader(QIODevice* device)
    : device(device)
{
}

void ReplyReader::run()
{
    if (!device)
        return;
    // The reply has finished, so what is available is the whole body.
    const qint64 total = device->bytesAvailable();
    while (buffer.size() < total) {
        const qint64 before = buffer.size();
        buffer.append(device->read(chunkSize));
        emit signalProgressChanged(buffer.size(), total);
        if (buffer.size() == before)
            break;
    }
    emit signalWorkerComplete(buffer.size(), total);
}
