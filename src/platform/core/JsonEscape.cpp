#include "platform/core/JsonEscape.h"

namespace platform {
namespace {

// U+2028 and U+2029 in UTF-8 share these two leading bytes.
constexpr char kSeparatorLead0 = '\xE2';
constexpr char kSeparatorLead1 = '\x80';

void appendControl(std::string& out, unsigned char c) {
    switch (c) {
        case '\b': out += "\\b"; return;
        case '\f': out += "\\f"; return;
        case '\n': out += "\\n"; return;
        case '\r': out += "\\r"; return;
        case '\t': out += "\\t"; return;
        default: break;
    }
    constexpr char kHex[] = "0123456789abcdef";
    out += "\\u00";
    out.push_back(kHex[c >> 4]);
    out.push_back(kHex[c & 0x0F]);
}

}  // namespace

std::string jsonEscape(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const char ch = utf8[i];
        const auto c = static_cast<unsigned char>(ch);
        if (ch == '"' || ch == '\\') {
            out.push_back('\\');
            out.push_back(ch);
        } else if (c < 0x20) {
            appendControl(out, c);
        } else if (ch == kSeparatorLead0 && i + 2 < utf8.size() && utf8[i + 1] == kSeparatorLead1 &&
                   (utf8[i + 2] == '\xA8' || utf8[i + 2] == '\xA9')) {
            // The check i + 2 < size makes sure both trailing bytes exist; i += 2 then skips them,
            // so the loop's ++i lands just past the sequence.
            out += utf8[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
            i += 2;
        } else {
            out.push_back(ch);
        }
    }
    return out;
}

}  // namespace platform
