/*
 * Fetches a small document synchronously and filters domain-list text. fetchDocument gives bytes
 * and MIME type only for a 2xx answer within the byte cap; domainListText keeps that result only
 * when it is not declared HTML and is valid UTF-8.
 */
#include "app/BackgroundFetch.h"

#include "platform/core/Text.h"
#include "platform/net/UrlLoader.h"

namespace app {

std::optional<FetchedDocument> fetchDocument(const std::string& address, std::size_t maxBytes, double timeoutSeconds) {
    const auto url = platform::net::Url::parse(address);
    if (!url) return std::nullopt;
    platform::net::UrlRequest request(*url);
    request.timeoutSeconds = timeoutSeconds;
    platform::net::UrlLoader::LoadOptions options;
    options.maxBytes = maxBytes;
    auto result = platform::net::UrlLoader::loadSync(request, options);
    if (!result.ok()) return std::nullopt;
    const int status = result.response->statusCode;
    // The byte cap is checked again here as well as being handed to the loader.
    if (status < 200 || status > 299 || result.data.size() > maxBytes) return std::nullopt;
    return FetchedDocument{std::move(result.data), result.response->mimeType};
}

std::optional<std::string> domainListText(std::optional<FetchedDocument> document) {
    if (!document || document->mimeType == "text/html" || !platform::isValidUtf8(document->bytes)) return std::nullopt;
    return std::move(document->bytes);
}

}  // namespace app
