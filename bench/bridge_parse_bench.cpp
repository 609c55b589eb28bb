// Costs of the bridge's address parsing and value decoding, against libcurl's
// URL API (curl_url_set + curl_url_get of the query) and curl_easy_unescape doing
// the same split and decode in the same run.
//
// Two shapes of address, each at 64 KB and 1 MB:
//  - "one value": one large value of escaped Chinese text (every byte escaped),
//    as a long shared text comes;
//  - "many values": ~200-byte escaped values under names p0, p1, ...
#include <benchmark/benchmark.h>

#include <curl/curl.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/net/Url.h"
#include "web/PercentCoding.h"
#include "web/TVKCallbackURL.h"

namespace {

// A 200-byte escaped value: 22 escaped three-byte characters and two letters.
std::string escapedValue200() {
    std::string text;
    for (int i = 0; i < 22; ++i) text += "\xE5\xBE\xAE";
    text += "ab";
    return web::addPercentEscapes(text);
}

enum Shape : int { kOneValue = 0, kManyValues = 1 };

std::string addressOf(Shape shape, std::size_t bytes) {
    const auto value = escapedValue200();
    std::string address = "qlbcallback://sharepyq?";
    if (shape == kOneValue) {
        address += "txt=";
        while (address.size() < bytes) address += value;
        return address + "&title=t";
    }
    for (int i = 0; address.size() < bytes; ++i) address += "p" + std::to_string(i) + "=" + value + "&";
    return address;
}

void setLabel(benchmark::State& state) {
    state.SetLabel(state.range(1) == kOneValue ? "one value" : "many values");
}

// What a dispatcher does with the URL the web view hands over: parse it into the
// command, then decode every value. With `parseUrlToo` the URL parse itself is
// included, as the libcurl peer parses too.
void parseAndDecode(benchmark::State& state, bool parseUrlToo) {
    const auto address = addressOf(Shape(state.range(1)), static_cast<std::size_t>(state.range(0)));
    const auto url = *platform::net::Url::parse(address);
    for (auto _ : state) {
        std::optional<platform::net::Url> fresh;
        if (parseUrlToo) fresh = platform::net::Url::parse(address);
        const TVKCallbackURL command(fresh ? *fresh : url);
        for (const auto& [name, value] : command.methodParams())
            benchmark::DoNotOptimize(web::decodeFromPercentEscapeString(value));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * address.size()));
    setLabel(state);
}

void BM_BridgeParseDecode(benchmark::State& state) { parseAndDecode(state, false); }
void BM_BridgeUrlParseDecode(benchmark::State& state) { parseAndDecode(state, true); }

// The peer: libcurl parses the address, hands out the query, and each value
// after its "=" is unescaped.
void BM_CurlUrlUnescape(benchmark::State& state) {
    const auto address = addressOf(Shape(state.range(1)), static_cast<std::size_t>(state.range(0)));
    CURLU* handle = curl_url();
    for (auto _ : state) {
        if (curl_url_set(handle, CURLUPART_URL, address.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
            state.SkipWithError("curl_url_set failed");
            break;
        }
        char* query = nullptr;
        curl_url_get(handle, CURLUPART_QUERY, &query, 0);
        const std::string_view params = query ? query : "";
        for (std::size_t start = 0; start <= params.size();) {
            auto amp = params.find('&', start);
            if (amp == std::string_view::npos) amp = params.size();
            const auto piece = params.substr(start, amp - start);
            if (const auto eq = piece.find('='); eq != std::string_view::npos) {
                const auto value = piece.substr(eq + 1);
                int length = 0;
                char* decoded = curl_easy_unescape(nullptr, value.data(), static_cast<int>(value.size()), &length);
                benchmark::DoNotOptimize(decoded);
                curl_free(decoded);
            }
            start = amp + 1;
        }
        curl_free(query);
    }
    curl_url_cleanup(handle);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * address.size()));
    setLabel(state);
}

void sizesAndShapes(benchmark::internal::Benchmark* b) {
    for (const int shape : {kOneValue, kManyValues})
        for (const int bytes : {64 << 10, 1 << 20}) b->Args({bytes, shape});
    b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_BridgeParseDecode)->Apply(sizesAndShapes);
BENCHMARK(BM_BridgeUrlParseDecode)->Apply(sizesAndShapes);
BENCHMARK(BM_CurlUrlUnescape)->Apply(sizesAndShapes);

}  // namespace
