#include "CustomWebView.h"

#include "launcher/ApplLauncher.h"

#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QMouseEvent>
#include <QWebFrame>

namespace {
// The pages arrive over plain HTTP, so a page may name any address: only web addresses are
// handed to the desktop, never local files, scripts or other programs' schemes.
bool isWebAddress(const QUrl& url)
{
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

void writeLog(const QString& message)
{
    if (auto* launcher = qobject_cast<ApplLauncher*>(QCoreApplication::instance()))
        launcher->writeLog(message);
}
} // namespace

CustomWebView::CustomWebView(QWidget* parent)
    : QWebView(parent)
{
}

void CustomWebView::mousePressEvent(QMouseEvent* event)
{
    lastPressPosition = event->pos();
    QWebView::mousePressEvent(event);
}

void CustomWebView::contextMenuEvent(QContextMenuEvent* event)
{
    lastPressPosition = event->pos();
    QWebView::contextMenuEvent(event);
}

QWebView* CustomWebView::createWindow(QWebPage::WebWindowType)
{
    QWebFrame* frame = page()->mainFrame();
    if (!frame)
        return nullptr;
    const QUrl link = frame->hitTestContent(lastPressPosition).linkUrl();
    if (link.isEmpty())
        return nullptr;
    if (!isWebAddress(link)) {
        writeLog(QStringLiteral("CustomWebView::createWindow: Ignored a link that is not http or "
                                "https: %1")
                     .arg(link.toString()));
        return nullptr;
    }
    QDesktopServices::openUrl(link);
    return nullptr;
}
