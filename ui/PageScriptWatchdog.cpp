#include "PageScriptWatchdog.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QWebSettings>

#include <atomic>

#include "launcher/ApplLauncher.h"

namespace {
// The engine starts its watchdog with this limit when the variable is set as it starts, and only
// then.
const char* const LimitVariable = "JSC_watchdog";
// The object that carries each timer of the engine's watchdog on the watchdog's own thread.
const char* const WatchdogTimerClass = "WTF::WorkQueue::WorkItemQt";

// When the main thread began its latest event, and whether it waits for events since. Every event
// passes here before it is handled, so a script that runs past the limit holds its event that
// long.
std::atomic<qint64> mainEventStart { 0 };
std::atomic<bool> mainWaiting { true };
std::atomic<qint64> reportedEventStart { 0 };

qint64 now()
{
    return QDeadlineTimer::current(Qt::PreciseTimer).deadline();
}

// The engine is built without type information, which the undefined-behaviour checker takes for
// an object of no type at all.
__attribute__((no_sanitize("vptr"))) bool isWatchdogTimer(const QObject* receiver)
{
    return qstrcmp(receiver->metaObject()->className(), WatchdogTimerClass) == 0;
}

// Qt may end a coarse timer up to 5% of its interval early and on a whole millisecond, and the
// engine's watchdog asks for whole milliseconds of a deadline that it keeps in microseconds. A
// timer that ends before that deadline is taken for a stale one and not set again, which would
// leave the script running for good; held back by that much, it never ends early.
void waitOutEarlyEnd(const QObject* receiver, int timerId)
{
    int interval = 0;
    for (const QAbstractEventDispatcher::TimerInfo& timer :
        QAbstractEventDispatcher::instance()->registeredTimers(const_cast<QObject*>(receiver))) {
        if (timer.timerId == timerId)
            interval = timer.interval;
    }
    QThread::msleep(ulong(interval / 16 + 4));
}

// When the watchdog's timer ends while one event of the main thread has lasted the limit, a
// script has held the window that long, and the engine stops it at its next check.
void reportStopOnce()
{
    const qint64 start = mainEventStart.load();
    if (mainWaiting || now() - start < PageScriptWatchdog::TimeLimit
        || reportedEventStart.exchange(start) == start)
        return;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [] {
            ApplLauncher::writeToLog(
                QStringLiteral("PageScriptWatchdog: Stopped a page script that ran past %1 ms")
                    .arg(PageScriptWatchdog::TimeLimit));
        },
        Qt::QueuedConnection);
}

bool beforeEvent(void** data)
{
    const auto* receiver = static_cast<const QObject*>(data[0]);
    const auto* event = static_cast<const QEvent*>(data[1]);
    if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
        mainEventStart = now();
        mainWaiting = false;
        return false;
    }
    if (event->type() != QEvent::Timer || !isWatchdogTimer(receiver))
        return false;
    waitOutEarlyEnd(receiver, static_cast<const QTimerEvent*>(event)->timerId());
    reportStopOnce();
    return false;
}

// The engine reads its options once, as its first settings or page are made.
void startEngineWithLimit()
{
    const bool userSet = qEnvironmentVariableIsSet(LimitVariable);
    const QByteArray userValue = qgetenv(LimitVariable);
    qputenv(LimitVariable, QByteArray::number(PageScriptWatchdog::TimeLimit));
    QWebSettings::globalSettings();
    // Programs that the launcher starts, browsers among them, read the same variable.
    if (userSet)
        qputenv(LimitVariable, userValue);
    else
        qunsetenv(LimitVariable);
}
} // namespace

namespace PageScriptWatchdog {

void arm()
{
    static bool armed = false;
    if (armed)
        return;
    armed = true;
    startEngineWithLimit();
    QObject::connect(QAbstractEventDispatcher::instance(QCoreApplication::instance()->thread()),
        &QAbstractEventDispatcher::aboutToBlock, [] { mainWaiting = true; });
    QInternal::registerCallback(QInternal::EventNotifyCallback, beforeEvent);
}

} // namespace PageScriptWatchdog
