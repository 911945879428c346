#pragma once

#include <QDateTime>

#include <functional>

// A deadline: the current time plus an interval, in force only while armed.
class DateTimeNotifier
{
public:
    // The source of the current local date-time; tests set a clock of their own.
    using Clock = std::function<QDateTime()>;

    DateTimeNotifier(int months, int days, int hours, int minutes,
        const Clock& clock = &QDateTime::currentDateTime);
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
    Clock clock;
};
