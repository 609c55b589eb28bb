#pragma once
// Random (version 4) UUIDs in the upper-case 8-4-4-4-12 text form.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace platform::store {

// Fills the buffer with random bytes; false when the source fails.
using RandomFill = std::function<bool(std::span<std::uint8_t>)>;

// Bytes from getrandom(2); nullopt when the random source fails.
std::optional<std::string> createUuidString();
std::optional<std::string> createUuidString(const RandomFill& fill);

}  // namespace platform::store
