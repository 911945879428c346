#pragma once

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QTimer>

// Answers the modal message boxes that the code under test opens, from inside their own event
// loop, as a user would: it polls for QApplication::activeModalWidget(), records the box's title
// and text, and clicks the wanted button. Create it before the call that opens the box:
//
//     MessageBoxAnswerer answerer(QMessageBox::No);
//     widget->startFlow();                   // opens a question box, returns after the answer
//     QCOMPARE(answerer.count(), 1);
//     QCOMPARE(answerer.boxes().at(0).title, QStringLiteral("Confirm"));
//
// Every box gets the same answer unless a sequence is given; a box without the wanted button
// gets its escape button (or its first button). Boxes are answered until the object is gone.
class MessageBoxAnswerer : public QObject
{
    Q_OBJECT

public:
    struct Box
    {
        QString title;
        QString text;
        QMessageBox::Icon icon;
        QMessageBox::StandardButton answer;
    };

    explicit MessageBoxAnswerer(QMessageBox::StandardButton answer = QMessageBox::Ok);
    // Answers the boxes in turn with these buttons; boxes after the last get the last.
    explicit MessageBoxAnswerer(const QList<QMessageBox::StandardButton>& answers);

    int count() const { return answered.size(); }
    const QList<Box>& boxes() const { return answered; }
    // The last box answered; an empty Box when there was none.
    Box last() const;

private:
    void poll();

    QList<QMessageBox::StandardButton> answers;
    QList<Box> answered;
    QTimer timer;
};
