#include "XvfbSession.h"

#include <QProcessEnvironment>
#include <QTest>

#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace {
// The tools answer at once; this only bounds a hung display.
constexpr int ToolTimeoutMs = 10000;

bool waitUntilEnded(const QProcess& process, int timeoutMs)
{
    return QTest::qWaitFor(
        [&process] { return process.state() == QProcess::NotRunning; }, timeoutMs);
}

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name)
{
    const xcb_intern_atom_cookie_t cookie
        = xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

bool sendDeleteWindow(xcb_connection_t* connection, xcb_window_t window)
{
    const xcb_atom_t protocols = internAtom(connection, "WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = internAtom(connection, "WM_DELETE_WINDOW");
    if (protocols == XCB_ATOM_NONE || deleteWindow == XCB_ATOM_NONE)
        return false;
    xcb_client_message_event_t event {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = protocols;
    event.data.data32[0] = deleteWindow;
    event.data.data32[1] = XCB_CURRENT_TIME;
    const xcb_void_cookie_t cookie = xcb_send_event_checked(
        connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    xcb_generic_error_t* error = xcb_request_check(connection, cookie);
    const bool sent = error == nullptr;
    std::free(error);
    return sent;
}
} // namespace

XvfbSession::XvfbSession() = default;

XvfbSession::~XvfbSession()
{
    if (server.state() == QProcess::NotRunning)
        return;
    server.terminate();
    if (!server.waitForFinished(ToolTimeoutMs))
        server.kill();
    server.waitForFinished(ToolTimeoutMs);
}

bool XvfbSession::start(int dotsPerInch)
{
    server.setStandardErrorFile(QProcess::nullDevice());
    // -displayfd 1: the server takes the first free display and writes its number to standard
    // output once it accepts clients. -noreset: by default the server resets whenever its last
    // client leaves, as between two runs of a child, and refuses the next one meanwhile.
    QStringList arguments { QStringLiteral("-displayfd"), QStringLiteral("1"),
        QStringLiteral("-noreset"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
        QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1280x1024x24") };
    if (dotsPerInch > 0)
        arguments << QStringLiteral("-dpi") << QString::number(dotsPerInch);
    server.start(QStringLiteral("Xvfb"), arguments);
    const bool told = QTest::qWaitFor(
        [this] { return server.canReadLine() || server.state() == QProcess::NotRunning; },
        TimeoutMs);
    if (!told || !server.canReadLine())
        return false;
    const QByteArray number = server.readLine().trimmed();
    if (number.isEmpty())
        return false;
    displayName = QLatin1Char(':') + QString::fromLatin1(number);
    return true;
}

void XvfbSession::addTo(QProcessEnvironment& environment) const
{
    environment.insert(QStringLiteral("DISPLAY"), displayName);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // The display has no GL: without an integration the toolkit loads no GL driver, whose
    // allocations kept until the end have no frames the leak checker can tell apart.
    environment.insert(QStringLiteral("QT_XCB_GL_INTEGRATION"), QStringLiteral("none"));
    // Sanitizer builds, on a real display: libxkbcommon-x11 hands strndup names that are bounded
    // but not terminated, which is legitimate but fails strict string checks. Later options win
    // over earlier ones.
    const QString sanitizerOptions = environment.value(QStringLiteral("ASAN_OPTIONS"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
        (sanitizerOptions.isEmpty() ? QString() : sanitizerOptions + QLatin1Char(':'))
            + QStringLiteral("strict_string_checks=0"));
}

QList<XvfbSession::Window> XvfbSession::visibleWindows() const
{
    QByteArray ids;
    // The empty pattern matches every name; the search fails when nothing is mapped at all.
    runXdotool({ QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                   QStringLiteral("--name"), QString() },
        &ids);
    QList<Window> windows;
    for (const QByteArray& line : ids.split('\n')) {
        const quint32 id = line.trimmed().toUInt();
        QByteArray name;
        // A window can vanish between the search and this question; it is then left out.
        if (!id || !runXdotool({ QStringLiteral("getwindowname"), QString::number(id) }, &name))
            continue;
        if (name.endsWith('\n'))
            name.chop(1);
        if (!name.isEmpty())
            windows.append({ id, QString::fromUtf8(name) });
    }
    return windows;
}

QStringList XvfbSession::visibleWindowTitles() const
{
    QStringList titles;
    for (const Window& window : visibleWindows())
        titles.append(window.title);
    return titles;
}

quint32 XvfbSession::findWindow(const QString& title) const
{
    for (const Window& window : visibleWindows()) {
        if (window.title == title)
            return window.id;
    }
    return 0;
}

quint32 XvfbSession::waitForWindow(const QString& title, const QProcess* owner, int timeoutMs) const
{
    quint32 found = 0;
    const bool ended = QTest::qWaitFor(
        [&] {
            found = findWindow(title);
            return found || (owner && owner->state() == QProcess::NotRunning);
        },
        timeoutMs);
    return ended ? found : 0;
}

bool XvfbSession::click(quint32 window, const QPoint& at) const
{
    return runXdotool({ QStringLiteral("mousemove"), QStringLiteral("--window"),
        QString::number(window), QString::number(at.x()), QString::number(at.y()),
        QStringLiteral("click"), QStringLiteral("1") });
}

bool XvfbSession::pressKey(quint32 window, const QString& key) const
{
    // xdotool sends a key through XTEST only when no window is named or the named one has the
    // focus, and otherwise as an XSendEvent; a press and release that took different ways would
    // leave the key held in the server, repeating into the next window.
    return runXdotool(
               { QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window) })
        && runXdotool({ QStringLiteral("key"), key });
}

bool XvfbSession::pressKeyInWindow(
    const QString& title, const QString& key, const QProcess* owner) const
{
    const quint32 window = waitForWindow(title, owner);
    return window && pressKey(window, key);
}

bool XvfbSession::closeWindow(quint32 window) const
{
    xcb_connection_t* connection = xcb_connect(displayName.toLocal8Bit().constData(), nullptr);
    const bool sent = !xcb_connection_has_error(connection) && sendDeleteWindow(connection, window);
    xcb_disconnect(connection);
    return sent;
}

QImage XvfbSession::grab(quint32 window) const
{
    QByteArray picture;
    if (!runTool(QStringLiteral("import"),
            { QStringLiteral("-window"), QString::number(window), QStringLiteral("png:-") },
            &picture))
        return QImage();
    return QImage::fromData(picture, "PNG");
}

bool XvfbSession::runXdotool(const QStringList& arguments, QByteArray* output) const
{
    return runTool(QStringLiteral("xdotool"), arguments, output);
}

bool XvfbSession::runTool(
    const QString& program, const QStringList& arguments, QByteArray* output) const
{
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), displayName);
    tool.setProcessEnvironment(environment);
    tool.setStandardErrorFile(QProcess::nullDevice());
    tool.start(program, arguments);
    if (!waitUntilEnded(tool, ToolTimeoutMs)) {
        tool.kill();
        tool.waitForFinished(ToolTimeoutMs);
        return false;
    }
    if (output)
        *output = tool.readAllStandardOutput();
    return tool.error() == QProcess::UnknownError && tool.exitStatus() == QProcess::NormalExit
        && tool.exitCode() == 0;
}
