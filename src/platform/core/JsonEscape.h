#pragma once
// Escaping of UTF-8 text for use inside a JSON (and JavaScript) string literal.
#include <string>
#include <string_view>

namespace platform {

// Escapes '"', '\\', control characters below 0x20 (\b \f \n \r \t or \u00XX) and
// U+2028 / U+2029, which end a JavaScript line. Every other byte is kept as it is.
std::string jsonEscape(std::string_view utf8);

}  // namespace platform
