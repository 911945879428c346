/*
 * Answers menus and dialogs while the code under test is blocked in their event loops. A timer
 * calls poll() every 10 ms, which offers the open popup or modal widget to the first queued step;
 * a step that returns false is tried again at the next tick, and one that returns true is dropped.
 */
#include "ModalDriver.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>

namespace {
// The click waits for the event loop, so the step returns and leaves the queue first; a direct
// click could open a nested loop inside poll(). With the widget as context, the click is dropped
// if the widget is destroyed before.
void postClick(QWidget* widget, const QPoint& at)
{
    QTimer::singleShot(
        0, widget, [widget, at] { QTest::mouseClick(widget, Qt::LeftButton, {}, at); });
}
} // namespace

ModalDriver::ModalDriver()
{
    connect(&timer, &QTimer::timeout, this, &ModalDriver::poll);
    timer.start(10);
}

ModalDriver& ModalDriver::then(const Step& step)
{
    steps.append(step);
    return *this;
}

ModalDriver::Step ModalDriver::chooseMenuAction(const QString& text)
{
    return [text](QWidget* top) {
        auto* menu = qobject_cast<QMenu*>(top);
        if (!menu)
            return false;
        for (QAction* action : menu->actions()) {
            if (action->text() == text)
                postClick(menu, menu->actionGeometry(action).center());
        }
        // The step counts as done once a menu was open, even when no action has this text.
        return true;
    };
}

ModalDriver::Step ModalDriver::closeMenu(QStringList* texts)
{
    return [texts](QWidget* top) {
        auto* menu = qobject_cast<QMenu*>(top);
        if (!menu)
            return false;
        for (QAction* action : menu->actions())
            texts->append(action->text());
        QTimer::singleShot(0, menu, [menu] { QTest::keyClick(menu, Qt::Key_Escape); });
        return true;
    };
}

ModalDriver::Step ModalDriver::clickButton(const char* className, const QString& buttonName)
{
    return when(className, [buttonName](QWidget* dialog) {
        auto* button = dialog->findChild<QAbstractButton*>(buttonName);
        if (button)
            postClick(button, button->rect().center());
    });
}

ModalDriver::Step ModalDriver::when(
    const char* className, const std::function<void(QWidget* dialog)>& act)
{
    // The step runs later, so it keeps its own copy of the name instead of the caller's pointer.
    const QByteArray name(className);
    return [name, act](QWidget* top) {
        if (!top || !top->isVisible() || !top->inherits(name.constData()))
            return false;
        act(top);
        return true;
    };
}

ModalDriver::Step ModalDriver::after(const std::function<bool()>& ready, const Step& step)
{
    return [ready, step](QWidget* top) { return ready() && step(top); };
}

void ModalDriver::poll()
{
    if (steps.isEmpty())
        return;
    // A popup goes first because a menu can be open on top of a modal dialog. With neither open,
    // the step gets a null pointer and must cope with it.
    QWidget* top = QApplication::activePopupWidget();
    if (!top)
        top = QApplication::activeModalWidget();
    if (steps.first()(top))
        steps.removeFirst();
}
