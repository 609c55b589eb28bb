#pragma once
// The allow-list's match rule for the browser engine's web process extension,
// which cannot call into the client: the same rule as the client's domain list
// (a test holds the two to each other). An entry matches a host
// when it is non-empty and occurs in it on label boundaries, starting at the
// host's start or after a ".", ending at its end or before a "." (case-sensitive).
// A host longer than a host name may be matches nothing.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform::web {

// The limits of a host name: 253 bytes (a final dot not counted), 63 per label.
inline constexpr std::size_t kMaxHostBytes = 253;
inline constexpr std::size_t kMaxLabelBytes = 63;

// Whether `host` is within those limits; a longer one is no host name at all.
inline bool hostFitsNameLimits(std::string_view host) {
    if (host.ends_with('.')) host.remove_suffix(1);
    if (host.size() > kMaxHostBytes) return false;
    for (std::size_t start = 0;;) {
        const auto dot = host.find('.', start);
        if ((dot == std::string_view::npos ? host.size() : dot) - start > kMaxLabelBytes) return false;
        if (dot == std::string_view::npos) return true;
        start = dot + 1;
    }
}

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
    if (!hostFitsNameLimits(host)) return false;
    for (const auto& entry : entries)
        if (hostEntryMatches(entry, host)) return true;
    return false;
}

}  // namespace platform::web
