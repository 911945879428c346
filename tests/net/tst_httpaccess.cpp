#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "net/HTTPAccessUtility.h"
#include "net/NetworkAccessHelper.h"
#include "tests/support/CompressedBody.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/ProcessMemory.h"
#include "tests/support/SavedEnvironment.h"

class TestHttpAccess : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fetchesReply_data();
    void fetchesReply();
    void truncatedBodyFails();
    void bodyEndedByCloseSucceeds();
    void largeFileArrivesWhole();
    void requestsAddressAsGiven();
    void fetchGoesThroughApplicationProxy();
    void refusedConnectionKeepsContents();
    void overlappingFetchesGetTheirOwnReplies_data();
    void overlappingFetchesGetTheirOwnReplies();
    void stalledTransferTimesOut_data();
    void stalledTransferTimesOut();
    void dripEndsAtDeadline();
    void decodesCompressedBody_data();
    void decodesCompressedBody();
    void refusesUndecodableBody_data();
    void refusesUndecodableBody();
    void refusesBodyOverLimit_data();
    void refusesBodyOverLimit();
    void takesBodyAtLimit();
    void interruptedWaitFails_data();
    void interruptedWaitFails();

    void networkAvailability_data();
    void networkAvailability();

private:
    void fetchPrevious(HTTPAccessUtility& http);
    static int replyCount(const HTTPAccessUtility& http);

    // Replaced for each test, so served paths and request counts start afresh.
    QScopedPointer<LocalHttpServer> server;
    // Keeps the variable that networkAvailability overwrites and puts it back in cleanup.
    QScopedPointer<SavedEnvironment> savedSiteHost;
};

using CompressedBody::Framing;
Q_DECLARE_METATYPE(CompressedBody::Framing)

namespace {
const QString PreviousBody = QStringLiteral("previous body");
const QString Canceled = QStringLiteral("HTTP access failed: Operation canceled");
// 16777216 is 16 * 1024 * 1024. The number is spelled out, so it has to change together with
// MaximumBodySize.
const QString OverLimit
    = QStringLiteral("HTTP access failed: Body larger than the limit of 16777216 bytes");
// What a refused body may cost beyond the memory in use before the fetch.
constexpr qint64 MemoryBoundKiB = 100 * 1024;
constexpr int Mebibyte = 1024 * 1024;
} // namespace

void TestHttpAccess::init()
{
    server.reset(new LocalHttpServer);
    QVERIFY(server->start());
    // Served in every test, since fetchPrevious depends on it.
    server->serve(QStringLiteral("/previous"), 200, PreviousBody.toUtf8());
    savedSiteHost.reset(new SavedEnvironment({ "ZARMOT_SITE_HOST" }));
}

// Qt Test calls this even when a check has failed and left the test early, so the server and the
// variable never carry over into the next test.
void TestHttpAccess::cleanup()
{
    server.reset();
    savedSiteHost.reset();
}

// Gives the fetcher contents that a failed fetch must leave alone.
void TestHttpAccess::fetchPrevious(HTTPAccessUtility& http)
{
    QVERIFY(http.httpGet(server->url(QStringLiteral("/previous"))));
    QCOMPARE(http.getContents(), PreviousBody);
}

int TestHttpAccess::replyCount(const HTTPAccessUtility& http)
{
    // Replies are looked up as children of the fetcher. Zero right after httpGet means the reply
    // is really gone: one merely scheduled with deleteLater would still be counted.
    return http.findChildren<QNetworkReply*>().size();
}

void TestHttpAccess::fetchesReply_data()
{
    QTest::addColumn<int>("statusCode");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("succeeds");
    // What getContents must return afterwards: the new body on success, the previous one on
    // failure.
    QTest::addColumn<QString>("contents");
    QTest::addColumn<QString>("serverReplied");
    QTest::newRow("200 with body") << 200 << QByteArray("{\"1.0.0\":{}}") << true
                                   << QStringLiteral("{\"1.0.0\":{}}") << QString();
    // An empty body is a success and has to replace the previous contents.
    QTest::newRow("200 empty") << 200 << QByteArray() << true << QString() << QString();
    QTest::newRow("utf-8") << 200 << QStringLiteral("エディタ 1.2 – größer").toUtf8() << true
                           << QStringLiteral("エディタ 1.2 – größer") << QString();
    QTest::newRow("404") << 404 << QByteArray("Not Found") << false << PreviousBody
                         << QStringLiteral("Not Found");
    // Body and reason phrase differ here, which shows that the error text takes the phrase from
    // the status line.
    QTest::newRow("500") << 500 << QByteArray("broken") << false << PreviousBody
                         << QStringLiteral("Internal Server Error");
    // Not followed, and not the document either.
    QTest::newRow("302") << 302 << QByteArray("moved") << false << PreviousBody
                         << QStringLiteral("302 Found");
    // A reply that by definition has no body still succeeds and empties the contents.
    QTest::newRow("204") << 204 << QByteArray() << true << QString() << QString();
}

void TestHttpAccess::fetchesReply()
{
    QFETCH(int, statusCode);
    QFETCH(QByteArray, body);
    QFETCH(bool, succeeds);
    QFETCH(QString, contents);
    QFETCH(QString, serverReplied);
    server->serve(QStringLiteral("/doc"), statusCode, body, "application/json");
    const QString url = server->url(QStringLiteral("/doc"));
    HTTPAccessUtility http;
    // Makes both outcomes visible: success has to replace this body, failure has to keep it.
    fetchPrevious(http);

    QCOMPARE(http.httpGet(url), succeeds);
    QCOMPARE(http.getContents(), contents);
    // The status is reported for failed replies as well.
    QCOMPARE(http.getStatusCode(), statusCode);
    if (!succeeds) {
        // Both values go into one arg() call, so a percent sign in the address cannot be taken for
        // a placeholder.
        QCOMPARE(http.getErrorMessage(),
            QStringLiteral("HTTP access failed: Error transferring %1 - server replied: %2")
                .arg(url, serverReplied));
    }
    QCOMPARE(replyCount(http), 0);
}

void TestHttpAccess::truncatedBodyFails()
{
    server->serveDropped(QStringLiteral("/installer"), QByteArray(100000, 'x'), 1000);
    HTTPAccessUtility http;
    fetchPrevious(http);

    QVERIFY(!http.httpGet(server->url(QStringLiteral("/installer"))));
    // Only the common prefix is fixed; the rest of the text is printed if the check fails.
    QVERIFY2(http.getErrorMessage().startsWith(QStringLiteral("HTTP access failed: ")),
        qPrintable(http.getErrorMessage()));
    QCOMPARE(http.getContents(), PreviousBody);
    QCOMPARE(replyCount(http), 0);
}

void TestHttpAccess::bodyEndedByCloseSucceeds()
{
    // Without a Content-Length, HTTP lets the closing of the connection mark the end of the body.
    // Here the close is a normal end, unlike in truncatedBodyFails.
    server->serveWithoutLength(QStringLiteral("/stream"), "streamed body");
    HTTPAccessUtility http;

    QVERIFY(http.httpGet(server->url(QStringLiteral("/stream"))));
    QCOMPARE(http.getContents(), QStringLiteral("streamed body"));
}

void TestHttpAccess::largeFileArrivesWhole()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // Over 6 MiB of numbered lines, so a lost, repeated or swapped part would change the text.
    QByteArray body;
    for (int line = 0; body.size() < 6 * 1024 * 1024; ++line)
        body += "line " + QByteArray::number(line) + '\n';
    QFile file(folder.filePath(QStringLiteral("big.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(body), qint64(body.size()));
    // Flushes the last buffered bytes to disk before the server reads the file.
    file.close();
    server->serveFolder(QStringLiteral("/files/"), folder.path());
    HTTPAccessUtility http;

    QVERIFY(http.httpGet(server->url(QStringLiteral("/files/big.txt"))));
    // The body is pure ASCII, so Latin-1 gives the same text as UTF-8.
    QCOMPARE(http.getContents(), QString::fromLatin1(body));
}

void TestHttpAccess::requestsAddressAsGiven()
{
    server->serve(QStringLiteral("/history"), 200, "history");
    HTTPAccessUtility http;

    QVERIFY(http.httpGet(server->url(QStringLiteral("/history?p=t?i=a"))));
    // The second question mark must reach the server unescaped, so the raw request line is
    // compared.
    QCOMPARE(server->lastRequestLine(), QByteArray("GET /history?p=t?i=a HTTP/1.1"));
    // Requests are counted by path, without the query; one means the fetch was not repeated.
    QCOMPARE(server->requestCount(QStringLiteral("/history")), 1);
}

// The server stands in for the proxy: it receives the request for the remote address.
void TestHttpAccess::fetchGoesThroughApplicationProxy()
{
    server->serve(QStringLiteral("/info.json"), 200, "{}");
    // The proxy applies to the whole process, so the old one is kept for restoring.
    const QNetworkProxy savedProxy = QNetworkProxy::applicationProxy();
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), server->port()));
    HTTPAccessUtility http;
    // The .test domain is reserved and has no public addresses, so the fetch can only succeed
    // through the proxy.
    const bool fetched = http.httpGet(QStringLiteral("http://update.proxied.test/info.json"));
    // Restored before any check, because a failing check returns at once and would leave the proxy
    // set for later tests.
    QNetworkProxy::setApplicationProxy(savedProxy);

    QVERIFY2(fetched, qPrintable(http.getErrorMessage()));
    QCOMPARE(http.getContents(), QStringLiteral("{}"));
    // A proxy is sent the full address in the request line, not only the path.
    QCOMPARE(
        server->lastRequestLine(), QByteArray("GET http://update.proxied.test/info.json HTTP/1.1"));
}

void TestHttpAccess::refusedConnectionKeepsContents()
{
    HTTPAccessUtility http;
    fetchPrevious(http);
    // Read while the server is running, so that it can be started again on the same port below.
    const quint16 port = server->port();
    server->stop();

    QVERIFY(!http.httpGet(server->url(QStringLiteral("/previous"))));
    QCOMPARE(http.getErrorMessage(), QStringLiteral("HTTP access failed: Connection refused"));
    QCOMPARE(http.getContents(), PreviousBody);
    // No status line arrived, and the 200 of the earlier fetch must not linger.
    QCOMPARE(http.getStatusCode(), 0);

    // A later success takes the body and leaves the failure text alone.
    QVERIFY(server->start(port));
    server->serve(QStringLiteral("/again"), 200, "again");
    QVERIFY(http.httpGet(server->url(QStringLiteral("/again"))));
    QCOMPARE(http.getContents(), QStringLiteral("again"));
    // An error message may thus be older than the last fetch: callers have to go by the return
    // value.
    QCOMPARE(http.getErrorMessage(), QStringLiteral("HTTP access failed: Connection refused"));
    QCOMPARE(replyCount(http), 0);
}

void TestHttpAccess::overlappingFetchesGetTheirOwnReplies_data()
{
    QTest::addColumn<int>("outerDelay");
    QTest::addColumn<int>("innerDelay");
    // The first fetch's reply ends inside the second's wait, or the other way round.
    QTest::newRow("outer reply ends last") << 60 << 5;
    QTest::newRow("outer reply ends first") << 5 << 60;
}

void TestHttpAccess::overlappingFetchesGetTheirOwnReplies()
{
    QFETCH(int, outerDelay);
    QFETCH(int, innerDelay);
    // Two bytes at a time make five pieces of a 10-byte body. With gaps of 60 and 5 ms, one reply
    // takes roughly 300 ms and the other 25, which settles which ends first.
    server->serveSlowly(QStringLiteral("/outer"), "outer body", 2, outerDelay);
    server->serveSlowly(QStringLiteral("/inner"), "inner body", 2, innerDelay);
    HTTPAccessUtility http;
    bool innerRan = false;
    bool innerResult = false;
    QString innerContents;
    // Fires inside the event loop of the outer httpGet, so the inner fetch starts and finishes
    // while the outer call is still on the stack.
    QTimer::singleShot(0, &http, [&] {
        innerResult = http.httpGet(server->url(QStringLiteral("/inner")));
        // Copied at once, because the outer fetch will replace the contents both share.
        innerContents = http.getContents();
        innerRan = true;
    });

    // The outer call returns last in both rows, even when its reply is complete first, so its body
    // is the one that remains.
    QVERIFY(http.httpGet(server->url(QStringLiteral("/outer"))));
    QCOMPARE(http.getContents(), QStringLiteral("outer body"));
    // Tells an inner fetch that never started from one that failed.
    QVERIFY(innerRan);
    QVERIFY(innerResult);
    QCOMPARE(innerContents, QStringLiteral("inner body"));
    QCOMPARE(server->requestCount(QStringLiteral("/outer")), 1);
    QCOMPARE(server->requestCount(QStringLiteral("/inner")), 1);
    QCOMPARE(replyCount(http), 0);
}

void TestHttpAccess::stalledTransferTimesOut_data()
{
    QTest::addColumn<bool>("headersSent");
    QTest::newRow("never answered") << false;
    QTest::newRow("headers and a few bytes, then nothing") << true;
}

void TestHttpAccess::stalledTransferTimesOut()
{
    QFETCH(bool, headersSent);
    // The time-out has to cover both the wait for a first answer and a silence in the middle of
    // the body.
    if (headersSent)
        server->serveStalled(QStringLiteral("/never"), QByteArray(1000, 'x'), 10);
    else
        server->serveNeverAnswered(QStringLiteral("/never"));
    HTTPAccessUtility http;
    fetchPrevious(http);
    // Set after fetchPrevious, so that only the fetch under test runs with this short limit.
    http.setTransferTimeout(200);

    QVERIFY(!http.httpGet(server->url(QStringLiteral("/never"))));
    // A time-out gives the same text as an aborted reply, so the message does not tell them apart.
    QCOMPARE(http.getErrorMessage(), Canceled);
    QCOMPARE(http.getContents(), PreviousBody);
    // The fetch is not tried again after a time-out.
    QCOMPARE(server->requestCount(QStringLiteral("/never")), 1);
    QCOMPARE(replyCount(http), 0);
}

// One byte every 20 ms never lets the transfer time-out pass; the deadline ends it all the same.
// The time-out is a hundred times the gap, so that a test held up by a busy machine still sees
// each byte in time.
void TestHttpAccess::dripEndsAtDeadline()
{
    // 5000 bytes at 20 ms each would take 100 seconds, far beyond the deadline.
    server->serveSlowly(QStringLiteral("/drip"), QByteArray(5000, 'x'), 1, 20);
    HTTPAccessUtility http;
    fetchPrevious(http);
    http.setTransferTimeout(2000);
    http.setTransferDeadline(2500);
    QElapsedTimer clock;
    clock.start();

    QVERIFY(!http.httpGet(server->url(QStringLiteral("/drip"))));
    // The deadline of 2500 ms is reported in seconds and, unlike the time-out, has a message of
    // its own.
    QCOMPARE(http.getErrorMessage(),
        QStringLiteral("HTTP access failed: Transfer not finished within 2.5 s"));
    // The lower bound shows that the 2000 ms time-out did not end the fetch early; the upper one
    // allows three seconds for a slow machine.
    QVERIFY2(clock.elapsed() >= 2500, qPrintable(QString::number(clock.elapsed())));
    QVERIFY2(clock.elapsed() < 2500 + 3000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(http.getContents(), PreviousBody);
    QCOMPARE(replyCount(http), 0);
}

void TestHttpAccess::decodesCompressedBody_data()
{
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<Framing>("framing");
    // Zero bytes after the compressed stream, as gzip(1) takes them.
    QTest::addColumn<int>("padding");
    QTest::newRow("gzip") << QByteArray("gzip") << Framing::Gzip << 0;
    QTest::newRow("x-gzip") << QByteArray("x-gzip") << Framing::Gzip << 0;
    QTest::newRow("deflate") << QByteArray("deflate") << Framing::Zlib << 0;
    // As some servers send it: without the zlib framing.
    QTest::newRow("raw deflate") << QByteArray("deflate") << Framing::RawDeflate << 0;
    // HTTP content codings are case-insensitive.
    QTest::newRow("capitals") << QByteArray("GZip") << Framing::Gzip << 0;
    QTest::newRow("gzip padded with zeros") << QByteArray("gzip") << Framing::Gzip << 512;
}

void TestHttpAccess::decodesCompressedBody()
{
    QFETCH(QByteArray, encoding);
    QFETCH(Framing, framing);
    QFETCH(int, padding);
    // The non-ASCII names show that the inflated bytes are then read as UTF-8.
    QByteArray document = QStringLiteral("{\"1.0.0\": {\"名前\": \"エディタ\"}}").toUtf8();
    for (int line = 0; document.size() < 300000; ++line)
        document += "\n" + QByteArray::number(line);
    // With a padding of 0 the appended array is empty and the body ends with the stream.
    server->serveEncoded(QStringLiteral("/doc"),
        CompressedBody::encode(document, framing) + QByteArray(padding, '\0'), encoding);
    HTTPAccessUtility http;

    QVERIFY2(http.httpGet(server->url(QStringLiteral("/doc"))), qPrintable(http.getErrorMessage()));
    QCOMPARE(http.getContents(), QString::fromUtf8(document));
}

void TestHttpAccess::refusesUndecodableBody_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<QString>("failure");
    const QByteArray document(100000, 'a');
    const QByteArray gzip = CompressedBody::encode(document, Framing::Gzip);
    // Each byte up to the cut is valid, so the failure only shows once the body has ended.
    QTest::newRow("compressed stream cut short")
        << gzip.left(gzip.size() / 2) << QByteArray("gzip")
        << QStringLiteral("Incomplete gzip body: the compressed stream ends early");
    // "aa" is 0x6161, or 24929, which leaves 5 when divided by 31, so zlib rejects it as a header.
    QTest::newRow("not compressed at all")
        << document << QByteArray("gzip")
        << QStringLiteral("Failed to decode the gzip body: incorrect header check");
    // This message names the encoding itself, since there is no decoder to report on the bytes.
    QTest::newRow("unknown encoding")
        << document << QByteArray("br") << QStringLiteral("Unsupported Content-Encoding: br");
    QTest::newRow("data after the zero padding")
        << gzip + QByteArray(512, '\0') + "{}" << QByteArray("gzip")
        << QStringLiteral("Failed to decode the gzip body: data after the zero padding");
}

void TestHttpAccess::refusesUndecodableBody()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, encoding);
    QFETCH(QString, failure);
    server->serveEncoded(QStringLiteral("/doc"), body, encoding);
    HTTPAccessUtility http;
    fetchPrevious(http);

    QVERIFY(!http.httpGet(server->url(QStringLiteral("/doc"))));
    QCOMPARE(http.getErrorMessage(), QStringLiteral("HTTP access failed: ") + failure);
    QCOMPARE(http.getContents(), PreviousBody);
    QCOMPARE(replyCount(http), 0);
}

void TestHttpAccess::refusesBodyOverLimit_data()
{
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<Framing>("framing");
    // The unit depends on the row: mebibytes before compression where an encoding is given, plain
    // bytes where it is empty.
    QTest::addColumn<qint64>("size");
    // About 1.2 MB on the wire, 1.2 GB inflated.
    QTest::newRow("gzip bomb") << QByteArray("gzip") << Framing::Gzip << qint64(1200);
    QTest::newRow("deflate bomb") << QByteArray("deflate") << Framing::Zlib << qint64(1200);
    // Starts from a qint64 because 3221225472 does not fit in an int. The framing is not used in
    // rows without an encoding.
    QTest::newRow("3 GB document") << QByteArray() << Framing::Gzip << qint64(3) * 1024 * Mebibyte;
    // 16777217 bytes, the smallest body that must be refused.
    QTest::newRow("one byte too many")
        << QByteArray() << Framing::Gzip << qint64(HTTPAccessUtility::MaximumBodySize + 1);
}

void TestHttpAccess::refusesBodyOverLimit()
{
    QFETCH(QByteArray, encoding);
    QFETCH(Framing, framing);
    QFETCH(qint64, size);
    // An empty encoding selects a plain body generated to size; the others are compressed before
    // serving.
    if (encoding.isEmpty()) {
        server->serveGenerated(QStringLiteral("/doc"), size);
    } else {
        server->serveEncoded(QStringLiteral("/doc"),
            CompressedBody::zeros(static_cast<int>(size), framing), encoding);
    }
    HTTPAccessUtility http;
    fetchPrevious(http);
    // Taken after the compressed body is built and the first fetch is done, so neither counts as
    // part of the rise.
    const qint64 before = ProcessMemory::startRise();

    QVERIFY(!http.httpGet(server->url(QStringLiteral("/doc"))));
    // Read straight after the fetch but judged last, so that a wrong message is reported first.
    // The bound of 100 MiB lies well above the 16 MiB limit and far below the 1200 MiB a bomb
    // inflates to, so inflating the whole body before refusing it would show.
    const QString excess = ProcessMemory::riseBeyond(before, MemoryBoundKiB);
    QCOMPARE(http.getErrorMessage(), OverLimit);
    QCOMPARE(http.getContents(), PreviousBody);
    QCOMPARE(replyCount(http), 0);
    QVERIFY2(excess.isEmpty(), qPrintable(excess));
}

void TestHttpAccess::takesBodyAtLimit()
{
    // Together with the row for one byte too many, this fixes the limit as inclusive.
    server->serveGenerated(QStringLiteral("/doc"), HTTPAccessUtility::MaximumBodySize);
    HTTPAccessUtility http;

    QVERIFY2(http.httpGet(server->url(QStringLiteral("/doc"))), qPrintable(http.getErrorMessage()));
    // The body is ASCII, so characters and bytes are equal in number.
    QCOMPARE(http.getContents().size(), int(HTTPAccessUtility::MaximumBodySize));
    QVERIFY(http.getContents().startsWith(QStringLiteral("xxxx")));
}

void TestHttpAccess::interruptedWaitFails_data()
{
    QTest::addColumn<bool>("applicationQuits");
    QTest::newRow("reply aborted") << false;
    QTest::newRow("application quits") << true;
}

void TestHttpAccess::interruptedWaitFails()
{
    QFETCH(bool, applicationQuits);
    server->serveNeverAnswered(QStringLiteral("/never"));
    HTTPAccessUtility http;
    fetchPrevious(http);

    // Interrupts the wait once the server holds the request.
    QTimer interrupter;
    // Polls every 5 ms instead of waiting a fixed time, so the interruption cannot come before the
    // request has arrived.
    interrupter.setInterval(5);
    connect(&interrupter, &QTimer::timeout, this, [&] {
        if (server->requestCount(QStringLiteral("/never")) == 0)
            return;
        // Stopped first, so that the interruption happens once.
        interrupter.stop();
        if (applicationQuits) {
            // Ends the loop in which httpGet waits as well as the outer exec() below.
            QCoreApplication::exit(0);
            return;
        }
        for (QNetworkReply* reply : http.findChildren<QNetworkReply*>())
            reply->abort();
    });
    interrupter.start();
    // Starts as true, so a fetch that never ran cannot pass for one that failed.
    bool result = true;
    const auto fetch = [&] { result = http.httpGet(server->url(QStringLiteral("/never"))); };
    if (applicationQuits) {
        // Quitting ends every running loop; the application's own loop resets that afterwards.
        QTimer::singleShot(0, &http, fetch);
        // Runs the fetch from the timer above and returns only after it has come back, so the
        // captured locals are still alive.
        QCoreApplication::exec();
    } else {
        fetch();
    }

    QVERIFY(!result);
    QCOMPARE(http.getErrorMessage(), Canceled);
    QCOMPARE(http.getContents(), PreviousBody);
    QCOMPARE(replyCount(http), 0);
}

void TestHttpAccess::networkAvailability_data()
{
    QTest::addColumn<QByteArray>("host");
    QTest::addColumn<bool>("available");
    // No web server answers on localhost: only the name lookup counts.
    QTest::newRow("resolvable") << QByteArray("localhost") << true;
    // The .invalid domain is reserved never to exist, so the lookup has to fail.
    QTest::newRow("unresolvable") << QByteArray("nonexistent.invalid") << false;
}

void TestHttpAccess::networkAvailability()
{
    QFETCH(QByteArray, host);
    QFETCH(bool, available);
    // Set before the helper is built; cleanup restores the old value.
    qputenv("ZARMOT_SITE_HOST", host);
    const NetworkAccessHelper helper;

    QCOMPARE(helper.isNetworkAvailable(), available);
}

// Creates a QCoreApplication without a GUI, which the event loops and network classes used above
// need.
QTEST_GUILESS_MAIN(TestHttpAccess)
#include "tst_httpaccess.moc"
