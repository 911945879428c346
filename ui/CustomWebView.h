#pragma once

#include <QPoint>
#include <QWebView>

// A web view that never opens a window of its own: where the page asks for one, the link under
// the last mouse press goes to the desktop's default browser instead.
class CustomWebView : public QWebView
{
    Q_OBJECT

public:
    explicit CustomWebView(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    QWebView* createWindow(QWebPage::WebWindowType type) override;

private:
    QPoint lastPressPosition;
};
