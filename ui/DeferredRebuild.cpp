/*
 * Counts running flows and folds the requests made meanwhile into one flag, which the last Flow to
 * end acts on.
 */
#include "DeferredRebuild.h"

#include <utility>

DeferredRebuild::DeferredRebuild(std::function<void()> rebuild)
    : rebuild(std::move(rebuild))
{
}

void DeferredRebuild::request()
{
    if (isFlowRunning()) {
        requested = true;
        return;
    }
    rebuild();
}

DeferredRebuild::Flow::Flow(DeferredRebuild* owner)
    : owner(owner)
{
    if (owner)
        ++owner->runningFlows;
}

DeferredRebuild::Flow::~Flow()
{
    if (!owner || --owner->runningFlows > 0 || !owner->requested)
        return;
    // Cleared first, so a request deferred during the rebuild is kept.
    owner->requested = false;
    owner->rebuild();
}
