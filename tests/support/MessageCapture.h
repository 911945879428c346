#pragma once

#include <QStringList>
#include <QtGlobal>

// Keeps the texts of the messages that qDebug, qWarning and the like send while it lives, in
// place of the handler before it, which it puts back when it goes. One at a time.
//
//     const MessageCapture capture;
//     window.setStyleSheet(sheet);
//     QCOMPARE(capture.messages().filter(QStringLiteral("Could not parse")), QStringList());
class MessageCapture
{
public:
    MessageCapture();
    ~MessageCapture();

    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

    QStringList messages() const { return captured; }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message);

    QStringList captured;
    QtMessageHandler previous;
};
