#pragma once

#include <QDateTime>

// A deadline: the current time plus an interval, in force only while armed.
class DateTimeNotifier
{
public:
    DateTimeNotifier(int months, int days, int hours, int minutes);
    virtual ~DateTimeNotifier();

    QDateTime getNextDateTime() const;
    bool isExpired() const;
    void start();
    void stop();
    void restart();

    bool isArmed() const { return armed; }
    QDateTime getDueTime() const { return dueTime; }

private:
    bool armed = false;
    int months;
    int days;
    int hours;
    int minutes;
    QDateTime dueTime;
};
