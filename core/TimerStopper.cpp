/*
 * Stops a notifier for one scope; the notifier must outlive it.
 */
#include "TimerStopper.h"

#include "core/DateTimeNotifier.h"

TimerStopper::TimerStopper(DateTimeNotifier* notifier)
    : notifier(notifier)
{
    notifier->stop();
}

TimerStopper::~TimerStopper()
{
    notifier->start();
}
