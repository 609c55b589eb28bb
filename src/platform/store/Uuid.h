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

// Bytes from the process's random source (getrandom(2) unless a driver set
// another); nullopt when the source fails.
std::optional<std::string> createUuidString();
std::optional<std::string> createUuidString(const RandomFill& fill);

// Driver face: the random source behind createUuidString(), e.g. one that
// fails, as on a device where no UUID can be made. None restores getrandom(2).
void setUuidRandomSource(RandomFill fill);

// True for 36 characters: hexadecimal digits (either case) in groups of 8, 4,
// 4, 4 and 12 joined by hyphens.
bool isUuidText(std::string_view text);

}  // namespace platform::store
