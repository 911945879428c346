/*
 * Answers HTTP requests on the loopback address from routes registered by path, including slow,
 * cut off, stalled and unanswered responses. acceptConnections registers each socket in
 * connections, readRequests gathers its bytes until takeRequest finds a whole request, and answer
 * picks the way of sending by the route's kind. finishResponse either closes the socket or clears
 * its busy mark and looks for the next request. All this is driven by Qt signals and timers, so
 * the event loop must run. A route is copied for each request, so changing the routes leaves a
 * running response alone.
 */
#include "LocalHttpServer.h"

#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <memory>

LocalHttpServer::LocalHttpServer(QObject* parent)
    : QObject(parent)
{
    connect(&server, &QTcpServer::newConnection, this, &LocalHttpServer::acceptConnections);
}

LocalHttpServer::~LocalHttpServer()
{
    stop();
}

bool LocalHttpServer::start(quint16 port)
{
    if (!server.listen(QHostAddress::LocalHost, port))
        return false;
    // Port 0 lets the system choose, so the real port is read back. It stays stored after stop(),
    // and url() goes on naming the same address.
    listeningPort = server.serverPort();
    return true;
}

void LocalHttpServer::stop()
{
    server.close();
    // The sockets are copied out and the map emptied first. Without the disconnect, abort() would
    // emit disconnected and lead to forget(), which schedules a deletion for a socket that is
    // deleted right here.
    const QList<QTcpSocket*> sockets = connections.keys();
    connections.clear();
    for (QTcpSocket* socket : sockets) {
        disconnect(socket, nullptr, this, nullptr);
        socket->abort();
        delete socket;
    }
}

bool LocalHttpServer::isListening() const
{
    return server.isListening();
}

quint16 LocalHttpServer::port() const
{
    return listeningPort;
}

QString LocalHttpServer::hostAndPort() const
{
    return QStringLiteral("127.0.0.1:%1").arg(listeningPort);
}

QString LocalHttpServer::url(const QString& path) const
{
    return QStringLiteral("http://") + hostAndPort() + path;
}

QString LocalHttpServer::deadAddress()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost))
        return QString();
    // The probe held a port that was free and closes when the function returns, so connecting to
    // this address is refused until something else takes the port.
    return QStringLiteral("http://127.0.0.1:%1/").arg(probe.serverPort());
}

void LocalHttpServer::serve(
    const QString& path, int statusCode, const QByteArray& body, const QByteArray& contentType)
{
    Route route;
    route.statusCode = statusCode;
    route.body = body;
    route.contentType = contentType;
    routes.insert(path, route);
}

void LocalHttpServer::serveFolder(const QString& pathPrefix, const QString& folder)
{
    folders.insert(pathPrefix, folder);
}

void LocalHttpServer::serveSlowly(const QString& path, const QByteArray& body, int chunkSize,
    int delayMs, const QByteArray& contentType)
{
    Route route;
    route.kind = Kind::Slow;
    route.body = body;
    route.contentType = contentType;
    // With a chunk size of 0 the offset in sendSlowly would stand still and the response would not
    // end.
    route.chunkSize = qMax(1, chunkSize);
    route.delayMs = delayMs;
    routes.insert(path, route);
}

void LocalHttpServer::serveDropped(const QString& path, const QByteArray& body, int bytesBeforeDrop)
{
    Route route;
    route.kind = Kind::Dropped;
    route.body = body;
    route.bytesBeforeDrop = bytesBeforeDrop;
    routes.insert(path, route);
}

void LocalHttpServer::serveNeverAnswered(const QString& path)
{
    Route route;
    route.kind = Kind::NeverAnswered;
    routes.insert(path, route);
}

void LocalHttpServer::serveWithoutLength(const QString& path, const QByteArray& body)
{
    Route route;
    route.kind = Kind::WithoutLength;
    route.body = body;
    routes.insert(path, route);
}

void LocalHttpServer::serveStalled(const QString& path, const QByteArray& body,
    int bytesBeforeStall, const QByteArray& contentType)
{
    Route route;
    route.kind = Kind::Stalled;
    route.body = body;
    route.contentType = contentType;
    // Stalled shares this field with Dropped; the kind decides whether the connection is closed
    // after these bytes or kept open.
    route.bytesBeforeDrop = bytesBeforeStall;
    routes.insert(path, route);
}

void LocalHttpServer::serveEncoded(const QString& path, const QByteArray& encodedBody,
    const QByteArray& encoding, const QByteArray& contentType)
{
    Route route;
    route.body = encodedBody;
    route.contentType = contentType;
    route.extraHeaders = encodingHeader(encoding);
    routes.insert(path, route);
}

void LocalHttpServer::serveWithWrongLength(
    const QString& path, const QByteArray& body, qint64 announcedLength, const QByteArray& encoding)
{
    Route route;
    // The whole body is sent and the connection then closed, but the header carries
    // announcedLength: a 10-byte body announced as 20 leaves the client 10 bytes short. A negative
    // value falls back to the real size in headers().
    route.kind = Kind::Dropped;
    route.body = body;
    route.bytesBeforeDrop = body.size();
    route.announcedLength = announcedLength;
    route.extraHeaders = encodingHeader(encoding);
    routes.insert(path, route);
}

QByteArray LocalHttpServer::endlessNews(qint64 offset, int size)
{
    static const BodyGenerator news
        = repeated("<p>News that never ends, <b>again and again</b>.</p>\n");
    return news(offset, size);
}

LocalHttpServer::BodyGenerator LocalHttpServer::repeated(const QByteArray& piece)
{
    // Byte n of the body is piece[n % piece.size()], so any stretch can be made without the ones
    // before it: for "abc", offset 4 and size 3 give "bca". The piece must not be empty, as the
    // remainder would divide by zero.
    return [piece](qint64 offset, int size) {
        QByteArray bytes(size, Qt::Uninitialized);
        for (int i = 0; i < size; ++i)
            bytes[i] = piece.at(int((offset + i) % piece.size()));
        return bytes;
    };
}

void LocalHttpServer::serveGenerated(const QString& path, qint64 size)
{
    serveGenerated(path, size, [](qint64, int size) { return QByteArray(size, 'x'); });
}

void LocalHttpServer::serveGenerated(
    const QString& path, qint64 size, const BodyGenerator& generate, const QByteArray& contentType)
{
    Route route;
    route.kind = Kind::Generated;
    route.announcedLength = size;
    route.generate = generate;
    route.contentType = contentType;
    routes.insert(path, route);
}

void LocalHttpServer::clearRoutes()
{
    routes.clear();
    folders.clear();
}

int LocalHttpServer::requestCount(const QString& path) const
{
    return requestCounts.value(path);
}

QByteArray LocalHttpServer::lastRequestLine() const
{
    return lastLine;
}

void LocalHttpServer::clearRequests()
{
    requestCounts.clear();
    lastLine.clear();
}

void LocalHttpServer::acceptConnections()
{
    while (QTcpSocket* socket = server.nextPendingConnection()) {
        connections.insert(socket, Connection());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequests(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { forget(socket); });
        // Bytes may have arrived before readyRead was connected, so the socket is read once by
        // hand.
        readRequests(socket);
    }
}

// One request at a time per connection: the next one is taken once the current response ends.
void LocalHttpServer::readRequests(QTcpSocket* socket)
{
    const auto found = connections.find(socket);
    if (found == connections.end())
        return;
    found->buffer += socket->readAll();
    Request request;
    if (found->busy || !takeRequest(*found, request))
        return;
    // Set before answer(), because sendWhole finishes within that call and clears the mark; set
    // afterwards, it would stay on and block the connection.
    found->busy = true;
    answer(socket, request);
}

// Takes one complete request from the front of the buffer, or returns false and leaves the buffer
// untouched until more bytes arrive.
bool LocalHttpServer::takeRequest(Connection& connection, Request& request) const
{
    const int headerEnd = connection.buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return false;
    const QList<QByteArray> lines = connection.buffer.left(headerEnd).split('\n');
    int bodyLength = 0;
    bool keepAlive = false;
    bool close = false;
    for (const QByteArray& line : lines.mid(1)) {
        const int colon = line.indexOf(':');
        const QByteArray name = line.left(qMax(colon, 0)).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed().toLower();
        if (name == "content-length")
            bodyLength = value.toInt();
        else if (name == "connection") {
            keepAlive = value == "keep-alive";
            close = value == "close";
        }
    }
    // The 4 counts the \r\n\r\n after the headers: with headerEnd at 60 and a 10-byte body, 74
    // bytes are needed. What follows them stays in the buffer as the next request.
    const int requestEnd = headerEnd + 4 + bodyLength;
    if (connection.buffer.size() < requestEnd)
        return false;
    connection.buffer.remove(0, requestEnd);

    request.line = lines.first().trimmed();
    const QList<QByteArray> parts = request.line.split(' ');
    const QByteArray target = parts.value(1);
    const QByteArray version = parts.value(2);
    // A client that uses this server as a proxy sends a full URL as its target, others send a
    // path. Either way the query goes and percent escapes are decoded: "/a%20b.htm?x=1" is looked
    // up as "/a b.htm".
    const QByteArray path = target.startsWith("http://")
        ? QUrl::fromEncoded(target).path(QUrl::FullyEncoded).toLatin1()
        : target.split('?').first();
    request.path = QUrl::fromPercentEncoding(path);
    request.closeAfterwards = close || (version == "HTTP/1.0" && !keepAlive);
    return true;
}

void LocalHttpServer::answer(QTcpSocket* socket, const Request& request)
{
    // Counted before the route is looked up, so unknown and never answered paths count too.
    ++requestCounts[request.path];
    lastLine = request.line;
    const Route route = routeFor(request.path);
    switch (route.kind) {
    case Kind::Whole:
        sendWhole(socket, request, route);
        break;
    case Kind::Slow:
        sendSlowly(socket, request, route);
        break;
    case Kind::Dropped:
        sendAndClose(socket, route, route.body.left(route.bytesBeforeDrop), true);
        break;
    case Kind::WithoutLength:
        sendAndClose(socket, route, route.body, false);
        break;
    // Neither finishResponse nor a close follows here, so the connection stays open and busy, and
    // further requests on it are not taken; the same goes for NeverAnswered.
    case Kind::Stalled:
        socket->write(headers(route, true, false) + route.body.left(route.bytesBeforeDrop));
        break;
    case Kind::Generated:
        sendGenerated(socket, request, route);
        break;
    case Kind::NeverAnswered:
        break;
    }
}

// An exact route wins over folders, and among folders the longest matching prefix: with "/f/" and
// "/f/new/", "/f/new/a.txt" is read as a.txt from the second. Anything else, directories and
// unreadable files included, gets the 404 prepared first.
LocalHttpServer::Route LocalHttpServer::routeFor(const QString& path) const
{
    if (routes.contains(path))
        return routes.value(path);
    Route route;
    route.statusCode = 404;
    route.body = "Not Found";
    route.contentType = "text/plain; charset=utf-8";
    QString longestPrefix;
    for (auto it = folders.cbegin(); it != folders.cend(); ++it) {
        if (path.startsWith(it.key()) && it.key().size() > longestPrefix.size())
            longestPrefix = it.key();
    }
    // An empty prefix never matches, since it is not longer than the initial empty one. The path
    // is already decoded, so "%2e%2e" arrives here as "..".
    if (longestPrefix.isEmpty() || path.contains(QLatin1String("/../")))
        return route;
    QFile file(folders.value(longestPrefix) + QLatin1Char('/') + path.mid(longestPrefix.size()));
    if (QFileInfo(file).isDir() || !file.open(QIODevice::ReadOnly))
        return route;
    route.statusCode = 200;
    route.body = file.readAll();
    route.contentType = contentTypeOf(file.fileName());
    return route;
}

void LocalHttpServer::sendWhole(QTcpSocket* socket, const Request& request, const Route& route)
{
    socket->write(headers(route, true, request.closeAfterwards) + route.body);
    finishResponse(socket, request);
}

void LocalHttpServer::sendSlowly(QTcpSocket* socket, const Request& request, const Route& route)
{
    socket->write(headers(route, true, request.closeAfterwards));
    // The timer belongs to the socket and the slot has the socket as its context, so both end with
    // it. Route and request are captured by value because the caller's objects are gone when the
    // timer fires.
    auto* timer = new QTimer(socket);
    timer->setInterval(route.delayMs);
    int offset = 0;
    connect(timer, &QTimer::timeout, socket, [=]() mutable {
        if (socket->state() != QAbstractSocket::ConnectedState) {
            timer->stop();
            return;
        }
        // For a 10-byte body in chunks of 4 this sends 4, 4 and 2 bytes, and offset 12 ends it. An
        // empty body ends at the first tick.
        socket->write(route.body.mid(offset, route.chunkSize));
        offset += route.chunkSize;
        if (offset < route.body.size())
            return;
        timer->stop();
        timer->deleteLater();
        finishResponse(socket, request);
    });
    timer->start();
}

void LocalHttpServer::sendAndClose(
    QTcpSocket* socket, const Route& route, const QByteArray& bodyPart, bool withLength)
{
    socket->write(headers(route, withLength, true) + bodyPart);
    socket->disconnectFromHost();
}

void LocalHttpServer::sendGenerated(QTcpSocket* socket, const Request& request, const Route& route)
{
    socket->write(headers(route, true, request.closeAfterwards));
    const qint64 pieceSize = 256 * 1024;
    const auto sent = std::make_shared<qint64>(0);
    // Both outlive this call in the slot below, which goes with the socket.
    const auto connection = std::make_shared<QMetaObject::Connection>();
    const auto topUp = [=] {
        // Tops up the socket while less than 1 MiB waits in it and goes on when bytesWritten
        // reports progress, so a huge body is not held in memory at once.
        while (*sent < route.announcedLength && socket->bytesToWrite() < 4 * pieceSize) {
            const qint64 size = qMin<qint64>(pieceSize, route.announcedLength - *sent);
            // The generator must return exactly size bytes, as the count of sent bytes advances by
            // size and the announced length relies on it.
            socket->write(route.generate(*sent, int(size)));
            *sent += size;
        }
        if (*sent < route.announcedLength)
            return;
        // Otherwise the bytesWritten signals for the last pieces would finish the same response
        // again.
        disconnect(*connection);
        finishResponse(socket, request);
    };
    *connection = connect(socket, &QTcpSocket::bytesWritten, socket, topUp);
    // Called after connect, because a short body is finished in this first call, which needs the
    // stored connection to end the slot.
    topUp();
}

void LocalHttpServer::finishResponse(QTcpSocket* socket, const Request& request)
{
    if (request.closeAfterwards) {
        socket->disconnectFromHost();
        return;
    }
    const auto found = connections.find(socket);
    if (found != connections.end())
        found->busy = false;
    // Later, so that a client that sent its next request already gets it answered in turn.
    QTimer::singleShot(0, socket, [this, socket] { readRequests(socket); });
}

void LocalHttpServer::forget(QTcpSocket* socket)
{
    connections.remove(socket);
    // Not deleted at once, because this runs inside a signal of the very same socket.
    socket->deleteLater();
}

QByteArray LocalHttpServer::headers(const Route& route, bool withLength, bool closeAfterwards)
{
    QByteArray text = "HTTP/1.1 " + QByteArray::number(route.statusCode) + ' '
        + reasonPhrase(route.statusCode) + "\r\nContent-Type: " + route.contentType + "\r\n";
    if (withLength) {
        // A length set on the route wins over the body's size; generated responses need this, as
        // their route holds no body.
        const qint64 length
            = route.announcedLength >= 0 ? route.announcedLength : route.body.size();
        text += "Content-Length: " + QByteArray::number(length) + "\r\n";
    }
    text += route.extraHeaders;
    text += closeAfterwards ? "Connection: close\r\n" : "Connection: keep-alive\r\n";
    return text + "\r\n";
}

QByteArray LocalHttpServer::encodingHeader(const QByteArray& encoding)
{
    return encoding.isEmpty() ? QByteArray() : "Content-Encoding: " + encoding + "\r\n";
}

QByteArray LocalHttpServer::reasonPhrase(int statusCode)
{
    switch (statusCode) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 304:
        return "Not Modified";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

QByteArray LocalHttpServer::contentTypeOf(const QString& fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("json"))
        return "application/json";
    if (suffix == QLatin1String("html") || suffix == QLatin1String("htm"))
        return "text/html; charset=utf-8";
    if (suffix == QLatin1String("txt"))
        return "text/plain; charset=utf-8";
    if (suffix == QLatin1String("css"))
        return "text/css";
    if (suffix == QLatin1String("png"))
        return "image/png";
    return "application/octet-stream";
}
