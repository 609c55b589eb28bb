#pragma once
// Whether bytes are a well-formed XML 1.0 document in UTF-8: libxml2 checks the
// document (no tree is built, no network, no DTD loaded, no entity substituted);
// before it, the bytes must be valid UTF-8 (a UTF-8 byte order mark allowed)
// without NUL, and an XML declaration may name no encoding but UTF-8.
#include <string_view>

namespace platform::xml {

bool isWellFormedUtf8Xml(std::string_view bytes);

}  // namespace platform::xml
