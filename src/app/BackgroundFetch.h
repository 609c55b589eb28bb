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

struct FetchedDocument {
    std::string bytes;
    std::string mimeType;  // as the answer declared it (lower case)
};

std::optional<FetchedDocument> fetchDocument(const std::string& address, std::size_t maxBytes, double timeoutSeconds);

// The domain list's text: a document declared "text/html" is no list (a Wi-Fi
// log-in page answers every address with one), and neither are bytes that are
// not UTF-8. None when the fetch brings nothing usable.
std::optional<std::string> domainListText(std::optional<FetchedDocument> document);

}  // namespace app
