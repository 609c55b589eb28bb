#include "platform/core/Text.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/core/SharedLibrary.h"

namespace platform {

std::string percentEscape(std::string_view bytes, std::string_view keptPunctuation) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        const bool alnum = (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
        if (alnum || keptPunctuation.find(c) != std::string_view::npos) {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
    }
    return out;
}

namespace {

// ICU's Unicode case folding, loaded the first time text is compared that way.
struct CaseFolding {
    decltype(&u_strFromUTF8) fromUtf8 = nullptr;
    decltype(&u_strCaseCompare) compare = nullptr;
};

// Null when the library or one of its calls is missing.
const CaseFolding* caseFolding() {
    static const std::optional<CaseFolding> calls = []() -> std::optional<CaseFolding> {
        const SharedLibrary icu("libicuuc.so." PANDORI_STRINGIFY(U_ICU_VERSION_MAJOR_NUM));
        CaseFolding found;
        if (!icu.bind(found.fromUtf8, PANDORI_STRINGIFY(u_strFromUTF8)) ||
            !icu.bind(found.compare, PANDORI_STRINGIFY(u_strCaseCompare)))
            return std::nullopt;
        return found;
    }();
    return calls ? &*calls : nullptr;
}

// UTF-16 for ICU; none when the bytes are not UTF-8.
std::optional<std::u16string> toUtf16(const CaseFolding& icu, std::string_view bytes) {
    if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    icu.fromUtf8(nullptr, 0, &length, bytes.data(), static_cast<int32_t>(bytes.size()), &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return std::nullopt;
    std::u16string text(static_cast<std::size_t>(length), u'\0');
    status = U_ZERO_ERROR;
    icu.fromUtf8(text.data(), length, nullptr, bytes.data(), static_cast<int32_t>(bytes.size()), &status);
    if (U_FAILURE(status)) return std::nullopt;
    return text;
}
}  // namespace

bool equalsFoldingCase(std::string_view a, std::string_view b) {
    if (a == b) return true;
    const CaseFolding* const icu = caseFolding();
    if (!icu) return false;
    const auto wideA = toUtf16(*icu, a);
    const auto wideB = toUtf16(*icu, b);
    if (!wideA || !wideB) return false;
    UErrorCode status = U_ZERO_ERROR;
    const int32_t order = icu->compare(wideA->data(), static_cast<int32_t>(wideA->size()), wideB->data(),
                                       static_cast<int32_t>(wideB->size()), U_FOLD_CASE_DEFAULT, &status);
    return U_SUCCESS(status) && order == 0;
}

bool isValidUtf8(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = p + bytes.size();
    while (p < end) {
        const unsigned c = *p;
        if (c < 0x80) {
            // A run of ASCII goes eight bytes at a time.
            for (++p; end - p >= 8; p += 8) {
                std::uint64_t word;
                std::memcpy(&word, p, 8);
                if (word & 0x8080808080808080ULL) break;
            }
            continue;
        }
        // The well-formed sequences: the lead byte gives the length and the range of
        // the second byte, which rules out overlong forms, surrogates and values
        // past U+10FFFF; later bytes are plain continuation bytes.
        std::ptrdiff_t extra;
        unsigned lowest = 0x80, highest = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            if (c == 0xE0) lowest = 0xA0;
            if (c == 0xED) highest = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            if (c == 0xF0) lowest = 0x90;
            if (c == 0xF4) highest = 0x8F;
        } else {
            return false;
        }
        if (end - p <= extra || p[1] < lowest || p[1] > highest) return false;
        for (std::ptrdiff_t k = 2; k <= extra; ++k)
            if ((p[k] & 0xC0) != 0x80) return false;
        p += extra + 1;
    }
    return true;
}

std::string formatDouble(double value, int decimals) {
    // snprintf honours LC_NUMERIC; we never change it from "C", but build the
    // text by hand for the decimal point to be safe.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    std::string text(buffer);
    for (char& ch : text)
        if (ch == ',') ch = '.';
    return text;
}

}  // namespace platform
