/*
 * Builds the parts of a multipart/form-data picture upload: a field name chosen by number, a
 * content type that carries the fixed boundary, and a two-part body. The body holds a text part
 * named "name" and a file part holding the JPEG bytes.
 */
#include "web/PictureUpload.h"

#include <cstdint>

#include "platform/core/Text.h"

namespace web {

// Any value other than 1 or 2, zero included, yields no field name.
std::optional<std::string> uploadFieldName(std::uint32_t filetxt) {
    if (filetxt == 1) return "picture1";
    if (filetxt == 2) return "picture2";
    return std::nullopt;
}

std::string uploadContentType() { return "multipart/form-data; boundary=" + std::string(kUploadBoundary); }

std::string uploadBody(const std::optional<std::string>& fieldName, std::string_view jpeg) {
    const std::string boundary(kUploadBoundary);
    const std::string name = platform::describe(fieldName);
    std::string body;
    body.reserve(jpeg.size() + 512);
    // The body opens with CRLF before the first boundary line, and each part starts with "--" plus
    // the boundary; the closing boundary adds a trailing "--".
    body += "\r\n--" + boundary + "\r\n";
    body += "Content-Disposition: form-data; name=\"name\"\r\n\r\n";
    body += name;
    body += "\r\n--" + boundary + "\r\n";
    body += "Content-Disposition: form-data; name=\"" + name + "\"; filename=\"upload.jpg\"\r\n";
    body += "Content-Type: application/octet-stream\r\n\r\n";
    body += jpeg;
    body += "\r\n--" + boundary + "--\r\n";
    return body;
}

}  // namespace web
