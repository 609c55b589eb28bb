#pragma once
// Small text helpers shared by every layer.
#include <optional>
#include <string>
#include <string_view>

namespace platform {

using OptString = std::optional<std::string>;

// The text string formatting writes for a missing object.
inline std::string describe(const OptString& value) { return value ? *value : std::string("(null)"); }

bool isValidUtf8(std::string_view bytes);

// The platform's case-insensitive comparison of two UTF-8 texts: equal after
// Unicode case folding (ICU's full folding), so "ÄPFEL" equals "äpfel" and
// "ΣΟΦΙΑ" equals "σοφια". Texts that are not UTF-8 compare byte for byte.
bool equalsFoldingCase(std::string_view a, std::string_view b);

// Keeps ASCII letters, digits and the bytes of `keptPunctuation`; every other
// byte becomes "%" and two upper-case hexadecimal digits.
std::string percentEscape(std::string_view bytes, std::string_view keptPunctuation);

// Locale-independent "%f"-style formatting.
std::string formatDouble(double value, int decimals = 6);

}  // namespace platform
