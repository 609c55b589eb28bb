#pragma once
// What every page request must obey, for an engine whose own loader cannot ask
// the client per request (a browser engine's network process): the user agent
// to send and, while the client filters, the hosts that may be contacted. The
// client names where the rules come from and says when they changed; engines
// read them then and before each load they start.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/web/HostRule.h"

namespace platform::web {

struct RequestRules {
    std::string userAgent;  // "" keeps the engine's own agent
    // None: nothing is filtered. Otherwise a host passes when an entry matches it.
    std::optional<std::vector<std::string>> allowedHosts;

    // Whether a request to `host` must not reach it; a request without a host is not filtered.
    bool blocksHost(std::string_view host) const {
        return allowedHosts && !host.empty() && !hostAllowedBy(*allowedHosts, host);
    }

    bool operator==(const RequestRules&) const = default;
};

using RequestRulesSource = std::function<RequestRules()>;
using RequestRulesListener = std::function<void()>;

// Process-wide; none gives the empty rules (engine agent, no filtering).
void setRequestRulesSource(RequestRulesSource source);
RequestRules currentRequestRules();

// Any thread: the rules changed. The listener runs on the main thread.
void requestRulesChanged();
void setRequestRulesListener(RequestRulesListener listener);

}  // namespace platform::web
