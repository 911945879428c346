#pragma once

class DateTimeNotifier;

// Disarms a deadline for its own lifetime and arms it again, with the due time it had, when it
// ends.
class TimerStopper
{
public:
    explicit TimerStopper(DateTimeNotifier* notifier);
    virtual ~TimerStopper();

    TimerStopper(const TimerStopper&) = delete;
    TimerStopper& operator=(const TimerStopper&) = delete;

private:
    DateTimeNotifier* notifier;
};
