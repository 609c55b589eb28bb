#pragma once
// One synchronous fetch of a small document for a background task: the body
// of a 2xx answer within a size cap; anything else (no connection, time-out,
// another status, a larger body) counts as no answer. Never cached.
#include <cstddef>
#include <optional>
#include <string>

namespace app {

inline constexpr std::size_t kMaxUpdateDescriptionBytes = 1024 * 1024;
inline constexpr std::size_t kMaxDomainListBytes = 64 * 1024;

std::optional<std::string> fetchDocument(const std::string& address, std::size_t maxBytes, double timeoutSeconds);

}  // namespace app
