#include "CustomWebView.h"

#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QMouseEvent>
#include <QWebFrame>

#include "core/LogWriter.h"
#include "launcher/ApplLauncher.h"
#include "ui/CustomWebPage.h"
#include "ui/PageNetworkAccess.h"
#include "ui/PageScriptWatchdog.h"

CustomWebView::CustomWebView(QWidget* parent)
    : QWebView(parent)
{
    PageScriptWatchdog::arm();
    setPage(new CustomWebPage(this));
}

CustomWebPage* CustomWebView::customPage() const
{
    return static_cast<CustomWebPage*>(page());
}

bool CustomWebView::isUserClickOn(const QUrl& link) const
{
    return !clickedLink.isEmpty() && link == clickedLink;
}

// Events that code sends to the view, rather than the window system, are not the user's.
void CustomWebView::mousePressEvent(QMouseEvent* event)
{
    if (event->spontaneous()) {
        notePress(event->pos());
        buttonPressed = true;
    }
    QWebView::mousePressEvent(event);
}

void CustomWebView::contextMenuEvent(QContextMenuEvent* event)
{
    if (event->spontaneous())
        notePress(event->pos());
    QWebView::contextMenuEvent(event);
}

QWebView* CustomWebView::createWindow(QWebPage::WebWindowType)
{
    // One press, one window at most, whatever the page asks for meanwhile; and only at once: a
    // page could otherwise keep the press and open its link whenever it liked, long after.
    if (!windowAllowed)
        return nullptr;
    windowAllowed = false;
    const QUrl link = pressedLink;
    if (link.isEmpty() || sincePress.hasExpired(PressHoldsWindowFor))
        return nullptr;
    // The pages arrive over plain HTTP, so a page may name any address: only web addresses are
    // handed to the desktop, never local files, scripts or other programs' schemes.
    if (!PageNetworkAccess::isWebAddress(link)) {
        ApplLauncher::writeToLog(
            QStringLiteral("CustomWebView::createWindow: Ignored a link that is not http or "
                           "https: %1")
                .arg(LogWriter::shortened(link.toString())));
        return nullptr;
    }
    QDesktopServices::openUrl(link);
    return nullptr;
}

void CustomWebView::mouseReleaseEvent(QMouseEvent* event)
{
    // The engine follows the link of a click while it handles the release.
    if (event->spontaneous() && buttonPressed)
        clickedLink = linkAt(event->pos());
    buttonPressed = false;
    QWebView::mouseReleaseEvent(event);
    clickedLink.clear();
}

void CustomWebView::notePress(const QPoint& position)
{
    // Taken before the page sees the press, which its scripts could answer by moving links.
    pressedLink = linkAt(position);
    windowAllowed = true;
    sincePress.start();
}

QUrl CustomWebView::linkAt(const QPoint& position) const
{
    QWebFrame* frame = page()->mainFrame();
    if (!frame)
        return QUrl();
    return frame->hitTestContent(position).linkUrl();
}
