#pragma once
// Integer values of page-supplied text, read the way the platform reads them:
// leading white space (space, \t, \n, \r, \f, \v) skipped, optional "+" or "-", then
// the leading decimal digits. No digits or no text gives 0; overflow clamps to the
// type's range. Never throws.
#include <cstdint>
#include <optional>
#include <string>

namespace web {

long long integerValue(const std::optional<std::string>& text);

std::int32_t int32Value(const std::optional<std::string>& text);

// The value clamped to an unsigned 32-bit field's range: negative values give 0,
// values above UINT32_MAX give UINT32_MAX.
std::uint32_t uint32Value(const std::optional<std::string>& text);

}  // namespace web
