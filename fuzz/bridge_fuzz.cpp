// Feeds arbitrary bytes to the bridge address parser and the percent decoder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Text.h"
#include "web/PercentCoding.h"
#include "web/TVKCallbackURL.h"

namespace {

// The host the way a URL parser would roughly see it: after "://" up to "/", "?" or "#".
std::optional<std::string> hostOf(std::string_view address) {
    const auto scheme = address.find("://");
    if (scheme == std::string_view::npos) return std::nullopt;
    const auto rest = address.substr(scheme + 3);
    return std::string(rest.substr(0, rest.find_first_of("/?#")));
}

void check(bool condition) {
    if (!condition) std::abort();
}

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
    const TVKCallbackURL url(hostOf(address), address);
    check(url.methodParams().size() <= TVKCallbackURL::kMaxParamPieces);
    for (const auto& [name, value] : url.methodParams()) {
        check(name.find('&') == std::string::npos);
        check(value.find('&') == std::string::npos && value.find('=') == std::string::npos);
        check(url.getParamNamed(name) == value);
        checkDecoding(value);
    }
    checkDecoding(std::string(address));
    return 0;
}
