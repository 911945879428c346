#pragma once

#include <QImage>
#include <QList>
#include <QPoint>
#include <QProcess>
#include <QString>
#include <QStringList>

class QProcessEnvironment;

// A private X display for tests that run the program as a child process and must see its real
// windows and boxes: an Xvfb server on a display that it picks itself (-displayfd, so parallel
// test runs never collide), and what a user does there, through xdotool.
//
//     XvfbSession xvfb;
//     QVERIFY(xvfb.start());
//     QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
//     xvfb.addTo(environment);
//     child.setProcessEnvironment(environment);
//     child.start(program, arguments);
//     const quint32 box = xvfb.waitForWindow(QStringLiteral("Error"), &child);
//     QVERIFY(box);
//     QVERIFY(xvfb.pressKey(box, QStringLiteral("Return")));
//
// The display has no window manager, which shapes two things:
// - A key is pressed and released through XTEST, the server's own input path, after the window
//   has been given the input focus (xdotool windowfocus --sync): no window manager hands it over,
//   and a key sent to a window without the focus would take another path for its release
//   (xdotool then uses XSendEvent), which can leave the key held and repeating into the next box.
// - Closing sends WM_DELETE_WINDOW, the message a window manager sends for its close button
//   (over xcb, since this xdotool cannot send it): xdotool's windowclose destroys the X window
//   behind Qt's back, and the program then runs on without one.
//
// Every wait runs the caller's event loop (QTest::qWaitFor), so a LocalHttpServer of the test
// keeps answering the child meanwhile. Windows are found by their exact title (xdotool's own
// name search ignores case); only mapped windows with a title count, which leaves out the root
// window and Qt's hidden helper windows.
class XvfbSession
{
public:
    struct Window
    {
        quint32 id = 0;
        QString title;
    };

    // Long enough for a sanitizer build that starts slowly; a guard, not a speed limit.
    static constexpr int TimeoutMs = 60000;

    XvfbSession();
    ~XvfbSession();

    // Starts the server and waits until it has told its display number. A dotsPerInch above 0
    // gives the screen that density, as a user's desktop reports it to the toolkit.
    bool start(int dotsPerInch = 0);
    // DISPLAY of this server and QT_QPA_PLATFORM=xcb, for a child that shows real windows here,
    // without GL.
    void addTo(QProcessEnvironment& environment) const;

    // The mapped windows that have a title, in the server's stacking order.
    QList<Window> visibleWindows() const;
    QStringList visibleWindowTitles() const;
    // The first mapped window titled exactly title; 0 when there is none.
    quint32 findWindow(const QString& title) const;
    // Waits until a window titled title is mapped and returns it; 0 when none came within
    // timeoutMs, or when owner (the process expected to show it) ended first.
    quint32 waitForWindow(
        const QString& title, const QProcess* owner = nullptr, int timeoutMs = TimeoutMs) const;

    // Clicks the left button at that point of the window (in its own coordinates).
    bool click(quint32 window, const QPoint& at) const;
    // Presses a key (an xdotool key name such as "Return", "Escape", "alt+n") in the window.
    bool pressKey(quint32 window, const QString& key) const;
    // Waits for a window titled title, then presses the key in it, as a user answers a box.
    bool pressKeyInWindow(
        const QString& title, const QString& key, const QProcess* owner = nullptr) const;
    // Asks the window to close, as its close button would.
    bool closeWindow(quint32 window) const;
    // The window as the server shows it (ImageMagick's import); a null image when it failed.
    QImage grab(quint32 window) const;

private:
    bool runXdotool(const QStringList& arguments, QByteArray* output = nullptr) const;
    bool runTool(
        const QString& program, const QStringList& arguments, QByteArray* output = nullptr) const;

    QProcess server;
    QString displayName;
};
