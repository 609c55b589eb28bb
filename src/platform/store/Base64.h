#pragma once
// Standard base64 (RFC 4648, with padding), used to hold arbitrary bytes in JSON.
#include <optional>
#include <string>
#include <string_view>

namespace platform::store {

std::string base64Encode(std::string_view bytes);
// nullopt for characters outside the alphabet, bad padding or a bad length.
std::optional<std::string> base64Decode(std::string_view text);

}  // namespace platform::store
