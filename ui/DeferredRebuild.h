#pragma once

#include <functional>

// Runs the rebuild of a list at once or, while flows started from the list's entries run, once
// the last of them has ended. Those flows wait in modal boxes and dialogs whose nested event
// loops deliver timed refreshes and carry out deferred deletions at once: a rebuild then would
// destroy the entry, and what its flow works with, under the running flow.
class DeferredRebuild
{
public:
    explicit DeferredRebuild(std::function<void()> rebuild);

    DeferredRebuild(const DeferredRebuild&) = delete;
    DeferredRebuild& operator=(const DeferredRebuild&) = delete;

    // Requests made while flows run give one rebuild, after the last flow.
    void request();
    bool isFlowRunning() const { return runningFlows > 0; }

    // Marks a flow for its own lifetime. An entry holds one for the whole of the handler that
    // may start a flow, so that the rebuild runs when nothing of the entry is left on the stack
    // but the end of that handler; the entry itself must then go by deferred deletion. A null
    // owner marks nothing.
    class Flow
    {
    public:
        explicit Flow(DeferredRebuild* owner);
        ~Flow();

        Flow(const Flow&) = delete;
        Flow& operator=(const Flow&) = delete;

    private:
        DeferredRebuild* owner;
    };

private:
    std::function<void()> rebuild;
    int runningFlows = 0;
    bool requested = false;
};
