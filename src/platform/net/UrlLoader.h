#pragma once
// Loads URLs: the cache first, then http/https through libcurl or "file" from disk.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/net/LoadHandle.h"
#include "platform/net/LoadResult.h"
#include "platform/net/UrlCache.h"
#include "platform/net/UrlRequest.h"

namespace platform::net {

class UrlLoader {
public:
    struct LoadOptions {
        std::shared_ptr<UrlCache> cache{};  // null: no cache consulted
        std::size_t maxBytes = 32 * 1024 * 1024;
        int maxRedirects = 10;
        std::string trustedCertificates{};  // a PEM file trusted in place of the system's; empty: the system's
    };

    // Blocks the calling thread until the load ends.
    static LoadResult loadSync(const UrlRequest& request, const LoadOptions& options);
    // Runs the load on the loading system's threads; `completion` runs once, on its delivery
    // thread (never the main thread), and must not wait there for another load.
    static std::shared_ptr<LoadHandle> loadAsync(UrlRequest request, LoadOptions options,
                                                 std::function<void(LoadResult)> completion);

    // Small documents: the body of a status-200 GET, never cached. fetchText also requires UTF-8.
    static std::optional<std::string> fetchData(const Url& url, double timeoutSeconds);
    static std::optional<std::string> fetchData(const UrlRequest& request);
    static std::optional<std::string> fetchText(const Url& url, double timeoutSeconds);

private:
    class AsyncLoad;
    // The answer when the network is not needed: cancelled, refused, cached, a file, unsupported.
    static std::optional<LoadResult> answerWithoutNetwork(const UrlRequest& request, const LoadOptions& options,
                                                          const LoadHandle& handle);
};

}  // namespace platform::net
