#include "platform/net/UrlLoader.h"

#include <chrono>
#include <cmath>

#include "platform/core/Text.h"
#include "platform/net/CacheControl.h"
#include "platform/net/Errors.h"
#include "platform/net/FileLoad.h"
#include "platform/net/HttpTransfer.h"
#include "platform/runloop/GlobalQueue.h"

namespace platform::net {

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr double kDefaultTimeoutSeconds = 30;

bool isRedirect(int status) { return status == 301 || status == 302 || status == 303 || status == 307 || status == 308; }

bool isToken(const std::string& text) {
    if (text.empty()) return false;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7F || std::string_view("()<>@,;:\\\"/[]?={}").find(c) != std::string_view::npos)
            return false;
    }
    return true;
}

bool sameOrigin(const Url& a, const Url& b) {
    return equalsIgnoreCase(a.scheme(), b.scheme()) && equalsIgnoreCase(a.host(), b.host()) && a.port() == b.port();
}

// The state that changes from one redirect hop to the next.
struct Hop {
    Url url;
    std::string method;
    Headers headers;
    std::string body;
};

// Moves `hop` to the redirect target; an error code when it cannot be followed.
int followRedirect(Hop& hop, int status, const std::string& location) {
    auto target = Url::resolve(hop.url, location);
    if (!target) return kRedirectToNonExistentLocation;
    if (!target->hasScheme("http") && !target->hasScheme("https")) return kRedirectToNonExistentLocation;
    const bool becomesGet = (status == 303 && hop.method != "HEAD") || ((status == 301 || status == 302) && hop.method == "POST");
    if (becomesGet) {
        hop.method = "GET";
        hop.body.clear();
        std::erase_if(hop.headers, [](const auto& header) {
            return equalsIgnoreCase(header.first, "Content-Type") || equalsIgnoreCase(header.first, "Content-Length");
        });
    }
    if (!sameOrigin(hop.url, *target)) {
        // Credentials stay with the origin they were meant for.
        std::erase_if(hop.headers, [](const auto& header) {
            return equalsIgnoreCase(header.first, "Authorization") || equalsIgnoreCase(header.first, "Cookie");
        });
    }
    hop.url = std::move(*target);
    return 0;
}

LoadResult fromCache(const CachedUrlResponse& cached) {
    LoadResult result;
    result.response = cached.response;
    result.data = cached.data;
    result.fromCache = true;
    return result;
}

LoadResult loadOverNetwork(const UrlRequest& request, const UrlLoader::LoadOptions& options, const LoadHandle& handle) {
    const double timeout =
        std::isfinite(request.timeoutSeconds) && request.timeoutSeconds > 0 ? request.timeoutSeconds : kDefaultTimeoutSeconds;
    const auto deadline = SteadyClock::now() + std::chrono::duration<double>(timeout);
    Hop hop{request.url, request.method, request.headers, request.body};

    for (int redirects = 0;; ++redirects) {
        const double remaining = std::chrono::duration<double>(deadline - SteadyClock::now()).count();
        if (remaining <= 0) return LoadResult::failure(kTimedOut, describeError(kTimedOut));
        auto result = performHttp({hop.url, hop.method, hop.headers, hop.body, remaining, options.maxBytes, options.trustedCertificates}, handle);
        if (!result.ok() || !isRedirect(result.response->statusCode)) return result;
        const auto location = result.response->header("Location");
        if (!location) return result;  // nothing to follow: the 3xx answer is the response
        if (redirects >= options.maxRedirects) return LoadResult::failure(kTooManyRedirects, describeError(kTooManyRedirects));
        if (const int error = followRedirect(hop, result.response->statusCode, *location); error != 0)
            return LoadResult::failure(error, describeError(error) + ": " + *location);
        // Each hop is a new request: the cache (and any filter in it) answers first.
        if (options.cache) {
            UrlRequest next(hop.url);
            next.method = hop.method;
            next.headers = hop.headers;
            next.body = hop.body;
            next.cachePolicy = request.cachePolicy;
            if (const auto cached = options.cache->cachedResponseForRequest(next)) return fromCache(*cached);
        }
    }
}

void storeIfCacheable(const UrlRequest& request, const LoadResult& result, UrlCache& cache) {
    if (!result.ok() || request.method != "GET" || result.response->statusCode != 200) return;
    // An answer reached through redirects is not filed under the first address.
    if (result.response->url.absoluteString() != request.url.absoluteString()) return;
    if (!CacheControl::fromHeaders(result.response->headers).allowsStoring()) return;
    // The cache's one copy, shared by its memory and disk parts; none when neither would keep it.
    if (!cache.keepsAnswersOf(result.data.size())) return;
    auto cached = std::make_shared<const CachedUrlResponse>(
        CachedUrlResponse{*result.response, result.data, CachedUrlResponse::Allowed});
    cache.store(std::move(cached), request);
}

}  // namespace

LoadResult LoadResult::failure(int code, std::string description) {
    LoadResult result;
    result.errorCode = code;
    result.errorDescription = std::move(description);
    return result;
}

LoadResult UrlLoader::load(const UrlRequest& request, const LoadOptions& options, const LoadHandle& handle) {
    if (handle.isCancelled()) return LoadResult::failure(kCancelled, describeError(kCancelled));
    if (hasUnsafeHeaderBytes(request.headers) || !isToken(request.method))
        return LoadResult::failure(kBadUrl, "request method or headers hold forbidden characters");

    if (options.cache) {
        if (const auto cached = options.cache->cachedResponseForRequest(request)) return fromCache(*cached);
    }
    if (request.url.isFile()) return loadFile(request.url, options.maxBytes);
    if (!request.url.hasScheme("http") && !request.url.hasScheme("https"))
        return LoadResult::failure(kUnsupportedUrl, describeError(kUnsupportedUrl) + ": " + request.url.absoluteString());
    if (!request.url.hasHost()) return LoadResult::failure(kBadUrl, describeError(kBadUrl));

    auto result = loadOverNetwork(request, options, handle);
    if (options.cache) storeIfCacheable(request, result, *options.cache);
    return result;
}

LoadResult UrlLoader::loadSync(const UrlRequest& request, const LoadOptions& options) {
    const LoadHandle neverCancelled;
    return load(request, options, neverCancelled);
}

std::shared_ptr<LoadHandle> UrlLoader::loadAsync(UrlRequest request, LoadOptions options,
                                                 std::function<void(LoadResult)> completion) {
    auto handle = std::make_shared<LoadHandle>();
    platform::GlobalQueue::shared().dispatch(
        [request = std::move(request), options = std::move(options), completion = std::move(completion), handle] {
            auto result = load(request, options, *handle);
            if (completion) completion(std::move(result));
        });
    return handle;
}

std::optional<std::string> UrlLoader::fetchData(const Url& url, double timeoutSeconds) {
    UrlRequest request(url);
    request.timeoutSeconds = timeoutSeconds;
    auto result = loadSync(request, LoadOptions{});
    if (!result.ok() || result.response->statusCode != 200) return std::nullopt;
    return std::move(result.data);
}

std::optional<std::string> UrlLoader::fetchText(const Url& url, double timeoutSeconds) {
    auto data = fetchData(url, timeoutSeconds);
    if (!data || !platform::isValidUtf8(*data)) return std::nullopt;
    return data;
}

}  // namespace platform::net
