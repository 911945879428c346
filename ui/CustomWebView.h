#pragma once

#include <QElapsedTimer>
#include <QPoint>
#include <QUrl>
#include <QWebView>

class CustomWebPage;

// A web view that never opens a window of its own: where the page asks for one at once after the
// user pressed on the view, the link under that press goes to the desktop's default browser
// instead. Only what the window system delivers counts as the user's: a page's script can click
// its links and ask for windows, but it cannot press a mouse button.
class CustomWebView : public QWebView
{
    Q_OBJECT

public:
    // How long a press answers for the window that the page asks for after it.
    static constexpr int PressHoldsWindowFor = 1000;

    explicit CustomWebView(QWidget* parent = nullptr);

    CustomWebPage* customPage() const;
    // Whether the link is the one under the user's click that the view is handling now.
    bool isUserClickOn(const QUrl& link) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    QWebView* createWindow(QWebPage::WebWindowType type) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void notePress(const QPoint& position);
    QUrl linkAt(const QPoint& position) const;

    // The link under the user's last press, until a window request takes it.
    QUrl pressedLink;
    bool windowAllowed = false;
    QElapsedTimer sincePress;
    // From the user's press to its release, and the link under that release while it is handled.
    bool buttonPressed = false;
    QUrl clickedLink;
};
