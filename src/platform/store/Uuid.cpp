/*
 * Makes version 4 UUID text from 16 bytes taken from a replaceable process-wide random source,
 * falling back to getrandom(2) when none is set, and checks text for the UUID shape.
 */
#include "platform/store/Uuid.h"

#include <array>
#include <cerrno>
#include <sys/random.h>

#include "platform/core/ProcessWide.h"

namespace platform::store {
namespace {

// getrandom can return fewer bytes than asked or fail with EINTR, so it is called until the buffer
// is full; any other error gives false.
bool fillFromSystem(std::span<std::uint8_t> buffer) {
    std::size_t filled = 0;
    while (filled < buffer.size()) {
        const ssize_t got = ::getrandom(buffer.data() + filled, buffer.size() - filled, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        filled += static_cast<std::size_t>(got);
    }
    return true;
}

ProcessWide<RandomFill>& randomSource() {
    static ProcessWide<RandomFill> source;
    return source;
}

}  // namespace

void setUuidRandomSource(RandomFill fill) { randomSource().set(std::move(fill)); }

std::optional<std::string> createUuidString() {
    // A local copy of the current source; an empty one means the system source is used.
    const RandomFill fill = randomSource().get();
    return createUuidString(fill ? fill : RandomFill(fillFromSystem));
}

std::optional<std::string> createUuidString(const RandomFill& fill) {
    std::array<std::uint8_t, 16> bytes{};
    if (!fill(bytes)) return std::nullopt;
    // Forces the version and variant bits: a byte 6 of 0xC7 becomes 0x47 and a byte 8 of 0xFF
    // becomes 0xBF; all other bits stay random.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Hyphens before bytes 4, 6, 8 and 10 give digit groups of 8, 4, 4, 4 and 12: 32 digits
        // plus 4 hyphens make 36 characters.
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        text += kHex[bytes[i] >> 4];
        text += kHex[bytes[i] & 0x0F];
    }
    return text;
}

bool isUuidText(std::string_view text) {
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Hyphens sit at character positions 8, 13, 18 and 23, where createUuidString puts them;
        // every other position must be a hex digit.
        const bool hyphenPlace = i == 8 || i == 13 || i == 18 || i == 23;
        const bool hex = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
        if (hyphenPlace ? c != '-' : !hex) return false;
    }
    return true;
}

}  // namespace platform::store
