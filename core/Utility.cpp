/*
 * Stateless helpers for version texts, time stamps, file names and padded numbers.
 */
#include "Utility.h"

#include <QFileInfo>
#include <QLocale>
#include <QStringList>

QString getMajorMinor(const QString& version)
{
    const QStringList parts = version.split(QLatin1Char('.'));
    if (parts.size() < 2)
        return version;
    // One arg call fills both places, so a "%2" within the first part is not taken for a
    // placeholder.
    return QStringLiteral("%1.%2").arg(parts.at(0), parts.at(1));
}

int compareMajorMinor(const QString& a, const QString& b)
{
    const QString left = getMajorMinor(a);
    const QString right = getMajorMinor(b);
    if (left < right)
        return -1;
    return left == right ? 0 : 1;
}

QString getCurrentDateTimeString()
{
    return getDateTimeString(QDateTime::currentDateTime());
}

QString getDateTimeString(const QDateTime& dateTime)
{
    // ASCII digits whatever the user's locale: the text is stored, compared and read back.
    return QLocale::c().toString(dateTime, QStringLiteral("yyyy/MM/dd hh:mm:ss"));
}

QString getFileName(const QString& path)
{
    return QFileInfo(path).fileName();
}

// The width is a minimum: 7 at width 3 gives "007", while 1234 stays "1234".
QString formatZeroPadded(int value, int width)
{
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}
