/*
 * Holds the process-wide rules source and change listener. Reading the rules calls the source each
 * time, and a change notice runs the listener on the main thread.
 */
#include "platform/web/RequestRules.h"

#include "platform/core/ProcessWide.h"
#include "platform/runloop/RunLoop.h"

namespace platform::web {

namespace {
ProcessWide<RequestRulesSource> gSource;
ProcessWide<RequestRulesListener> gListener;
}  // namespace

void setRequestRulesSource(RequestRulesSource source) { gSource.set(std::move(source)); }

RequestRules currentRequestRules() {
    const auto source = gSource.get();
    // With no source the rules are the defaults: an empty agent and no filtering.
    return source ? source() : RequestRules{};
}

void setRequestRulesListener(RequestRulesListener listener) { gListener.set(std::move(listener)); }

void requestRulesChanged() {
    performOnMain(
        [] {
            if (const auto listener = gListener.get()) listener();
        },
        false);
}

}  // namespace platform::web
