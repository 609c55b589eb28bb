// Feeds arbitrary bytes to the XML reader the way the update description is
// read: document element, "update" child, the seven values and their texts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/xml/XmlDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto document = platform::xml::XmlDocument::parse(bytes);
    const auto root = document.rootElement();
    if (!root) return 0;
    if (size > platform::xml::XmlDocument::kMaxBytes) std::abort();
    const auto update = root->child("update");
    if (!update) return 0;
    for (const char* name : {"version", "minversion", "url", "title", "text", "button1", "button2"}) {
        const auto element = update->child(name);
        if (!element) continue;
        const auto value = element->attribute("value");
        const auto text = element->text();
        // A text is trimmed: it never starts or ends with a blank.
        if (!text.empty() && (text.front() == ' ' || text.back() == ' ' || text.front() == '\n' || text.back() == '\n'))
            std::abort();
        if (value.size() > size || text.size() > size) std::abort();
    }
    return 0;
}
