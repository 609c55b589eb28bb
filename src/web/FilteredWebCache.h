#pragma once
// The shared URL cache that lets web content load only from allowed hosts.
// A request whose host matches no entry of the domain allow-list gets a made-up
// one-byte answer, so nothing is loaded from that host. Blocked answers are never
// stored: a host that later enters the list loads at once.
#include <memory>

#include "platform/net/UrlCache.h"

class FilteredWebCache : public platform::net::UrlCache {
public:
    using UrlCache::UrlCache;

    std::shared_ptr<const platform::net::CachedUrlResponse> cachedResponseForRequest(
        const platform::net::UrlRequest& request) override;
    bool refuses(const platform::net::Url& url) const override { return blocks(url); }

    // The answer given for a blocked request: one blank byte of "text/plain".
    static std::shared_ptr<const platform::net::CachedUrlResponse> blockedAnswer(const platform::net::Url& url);
    // Whether a request for `url` gets the blocked answer under the current list.
    static bool blocks(const platform::net::Url& url);
};

// Clears the shared cache (memory and disk) and installs in its place a filtering
// cache with no memory and no disk capacity: nothing is stored until the next
// start, and every lookup is still filtered. Cookies are left alone.
void resetURLCache();

// Lets engines that load on their own follow the filter: the user agent, and the
// domain list while a FilteredWebCache is the shared cache.
void publishRequestRules();
