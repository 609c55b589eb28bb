#pragma once
// Percent escapes of bridge parameter values.
#include <optional>
#include <string>
#include <string_view>

namespace web {

// Replaces every "%" + two hex digits (either case) by that byte, once; "+" stays "+".
// The result may be any bytes; none when a "%" lacks two hex digits.
std::optional<std::string> decodePercentEscapedBytes(std::string_view text);

// The same for text: none when the input is none, a "%" lacks two hex digits, or the bytes are not UTF-8.
std::optional<std::string> decodeFromPercentEscapeString(std::optional<std::string_view> raw);

// Keeps ASCII letters, digits and ! $ & ' ( ) * + , - . / : ; = ? @ _ ~ ; every other
// byte (including "%" and "#") becomes "%XX" with upper-case hex.
std::string addPercentEscapes(std::string_view utf8);

}  // namespace web
