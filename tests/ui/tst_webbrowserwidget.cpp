#include "launcher/OfflineFile.h"
#include "platform/PlatformFonts.h"
#include "tests/support/LauncherStart.h"
#include "tests/support/LauncherTestMain.h"
#include "tests/support/LocalHttpServer.h"
#include "ui/CustomWebView.h"
#include "ui/WebBrowserWidget.h"

#include <QApplication>
#include <QDesktopServices>
#include <QScopedPointer>
#include <QSignalSpy>
#include <QWebElement>
#include <QWebFrame>

// Stands in for the desktop's default browser: records every address handed to it.
class UrlRecorder : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened.append(url); }
};

class TestWebBrowserWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void finishedLoadIsStoredAsOfflineCopy();
    void laterLoadReplacesOfflineCopy();
    void failedLoadShowsStoredCopy();
    void errorStatusShowsStoredCopy_data();
    void errorStatusShowsStoredCopy();
    void emptyPageKeepsOfflineCopy_data();
    void emptyPageKeepsOfflineCopy();
    void failedLoadWithoutCopyStoresNothing();
    void linkClickDoesNotNavigate();
    void newWindowOpensOnlyWebLinksInBrowser_data();
    void newWindowOpensOnlyWebLinksInBrowser();
    void newWindowWithoutLinkOpensNothing();

private:
    CustomWebView* view() const;
    QWebFrame* frame() const;
    // Loads the address and waits for the loads that it causes to finish.
    void loadAndWait(const QString& url, int finishedLoads = 1);
    void pressOn(const QString& selector);

    LocalHttpServer server;
    UrlRecorder browser;
    QScopedPointer<WebBrowserWidget> widget;
};

namespace {
const QStringList RecordedSchemes { QStringLiteral("http"), QStringLiteral("https"),
    QStringLiteral("file"), QStringLiteral("zarmot") };

QByteArray page(const QString& marker, const QString& body = QString())
{
    return QStringLiteral("<html><head><title>%1</title></head><body><p id=\"marker\">%1</p>%2"
                          "</body></html>")
        .arg(marker, body)
        .toUtf8();
}

QByteArray pageWithLink(const QString& href)
{
    return page(QStringLiteral("links"),
        QStringLiteral("<a id=\"link\" href=\"%1\" style=\"display:block;width:200px;"
                       "height:40px\">the link</a><div id=\"empty\" style=\"height:40px\"></div>")
            .arg(href));
}

QString copyOf(const QString& url)
{
    return OfflineFile::restoreOfflineFile(testLauncher(), url);
}
} // namespace

void TestWebBrowserWidget::initTestCase()
{
    PlatformFonts::substituteWindowsFamilies();
    QVERIFY(server.start());
    QVERIFY(LauncherStart::initialize(testHome(), server,
        LauncherStart::updateDocument(QStringLiteral("1.0.0.1"), server.url("/news.htm"),
            QStringLiteral("1.0.0.1"), server.url("/howto.htm"))));
    for (const QString& scheme : RecordedSchemes)
        QDesktopServices::setUrlHandler(scheme, &browser, "open");
}

void TestWebBrowserWidget::init()
{
    if (!server.isListening())
        QVERIFY(server.start(server.port()));
    browser.opened.clear();
    widget.reset(new WebBrowserWidget);
    widget->setLauncher(testLauncher());
    widget->resize(640, 480);
    widget->show();
    QVERIFY(QTest::qWaitForWindowExposed(widget.data()));
}

void TestWebBrowserWidget::cleanup()
{
    widget.reset();
    server.clearRoutes();
}

CustomWebView* TestWebBrowserWidget::view() const
{
    return widget->findChild<CustomWebView*>(QStringLiteral("webView"));
}

QWebFrame* TestWebBrowserWidget::frame() const
{
    return view()->page()->mainFrame();
}

void TestWebBrowserWidget::loadAndWait(const QString& url, int finishedLoads)
{
    QSignalSpy finished(view(), SIGNAL(loadFinished(bool)));
    widget->load(url);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), finishedLoads, 20000);
}

void TestWebBrowserWidget::pressOn(const QString& selector)
{
    const QPoint position = frame()->findFirstElement(selector).geometry().center();
    QVERIFY(!position.isNull());
    QTest::mouseClick(view(), Qt::LeftButton, Qt::NoModifier, position);
}

void TestWebBrowserWidget::finishedLoadIsStoredAsOfflineCopy()
{
    server.serve(QStringLiteral("/news.htm"), 200, page(QStringLiteral("first news")),
        "text/html; charset=utf-8");
    const QString url = server.url(QStringLiteral("/news.htm?t=pe1"));
    const LauncherLog log;
    loadAndWait(url);
    QCOMPARE(frame()->findFirstElement(QStringLiteral("#marker")).toPlainText(),
        QStringLiteral("first news"));
    QCOMPARE(copyOf(url), frame()->toHtml());
    QVERIFY(log.newText().contains(
        QStringLiteral("WebBrowserWidget::loadFinished: HTML loaded: [%1]\n").arg(url)));
}

void TestWebBrowserWidget::laterLoadReplacesOfflineCopy()
{
    const QString url = server.url(QStringLiteral("/replaced.htm"));
    server.serve(QStringLiteral("/replaced.htm"), 200, page(QStringLiteral("old")), "text/html");
    loadAndWait(url);
    server.serve(QStringLiteral("/replaced.htm"), 200, page(QStringLiteral("new")), "text/html");
    loadAndWait(url);
    QVERIFY(copyOf(url).contains(QStringLiteral("<p id=\"marker\">new</p>")));
    QVERIFY(!copyOf(url).contains(QStringLiteral(">old<")));
}

void TestWebBrowserWidget::failedLoadShowsStoredCopy()
{
    const QString url = server.url(QStringLiteral("/offline.htm"));
    server.serve(
        QStringLiteral("/offline.htm"), 200, page(QStringLiteral("kept news")), "text/html");
    loadAndWait(url);
    const QString stored = copyOf(url);

    server.stop();
    widget.reset(new WebBrowserWidget);
    widget->setLauncher(testLauncher());
    const LauncherLog sinceLoad;
    // The failed load, then the copy shown in its place.
    loadAndWait(url, 2);
    QCOMPARE(frame()->findFirstElement(QStringLiteral("#marker")).toPlainText(),
        QStringLiteral("kept news"));
    QCOMPARE(copyOf(url), stored);
    const QString log = sinceLoad.newText();
    const int failed = log.indexOf(
        QStringLiteral("WebBrowserWidget::loadFinished: Failed to load HTML: [%1]\n").arg(url));
    const int restored
        = log.indexOf(QStringLiteral("OfflineFile::restoreOfflineFile: Contents is read from "
                                     "offline file: URL[%1]")
                          .arg(url));
    const int shown = log.indexOf(
        QStringLiteral("WebBrowserWidget::loadFinished: HTML loaded: [%1]\n").arg(url));
    QVERIFY2(failed >= 0 && failed < restored && restored < shown, qPrintable(log));
}

void TestWebBrowserWidget::errorStatusShowsStoredCopy_data()
{
    QTest::addColumn<int>("status");
    QTest::newRow("not found") << 404;
    QTest::newRow("server error") << 500;
}

void TestWebBrowserWidget::errorStatusShowsStoredCopy()
{
    QFETCH(int, status);
    const QString url = server.url(QStringLiteral("/status.htm"));
    server.serve(
        QStringLiteral("/status.htm"), 200, page(QStringLiteral("good page")), "text/html");
    loadAndWait(url);
    const QString stored = copyOf(url);
    server.serve(
        QStringLiteral("/status.htm"), status, page(QStringLiteral("error page")), "text/html");
    const LauncherLog log;
    loadAndWait(url, 2);
    QCOMPARE(frame()->findFirstElement(QStringLiteral("#marker")).toPlainText(),
        QStringLiteral("good page"));
    QCOMPARE(copyOf(url), stored);
    QVERIFY(log.newText().contains(
        QStringLiteral("WebBrowserWidget::loadFinished: Failed to load HTML: [%1]\n").arg(url)));
}

void TestWebBrowserWidget::emptyPageKeepsOfflineCopy_data()
{
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("empty reply") << QByteArray();
    QTest::newRow("blank reply") << QByteArray(" \n ");
    QTest::newRow("empty document") << QByteArray("<html><head></head><body></body></html>");
}

void TestWebBrowserWidget::emptyPageKeepsOfflineCopy()
{
    QFETCH(QByteArray, body);
    const QString url = server.url(QStringLiteral("/emptied.htm"));
    server.serve(QStringLiteral("/emptied.htm"), 200, page(QStringLiteral("full")), "text/html");
    loadAndWait(url);
    const QString stored = copyOf(url);
    QVERIFY(stored.contains(QStringLiteral(">full<")));

    server.serve(QStringLiteral("/emptied.htm"), 200, body, "text/html");
    const LauncherLog log;
    loadAndWait(url);
    QCOMPARE(copyOf(url), stored);
    QVERIFY(log.newText().contains(
        QStringLiteral("WebBrowserWidget::loadFinished: Kept the offline copy: empty page: [%1]\n")
            .arg(url)));
}

void TestWebBrowserWidget::failedLoadWithoutCopyStoresNothing()
{
    const QString url = server.url(QStringLiteral("/never-loaded.htm"));
    server.stop();
    loadAndWait(url, 2);
    QCOMPARE(frame()->toPlainText(), QString());
    QCOMPARE(OfflineFile::getOfflineFileInfo(testLauncher(), url).getSerialNo(), 0);
}

void TestWebBrowserWidget::linkClickDoesNotNavigate()
{
    server.serve(
        QStringLiteral("/links.htm"), 200, pageWithLink(QStringLiteral("/other.htm")), "text/html");
    server.serve(QStringLiteral("/other.htm"), 200, page(QStringLiteral("other")), "text/html");
    const QString url = server.url(QStringLiteral("/links.htm"));
    loadAndWait(url);
    const LauncherLog log;
    QSignalSpy started(view(), SIGNAL(loadStarted()));
    pressOn(QStringLiteral("#link"));
    const QString line = QStringLiteral("WebBrowserWidget::linkClicked: %1\n")
                             .arg(server.url(QStringLiteral("/other.htm")));
    QTRY_VERIFY(log.newText().contains(line));
    QTest::qWait(200);
    QCOMPARE(started.count(), 0);
    QCOMPARE(frame()->url(), QUrl(url));
    QCOMPARE(frame()->findFirstElement(QStringLiteral("#marker")).toPlainText(),
        QStringLiteral("links"));
    QCOMPARE(server.requestCount(QStringLiteral("/other.htm")), 0);
    QVERIFY(browser.opened.isEmpty());
}

void TestWebBrowserWidget::newWindowOpensOnlyWebLinksInBrowser_data()
{
    QTest::addColumn<QString>("href");
    QTest::addColumn<bool>("opened");

    QTest::newRow("http") << "http://www.maker.test/news/1.htm" << true;
    QTest::newRow("https") << "https://www.maker.test/news/2.htm" << true;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("custom scheme") << "zarmot://install?version=9" << false;
    QTest::newRow("script") << "javascript:void(0)" << false;
}

void TestWebBrowserWidget::newWindowOpensOnlyWebLinksInBrowser()
{
    QFETCH(QString, href);
    QFETCH(bool, opened);
    server.serve(QStringLiteral("/popup.htm"), 200, pageWithLink(href), "text/html");
    loadAndWait(server.url(QStringLiteral("/popup.htm")));
    const int windows = QApplication::topLevelWidgets().size();
    pressOn(QStringLiteral("#link"));
    const LauncherLog log;
    // The script names another address: what opens is the link under the last press.
    frame()->evaluateJavaScript(
        QStringLiteral("window.open('%1')").arg(server.url(QStringLiteral("/elsewhere.htm"))));
    QCOMPARE(browser.opened, opened ? QList<QUrl> { QUrl(href) } : QList<QUrl>());
    const QString ignored = QStringLiteral(
        "CustomWebView::createWindow: Ignored a link that is not http or https: %1\n")
                                .arg(QUrl(href).toString());
    QCOMPARE(log.newText().contains(ignored), !opened);
    QCOMPARE(QApplication::topLevelWidgets().size(), windows);
    QCOMPARE(server.requestCount(QStringLiteral("/elsewhere.htm")), 0);
}

void TestWebBrowserWidget::newWindowWithoutLinkOpensNothing()
{
    server.serve(QStringLiteral("/popup.htm"), 200, pageWithLink(QStringLiteral("http://x.test/")),
        "text/html");
    loadAndWait(server.url(QStringLiteral("/popup.htm")));
    pressOn(QStringLiteral("#empty"));
    const LauncherLog log;
    frame()->evaluateJavaScript(QStringLiteral("window.open('http://x.test/')"));
    QVERIFY(browser.opened.isEmpty());
    QVERIFY(!log.newText().contains(QStringLiteral("CustomWebView::createWindow")));
}

ZARMOT_LAUNCHER_TEST_MAIN(TestWebBrowserWidget)
#include "tst_webbrowserwidget.moc"
