/*
 * Routes Qt's messages to the single live capture through a file-wide pointer, since Qt's handler
 * is a plain function without an object.
 */
#include "MessageCapture.h"

namespace {
MessageCapture* active = nullptr;
} // namespace

MessageCapture::MessageCapture()
{
    active = this;
    previous = qInstallMessageHandler(handle);
}

MessageCapture::~MessageCapture()
{
    qInstallMessageHandler(previous);
    active = nullptr;
}

void MessageCapture::handle(QtMsgType, const QMessageLogContext&, const QString& message)
{
    active->captured.append(message);
}
