#pragma once
// Fetching a picture a page names: only http and https addresses, with a
// time-out and a size cap; every other address and every failure gives none.
#include <cstddef>
#include <optional>
#include <string>

namespace services {

inline constexpr double kPictureFetchTimeout = 20;
inline constexpr std::size_t kPictureMaxBytes = 8 * 1024 * 1024;

// The bytes of a 2xx answer for an http or https address.
std::optional<std::string> fetchPicture(const std::string& address);

}  // namespace services
