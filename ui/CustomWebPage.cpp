#include "CustomWebPage.h"

#include <QWebFrame>
#include <QWebSettings>

namespace {
// The engine makes these connections itself, past the page's network access and its limits.
// The script runs in each frame before the frame's own scripts; a constant cannot be deleted or
// set again by them, and the engine's own constructors are not found behind it.
const QString WithoutOwnConnections
    = QStringLiteral("['WebSocket', 'Worker', 'SharedWorker'].forEach(function (name) {"
                     " Object.defineProperty(window, name, { value: undefined, writable: false,"
                     " configurable: false, enumerable: false }); });");
} // namespace

CustomWebPage::CustomWebPage(QObject* parent)
    : QWebPage(parent)
{
    QWebSettings* pageSettings = settings();
    pageSettings->setAttribute(QWebSettings::JavascriptCanOpenWindows, true);
    pageSettings->setAttribute(QWebSettings::LocalContentCanAccessFileUrls, false);
    pageSettings->setAttribute(QWebSettings::LocalContentCanAccessRemoteUrls, false);
    setLinkDelegationPolicy(QWebPage::DelegateAllLinks);
    connect(mainFrame(), &QWebFrame::loadStarted, this, [this] { boxRefused = false; });
    guard(mainFrame());
    connect(this, &QWebPage::frameCreated, this, &CustomWebPage::guard);
}

void CustomWebPage::loadPage(const QUrl& url)
{
    showingCopy = false;
    settings()->setAttribute(QWebSettings::JavascriptEnabled, true);
    mainFrame()->load(url);
}

void CustomWebPage::showCopy(const QString& html, const QUrl& savedUnder)
{
    // The copy is the page's markup with its scripts, which could set off the load that failed
    // again, or worse, now that the server's page is not there to answer for them.
    settings()->setAttribute(QWebSettings::JavascriptEnabled, false);
    showingCopy = false;
    mainFrame()->setHtml(html, savedUnder);
    showingCopy = true;
}

bool CustomWebPage::acceptNavigationRequest(
    QWebFrame* frame, const QNetworkRequest& request, NavigationType type)
{
    // In the copy a click still names the address to keep the next load under (links are
    // delegated); nothing else moves: a refresh or a form would start loads that end in the
    // copy again.
    if (showingCopy && type != NavigationTypeLinkClicked)
        return false;
    return QWebPage::acceptNavigationRequest(frame, request, type);
}

QString CustomWebPage::chooseFile(QWebFrame*, const QString&)
{
    return QString();
}

void CustomWebPage::javaScriptAlert(QWebFrame*, const QString&)
{
    refuseBox();
}

bool CustomWebPage::javaScriptConfirm(QWebFrame*, const QString&)
{
    refuseBox();
    return false;
}

bool CustomWebPage::javaScriptPrompt(QWebFrame*, const QString&, const QString&, QString*)
{
    refuseBox();
    return false;
}

void CustomWebPage::guard(QWebFrame* frame)
{
    connect(frame, &QWebFrame::javaScriptWindowObjectCleared, frame,
        [frame] { frame->evaluateJavaScript(WithoutOwnConnections); });
}

// A script can ask for one box after the other without end, each holding the window until it is
// answered, and a prompt hands the page what the user types.
void CustomWebPage::refuseBox()
{
    if (boxRefused)
        return;
    boxRefused = true;
    emit signalBoxRefused();
}
