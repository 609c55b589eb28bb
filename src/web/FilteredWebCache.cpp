#include "web/FilteredWebCache.h"

#include "web/DomainList.h"

using platform::net::CachedUrlResponse;

std::shared_ptr<const CachedUrlResponse> FilteredWebCache::cachedResponseForRequest(
    const platform::net::UrlRequest& request) {
    // One list for the whole test, even if a fetch replaces it meanwhile.
    const auto& url = request.url;
    if (!url.hasHost() || web::domainListAllows(url.host())) return UrlCache::cachedResponseForRequest(request);
    return blockedAnswer(url);
}

std::shared_ptr<const CachedUrlResponse> FilteredWebCache::blockedAnswer(const platform::net::Url& url) {
    auto answer = std::make_shared<CachedUrlResponse>();
    answer->response.url = url;
    answer->response.statusCode = 200;
    answer->response.mimeType = "text/plain";
    answer->response.textEncodingName = std::nullopt;
    answer->response.expectedContentLength = 1;
    answer->data = " ";
    return answer;
}

void resetURLCache() {
    platform::net::UrlCache::setShared(std::make_shared<platform::net::UrlCache>(0, 0, std::nullopt));
}
