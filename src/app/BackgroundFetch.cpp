#include "app/BackgroundFetch.h"

#include "platform/net/UrlLoader.h"

namespace app {

std::optional<std::string> fetchDocument(const std::string& address, std::size_t maxBytes, double timeoutSeconds) {
    const auto url = platform::net::Url::parse(address);
    if (!url) return std::nullopt;
    platform::net::UrlRequest request(*url);
    request.timeoutSeconds = timeoutSeconds;
    platform::net::UrlLoader::LoadOptions options;
    options.maxBytes = maxBytes;
    auto result = platform::net::UrlLoader::loadSync(request, options);
    if (!result.ok()) return std::nullopt;
    const int status = result.response->statusCode;
    if (status < 200 || status > 299 || result.data.size() > maxBytes) return std::nullopt;
    return std::move(result.data);
}

}  // namespace app
