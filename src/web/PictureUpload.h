#pragma once
// The picture upload's wire format: one multipart form with a text field
// "name" holding the field name and the JPEG file under that field name.
#include <optional>
#include <string>
#include <string_view>

namespace web {

inline constexpr std::string_view kUploadBoundary = "---------------------------14737809831466499882746641449";
inline constexpr double kUploadJpegQuality = 0.5;

// "picture1" for 1, "picture2" for 2, none for any other value.
std::optional<std::string> uploadFieldName(std::uint32_t filetxt);
// The "Content-Type" header's value.
std::string uploadContentType();
// The body; a missing field name is written as the missing-object text.
std::string uploadBody(const std::optional<std::string>& fieldName, std::string_view jpeg);

}  // namespace web
