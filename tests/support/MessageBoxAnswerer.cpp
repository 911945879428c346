/*
 * Answers modal message boxes from a timer, which keeps firing inside the event loop that a box
 * runs while the calling code waits. Each box is recorded and then closed through one of its
 * buttons.
 */
#include "MessageBoxAnswerer.h"

#include <QAbstractButton>
#include <QApplication>

MessageBoxAnswerer::MessageBoxAnswerer(QMessageBox::StandardButton answer)
    : MessageBoxAnswerer(QList<QMessageBox::StandardButton> { answer })
{
}

MessageBoxAnswerer::MessageBoxAnswerer(const QList<QMessageBox::StandardButton>& answers)
    : answers(answers)
{
    connect(&timer, &QTimer::timeout, this, &MessageBoxAnswerer::poll);
    timer.start(20);
}

MessageBoxAnswerer::Box MessageBoxAnswerer::last() const
{
    return answered.isEmpty()
        ? Box { QString(), QString(), QMessageBox::NoIcon, QMessageBox::NoButton }
        : answered.last();
}

void MessageBoxAnswerer::poll()
{
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible() || box->property("answeredByTest").toBool())
        return;
    box->setProperty("answeredByTest", true);
    // Answers follow the order of the boxes and the last one repeats: with Yes and No, the third
    // box gets No.
    const QMessageBox::StandardButton wanted = answers.isEmpty()
        ? QMessageBox::Ok
        : answers.at(qMin(answered.size(), answers.size() - 1));
    QAbstractButton* button = box->button(wanted);
    if (!button)
        button = box->escapeButton();
    if (!button && !box->buttons().isEmpty())
        button = box->buttons().first();
    // Recorded before the click, which can let the waiting code continue and ask for last().
    answered.append(
        Box { box->windowTitle(), box->text(), box->icon(), box->standardButton(button) });
    if (button)
        button->click();
}
