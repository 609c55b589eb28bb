/*
 * Fetches a picture's bytes in one blocking load. An address that does not parse or is not http or
 * https gives none, and so does a failed load.
 */
#include "services/PictureFetch.h"

#include "platform/net/UrlLoader.h"

namespace services {

std::optional<std::string> fetchPicture(const std::string& address) {
    const auto url = platform::net::Url::parse(address);
    if (!url || !(url->hasScheme("http") || url->hasScheme("https"))) return std::nullopt;
    platform::net::UrlRequest request;
    request.url = *url;
    request.timeoutSeconds = kPictureFetchTimeout;
    platform::net::UrlLoader::LoadOptions options;
    options.maxBytes = kPictureMaxBytes;
    auto result = platform::net::UrlLoader::loadSync(request, options);
    // Only statuses 200 to 299 pass, so a 199 or a 300 answer gives none.
    if (!result.ok() || result.response->statusCode < 200 || result.response->statusCode >= 300) return std::nullopt;
    return std::move(result.data);
}

}  // namespace services
