#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTcpServer>

#include <functional>

class QTcpSocket;

// A small HTTP/1.1 server on 127.0.0.1 for tests. It is driven by the event loop of the thread
// that owns it, so it answers while a test waits (QTRY_*, QSignalSpy::wait) and while code under
// test waits in a local QEventLoop of the same thread; no threads are needed.
//
// Requests are routed by path: the request target without its query, percent-decoded (the path
// of an absolute target, as a client sends it to a proxy, so the server can stand in for one).
// Paths registered with the serve* calls win over folders; an unknown path gets "404 Not Found".
// Connections are kept alive unless the client asks for "Connection: close" or the response
// ends the connection by its kind. Every method gets the same answer; a request body is read
// and dropped.
//
//     LocalHttpServer server;
//     QVERIFY(server.start());
//     server.serve("/info.json", 200, "{}", "application/json");
//     fetch(server.url("/info.json"));
//     QCOMPARE(server.requestCount("/info.json"), 1);
class LocalHttpServer : public QObject
{
    Q_OBJECT

public:
    explicit LocalHttpServer(QObject* parent = nullptr);
    ~LocalHttpServer() override;

    // Listens on 127.0.0.1, on a free port when port is 0. Routes and counts are kept.
    bool start(quint16 port = 0);
    // Stops listening and drops every open connection: later connections are refused.
    void stop();
    bool isListening() const;
    // The port of the last successful start, kept after stop (to start again on it).
    quint16 port() const;
    // "127.0.0.1:<port>", for ZARMOT_UPDATE_HOST.
    QString hostAndPort() const;
    // "http://127.0.0.1:<port>" followed by path (which begins with "/").
    QString url(const QString& path) const;
    // "http://127.0.0.1:<port>/" with a port that was free a moment ago: nothing answers there.
    static QString deadAddress();

    // The whole body at once, with Content-Length.
    void serve(const QString& path, int statusCode, const QByteArray& body,
        const QByteArray& contentType = "text/plain; charset=utf-8");
    // Every file below folder under the path prefix ("/downloads/a/b.bin" is folder/a/b.bin),
    // read when requested; a missing file gets 404.
    void serveFolder(const QString& pathPrefix, const QString& folder);
    // Status 200 with the full Content-Length at once; then the body in chunks of chunkSize
    // bytes, one every delayMs milliseconds.
    void serveSlowly(const QString& path, const QByteArray& body, int chunkSize, int delayMs,
        const QByteArray& contentType = "application/octet-stream");
    // Status 200 with the full Content-Length, then the first bytesBeforeDrop bytes of the body,
    // then the connection is closed.
    void serveDropped(const QString& path, const QByteArray& body, int bytesBeforeDrop);
    // The request is read and counted but never answered; the connection stays open until the
    // client closes it or the server stops.
    void serveNeverAnswered(const QString& path);
    // Status 200 without Content-Length: the body ends when the server closes the connection.
    void serveWithoutLength(const QString& path, const QByteArray& body);

    // Misbehaving servers.
    // Status 200 with the full Content-Length, then the first bytesBeforeStall bytes of the
    // body, then nothing more; the connection stays open.
    void serveStalled(const QString& path, const QByteArray& body, int bytesBeforeStall,
        const QByteArray& contentType = "application/octet-stream");
    // Status 200 with "Content-Encoding: <encoding>" and the length of the encoded body, which is
    // sent as it is given (see CompressedBody).
    void serveEncoded(const QString& path, const QByteArray& encodedBody,
        const QByteArray& encoding, const QByteArray& contentType = "application/json");
    // Status 200 announcing announcedLength bytes, then the whole body whatever its length, then
    // the connection is closed; with "Content-Encoding: <encoding>" when one is given.
    void serveWithWrongLength(const QString& path, const QByteArray& body, qint64 announcedLength,
        const QByteArray& encoding = QByteArray());
    // Status 200 with a Content-Length of size bytes of "x", made up as the client takes them, so
    // the server never holds more than a few hundred kilobytes of it.
    void serveGenerated(const QString& path, qint64 size);
    // Makes the bytes of a generated body: size bytes from offset.
    using BodyGenerator = std::function<QByteArray(qint64 offset, int size)>;
    // The same with the bytes that generate makes, piece by piece: a body of any size that takes
    // neither memory nor a file on the server's side.
    void serveGenerated(const QString& path, qint64 size, const BodyGenerator& generate,
        const QByteArray& contentType = "application/octet-stream");
    // A generator of news markup without end, for a page that never finishes.
    static QByteArray endlessNews(qint64 offset, int size);
    // A generator of the piece over and over.
    static BodyGenerator repeated(const QByteArray& piece);
    // Forgets every path and folder.
    void clearRoutes();

    // Requests received for a path (query dropped, percent-decoded), whatever they got.
    int requestCount(const QString& path) const;
    // The request line of the last request, such as "GET /a?b=1 HTTP/1.1".
    QByteArray lastRequestLine() const;
    // Forgets the counts and the last request line.
    void clearRequests();

private:
    enum class Kind { Whole, Slow, Dropped, NeverAnswered, WithoutLength, Stalled, Generated };

    struct Route
    {
        Kind kind = Kind::Whole;
        int statusCode = 200;
        QByteArray body;
        QByteArray contentType = "application/octet-stream";
        int chunkSize = 0;
        int delayMs = 0;
        int bytesBeforeDrop = 0;
        // The Content-Length sent, when it is not the body's.
        qint64 announcedLength = -1;
        QByteArray extraHeaders;
        BodyGenerator generate;
    };

    struct Request
    {
        QByteArray line;
        QString path;
        bool closeAfterwards = false;
    };

    struct Connection
    {
        QByteArray buffer;
        bool busy = false;
    };

    void acceptConnections();
    void readRequests(QTcpSocket* socket);
    bool takeRequest(Connection& connection, Request& request) const;
    void answer(QTcpSocket* socket, const Request& request);
    Route routeFor(const QString& path) const;
    void sendWhole(QTcpSocket* socket, const Request& request, const Route& route);
    void sendSlowly(QTcpSocket* socket, const Request& request, const Route& route);
    void sendAndClose(
        QTcpSocket* socket, const Route& route, const QByteArray& bodyPart, bool withLength);
    void sendGenerated(QTcpSocket* socket, const Request& request, const Route& route);
    void finishResponse(QTcpSocket* socket, const Request& request);
    void forget(QTcpSocket* socket);

    static QByteArray headers(const Route& route, bool withLength, bool closeAfterwards);
    static QByteArray encodingHeader(const QByteArray& encoding);
    static QByteArray reasonPhrase(int statusCode);
    static QByteArray contentTypeOf(const QString& fileName);

    QTcpServer server;
    quint16 listeningPort = 0;
    QHash<QString, Route> routes;
    QHash<QString, QString> folders;
    QHash<QTcpSocket*, Connection> connections;
    QHash<QString, int> requestCounts;
    QByteArray lastLine;
};
