/*
 * Sets a due time from the clock at construction and again on restart, whereas start and stop only
 * switch the arming and leave the due time alone.
 */
#include "DateTimeNotifier.h"

DateTimeNotifier::DateTimeNotifier(int months, int days, int hours, int minutes, const Clock& clock)
    : months(months)
    , days(days)
    , hours(hours)
    , minutes(minutes)
    , clock(clock)
{
    // Set in the body because getNextDateTime needs clock, which is initialized after dueTime.
    dueTime = getNextDateTime();
}

DateTimeNotifier::~DateTimeNotifier() = default;

QDateTime DateTimeNotifier::getNextDateTime() const
{
    const qint32 seconds = (hours * 60 + minutes) * 60;
    return clock().addMonths(months).addDays(days).addSecs(seconds);
}

bool DateTimeNotifier::isExpired() const
{
    return armed && dueTime < clock();
}

void DateTimeNotifier::start()
{
    armed = true;
}

void DateTimeNotifier::stop()
{
    armed = false;
}

void DateTimeNotifier::restart()
{
    dueTime = getNextDateTime();
    armed = true;
}
