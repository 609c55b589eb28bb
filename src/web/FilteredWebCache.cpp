#include "web/FilteredWebCache.h"

#include "platform/web/DocumentFetch.h"
#include "platform/web/RequestRules.h"
#include "web/DomainList.h"

using platform::net::CachedUrlResponse;

std::shared_ptr<const CachedUrlResponse> FilteredWebCache::cachedResponseForRequest(
    const platform::net::UrlRequest& request) {
    if (!blocks(request.url)) return UrlCache::cachedResponseForRequest(request);
    return blockedAnswer(request.url);
}

bool FilteredWebCache::blocks(const platform::net::Url& url) {
    // One list for the whole test, even if a fetch replaces it meanwhile.
    return url.hasHost() && !web::domainListAllows(url.host());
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
    // Every stored answer goes, memory and disk, so the cache really is clear;
    // the new cache keeps nothing but still filters.
    if (const auto old = platform::net::UrlCache::shared()) old->removeAll();
    platform::net::UrlCache::setShared(std::make_shared<FilteredWebCache>(0, 0, std::nullopt));
}

void publishRequestRules() {
    platform::web::setRequestRulesSource([] {
        platform::web::RequestRules rules;
        rules.userAgent = platform::web::pageUserAgent("");
        if (std::dynamic_pointer_cast<FilteredWebCache>(platform::net::UrlCache::shared()))
            rules.allowedHosts = web::domainListEntries();
        return rules;
    });
}
