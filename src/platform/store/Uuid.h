#pragma once
// Random (version 4) UUIDs in the upper-case 8-4-4-4-12 text form.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform::store {

// Fills the buffer with random bytes; false when the source fails.
using RandomFill = std::function<bool(std::span<std::uint8_t>)>;

// Bytes from getrandom(2); nullopt when the random source fails.
std::optional<std::string> createUuidString();
std::optional<std::string> createUuidString(const RandomFill& fill);

// True for 36 characters: hexadecimal digits (either case) in groups of 8, 4,
// 4, 4 and 12 joined by hyphens.
bool isUuidText(std::string_view text);

}  // namespace platform::store
