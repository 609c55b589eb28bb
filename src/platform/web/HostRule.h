#pragma once
// The allow-list's match rule for the browser engine's web process extension,
// which cannot call into the client: the same rule as the client's domain list
// (a test holds the two to each other). An entry matches a host
// when it is non-empty and occurs in it on label boundaries, starting at the
// host's start or after a ".", ending at its end or before a "." (case-sensitive).
#include <string>
#include <string_view>
#include <vector>

namespace platform::web {

inline bool hostEntryMatches(std::string_view entry, std::string_view host) {
    if (entry.empty()) return false;
    for (auto at = host.find(entry); at != std::string_view::npos; at = host.find(entry, at + 1)) {
        const auto end = at + entry.size();
        const bool startsLabel = at == 0 || host[at - 1] == '.';
        const bool endsLabel = end == host.size() || host[end] == '.';
        if (startsLabel && endsLabel) return true;
    }
    return false;
}

inline bool hostAllowedBy(const std::vector<std::string>& entries, std::string_view host) {
    for (const auto& entry : entries)
        if (hostEntryMatches(entry, host)) return true;
    return false;
}

}  // namespace platform::web
