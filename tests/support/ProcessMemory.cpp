/*
 * Reads resident memory figures from Linux's /proc status files and measures how far a later peak
 * lies above a starting figure. Resetting the peak comes first, or memory used before the measured
 * operation would count as its cost.
 */
#include "ProcessMemory.h"

#include <QFile>

namespace ProcessMemory {

namespace {
qint64 statusValue(const QByteArray& key, const QString& process = QStringLiteral("self"))
{
    QFile status(QStringLiteral("/proc/%1/status").arg(process));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // The key includes its colon, so a line "VmRSS:    5120 kB" is cut to "5120 kB" and gives
        // 5120.
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}
} // namespace

bool resetPeak()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    // "5" resets the peak resident size to the present one.
    return clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
}

qint64 peakKiB()
{
    return statusValue("VmHWM:");
}

qint64 currentKiB()
{
    return statusValue("VmRSS:");
}

qint64 peakKiBOf(qint64 processId)
{
    return statusValue("VmHWM:", QString::number(processId));
}

qint64 startRise()
{
    return resetPeak() ? currentKiB() : -1;
}

QString riseBeyond(qint64 startKiB, qint64 boundKiB)
{
#if defined(__SANITIZE_ADDRESS__)
    Q_UNUSED(startKiB)
    Q_UNUSED(boundKiB)
    return QString();
#else
    // The -1 of a failed startRise would otherwise pass as a start figure.
    if (startKiB < 0)
        return QStringLiteral("the peak resident memory cannot be reset");
    const qint64 rise = peakKiB() - startKiB;
    return rise < boundKiB ? QString() : QStringLiteral("%1 KiB more").arg(rise);
#endif
}

} // namespace ProcessMemory
