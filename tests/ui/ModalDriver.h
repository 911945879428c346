#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class QWidget;

// Plays the user's part in the popup menus and modal dialogs of a flow, from a timer that runs
// inside their own event loops: one step per menu or dialog, in order. Message boxes are left to
// MessageBoxAnswerer; a step sees the widget on top (a popup menu before a modal dialog) and
// returns true once it is done with it. Actions that open further loops (a click that asks a
// question) are posted, so that the timer returns to the loop first.
//
//     ModalDriver driver;
//     driver.then(ModalDriver::chooseMenuAction(QStringLiteral("Uninstall")));
//     QTest::mouseClick(row, Qt::RightButton, {}, QPoint(30, 20));
//     QCOMPARE(driver.pendingSteps(), 0);
class ModalDriver : public QObject
{
    Q_OBJECT

public:
    using Step = std::function<bool(QWidget* top)>;

    ModalDriver();

    ModalDriver& then(const Step& step);
    int pendingSteps() const { return steps.size(); }

    // Chooses the action of that text in a popup menu by a click, as a user does.
    static Step chooseMenuAction(const QString& text);
    // Notes the texts of a popup menu's actions and closes it with Escape.
    static Step closeMenu(QStringList* texts);
    // Clicks the named button of the modal dialog of that class.
    static Step clickButton(const char* className, const QString& buttonName);
    // Calls act on the modal dialog of that class once it is on top.
    static Step when(const char* className, const std::function<void(QWidget* dialog)>& act);
    // Takes the step only once ready() holds, such as a request the server has seen: a user is
    // never faster than what the window waits for.
    static Step after(const std::function<bool()>& ready, const Step& step);

private:
    void poll();

    QList<Step> steps;
    QTimer timer;
};
