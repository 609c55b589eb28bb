// Feeds arbitrary bytes to the bridge address parser and the percent decoder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/core/Text.h"
#include "platform/net/Url.h"
#include "web/PercentCoding.h"
#include "web/TVKCallbackURL.h"

namespace {

// Aborts so the fuzzer records the current input as a crash; every property below is checked this
// way.
void check(bool condition) {
    if (!condition) std::abort();
}

// Decoding may fail, but when it succeeds the result must be valid UTF-8 and no longer than its
// input; any valid UTF-8 text must also come back unchanged after escaping and then decoding.
void checkDecoding(const std::string& value) {
    const auto decoded = web::decodeFromPercentEscapeString(value);
    if (decoded) {
        check(platform::isValidUtf8(*decoded));
        check(decoded->size() <= value.size());
    }
    if (platform::isValidUtf8(value)) {
        const auto roundTrip = web::decodeFromPercentEscapeString(web::addPercentEscapes(value));
        check(roundTrip && *roundTrip == value);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view address(reinterpret_cast<const char*>(data), size);
    checkDecoding(std::string(address));
    // Only what the URL parser accepts reaches the bridge.
    const auto parsed = platform::net::Url::parse(address);
    if (!parsed) return 0;
    const TVKCallbackURL url(*parsed);
    // Each listed parameter must stay within the piece cap and be free of separators, its name
    // must find the same value again, and its value must pass the same decoding checks.
    check(url.methodParams().size() <= TVKCallbackURL::kMaxParamPieces);
    for (const auto& [name, value] : url.methodParams()) {
        check(name.find('&') == std::string::npos);
        check(value.find('&') == std::string::npos && value.find('=') == std::string::npos);
        check(url.getParamNamed(name) == value);
        checkDecoding(std::string(value));
    }
    return 0;
}
