/*
 * Carries out a URL load in three stages: answerWithoutNetwork settles what needs no network
 * (cancellation, a bad method or headers, a cache hit, a file, an unsupported scheme), NetworkLoad
 * turns each answer into either the outcome or the next HttpExchange, and storeIfCacheable files a
 * plain status-200 GET answer in the cache. loadSync drives NetworkLoad with performHttp in a loop
 * on the caller's thread; AsyncLoad hands each exchange to TransferThread and resumes in its
 * callback. Both note the cache epoch before anything else, so a clear during the load keeps its
 * answer out.
 */
#include "platform/net/UrlLoader.h"

#include <chrono>
#include <cmath>
#include <variant>

#include "platform/core/Text.h"
#include "platform/net/CacheControl.h"
#include "platform/net/Errors.h"
#include "platform/net/FileLoad.h"
#include "platform/net/HttpTransfer.h"
#include "platform/net/TransferThread.h"
#include "platform/runloop/RunLoop.h"

namespace platform::net {

namespace {

using SteadyClock = std::chrono::steady_clock;

// Used when a request's own timeout is not a positive finite number.
constexpr double kDefaultTimeoutSeconds = 30;

bool isRedirect(int status) { return status == 301 || status == 302 || status == 303 || status == 307 || status == 308; }

bool isToken(const std::string& text) {
    if (text.empty()) return false;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        // Rejects control bytes, space, DEL and above, and the HTTP separator characters, so the
        // method cannot break the request line.
        if (u <= 0x20 || u >= 0x7F || std::string_view("()<>@,;:\\\"/[]?={}").find(c) != std::string_view::npos)
            return false;
    }
    return true;
}

bool sameOrigin(const Url& a, const Url& b) {
    // Ports compare as optionals, so an address with an explicit port and one without differ even
    // when the port is the scheme's default.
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
    // Targets outside http and https, such as file, are refused with the same code as an
    // unresolvable one.
    if (!target->hasScheme("http") && !target->hasScheme("https")) return kRedirectToNonExistentLocation;
    // 303 turns any method but HEAD into GET; 301 and 302 turn only POST into GET, so a PUT
    // redirected by 302 keeps its method and body.
    const bool becomesGet = (status == 303 && hop.method != "HEAD") || ((status == 301 || status == 302) && hop.method == "POST");
    if (becomesGet) {
        hop.method = "GET";
        hop.body.clear();
        // The body is gone, so the headers that described it go too.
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

// The network part of a load, hop by hop: each step is either the outcome or the
// next exchange to send. The caller sends it, synchronously or not.
class NetworkLoad {
public:
    using Step = std::variant<LoadResult, HttpExchange>;

    // The deadline is fixed once here, so the timeout covers all hops together; request_ and
    // options_ are references, so the request and options must outlive this object.
    NetworkLoad(const UrlRequest& request, const UrlLoader::LoadOptions& options)
        : request_(request), options_(options), deadline_(SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(timeoutOf(request)))),
          hop_{request.url, request.method, request.headers, request.body} {}

    Step first() const { return exchange(); }

    Step after(LoadResult result) {
        // A failure or a non-redirect status is the outcome as it stands.
        if (!result.ok() || !isRedirect(result.response->statusCode)) return result;
        const auto location = result.response->header("Location");
        if (!location) return result;  // nothing to follow: the 3xx answer is the response
        // redirects_ counts hops followed: with maxRedirects 10, the tenth redirect is followed
        // and the eleventh fails.
        if (redirects_++ >= options_.maxRedirects) return LoadResult::failure(kTooManyRedirects, describeError(kTooManyRedirects));
        if (const int error = followRedirect(hop_, result.response->statusCode, *location); error != 0)
            return LoadResult::failure(error, describeError(error) + ": " + *location);
        // Each hop is a new request: the cache (and any filter in it) answers first.
        if (options_.cache) {
            UrlRequest next(hop_.url);
            next.method = hop_.method;
            next.headers = hop_.headers;
            next.body = hop_.body;
            // The hop keeps the original cache policy, so ReloadIgnoringCache skips the cache on
            // every hop.
            next.cachePolicy = request_.cachePolicy;
            // A cache hit for the hop ends the load without another exchange.
            if (const auto cached = options_.cache->cachedResponseForRequest(next)) return fromCache(*cached);
        }
        return exchange();
    }

private:
    static double timeoutOf(const UrlRequest& request) {
        return std::isfinite(request.timeoutSeconds) && request.timeoutSeconds > 0 ? request.timeoutSeconds : kDefaultTimeoutSeconds;
    }

    Step exchange() const {
        // Each exchange gets only the time left; a 30 s timeout with 12 s spent on earlier hops
        // leaves 18 s.
        const double remaining = std::chrono::duration<double>(deadline_ - SteadyClock::now()).count();
        if (remaining <= 0) return LoadResult::failure(kTimedOut, describeError(kTimedOut));
        return HttpExchange{hop_.url, hop_.method, hop_.headers, hop_.body, remaining, options_.maxBytes, options_.trustedCertificates,
                            request_.sendAtMostOnce};
    }

    const UrlRequest& request_;
    const UrlLoader::LoadOptions& options_;
    const SteadyClock::time_point deadline_;
    Hop hop_;
    int redirects_ = 0;
};

// Noted as a load begins: a clear of the cache while it runs keeps its answer out of the cache.
UrlCache::Epoch epochOf(const UrlLoader::LoadOptions& options) { return options.cache ? options.cache->epoch() : 0; }

void storeIfCacheable(const UrlRequest& request, const LoadResult& result, UrlCache& cache, UrlCache::Epoch begun) {
    // Only a successful status-200 GET is filed; error statuses, a 3xx without Location and other
    // methods are not.
    if (!result.ok() || request.method != "GET" || result.response->statusCode != 200) return;
    // An answer reached through redirects is not filed under the first address.
    if (result.response->url.absoluteString() != request.url.absoluteString()) return;
    // The response's Cache-Control headers can refuse storing.
    if (!CacheControl::fromHeaders(result.response->headers).allowsStoring()) return;
    // The cache's one copy, shared by its memory and disk parts; none when neither would keep it.
    if (!cache.keepsAnswersOf(result.data.size())) return;
    auto cached = std::make_shared<const CachedUrlResponse>(
        CachedUrlResponse{*result.response, result.data, CachedUrlResponse::Allowed});
    cache.store(std::move(cached), request, begun);
}

}  // namespace

// Only the error code and description are set; the response stays as default-constructed.
LoadResult LoadResult::failure(int code, std::string description) {
    LoadResult result;
    result.errorCode = code;
    result.errorDescription = std::move(description);
    return result;
}

std::optional<LoadResult> UrlLoader::answerWithoutNetwork(const UrlRequest& request, const LoadOptions& options,
                                                          const LoadHandle& handle) {
    // Checks run in order: cancellation, forbidden method or header bytes, the cache, then the
    // file scheme, so a cached answer wins over reading a file and an unsupported scheme is
    // reported only when nothing earlier answers.
    if (handle.isCancelled()) return LoadResult::failure(kCancelled, describeError(kCancelled));
    if (hasUnsafeHeaderBytes(request.headers) || !isToken(request.method))
        return LoadResult::failure(kBadUrl, "request method or headers hold forbidden characters");

    if (options.cache) {
        if (const auto cached = options.cache->cachedResponseForRequest(request)) return fromCache(*cached);
    }
    // File loads return here and never pass through storeIfCacheable.
    if (request.url.isFile()) return loadFile(request.url, options.maxBytes);
    if (!request.url.hasScheme("http") && !request.url.hasScheme("https"))
        return LoadResult::failure(kUnsupportedUrl, describeError(kUnsupportedUrl) + ": " + request.url.absoluteString());
    // An http or https address without a host cannot be sent.
    if (!request.url.hasHost()) return LoadResult::failure(kBadUrl, describeError(kBadUrl));
    return std::nullopt;
}

LoadResult UrlLoader::loadSync(const UrlRequest& request, const LoadOptions& options) {
    // The epoch is noted before the cache is consulted, so a removeAll at any later point keeps
    // this load's answer out.
    const UrlCache::Epoch begun = epochOf(options);
    // The handle stays local, so the caller has no way to cancel a synchronous load.
    const auto handle = std::make_shared<const LoadHandle>();
    if (auto answer = answerWithoutNetwork(request, options, *handle)) return std::move(*answer);
    NetworkLoad network(request, options);
    auto step = network.first();
    while (auto* exchange = std::get_if<HttpExchange>(&step)) step = network.after(performHttp(std::move(*exchange), handle));
    auto result = std::get<LoadResult>(std::move(step));
    if (options.cache) storeIfCacheable(request, result, *options.cache, begun);
    return result;
}

// One asynchronous load. Its steps run on the loading system's delivery thread, the
// exchanges on its transfer thread; the load keeps itself alive until it completes.
class UrlLoader::AsyncLoad : public std::enable_shared_from_this<AsyncLoad> {
public:
    // begun_ reads options_ after it has been moved in, which relies on the member order below.
    AsyncLoad(UrlRequest request, LoadOptions options, std::shared_ptr<LoadHandle> handle, std::function<void(LoadResult)> completion)
        : request_(std::move(request)),
          options_(std::move(options)),
          begun_(epochOf(options_)),
          handle_(std::move(handle)),
          completion_(std::move(completion)) {}

    void begin() {
        // An answer that needs no network completes at once, on the delivery thread, with no
        // exchange started.
        if (auto answer = answerWithoutNetwork(request_, options_, *handle_)) return complete(std::move(*answer));
        // network_ holds references to request_ and options_ of this same object, so they live as
        // long as it does.
        network_.emplace(request_, options_);
        take(network_->first());
    }

private:
    void take(NetworkLoad::Step step) {
        auto* exchange = std::get_if<HttpExchange>(&step);
        if (!exchange) {
            auto result = std::get<LoadResult>(std::move(step));
            if (options_.cache) storeIfCacheable(request_, result, *options_.cache, begun_);
            return complete(std::move(result));
        }
        // The callback holds a shared pointer to this load, keeping it alive across the transfer,
        // and takes whatever step after returns.
        TransferThread::shared().start(std::move(*exchange), handle_,
                                       [self = shared_from_this()](LoadResult result) { self->take(self->network_->after(std::move(result))); });
    }

    void complete(LoadResult result) {
        if (completion_) completion_(std::move(result));
        // Clearing it releases what the completion captured and keeps a second call from running
        // it again.
        completion_ = nullptr;
        // Balances the beginBackgroundWork done in loadAsync.
        platform::RunLoop::main().endBackgroundWork();
    }

    const UrlRequest request_;
    const LoadOptions options_;
    const UrlCache::Epoch begun_;
    const std::shared_ptr<LoadHandle> handle_;
    std::function<void(LoadResult)> completion_;
    std::optional<NetworkLoad> network_;
};

std::shared_ptr<LoadHandle> UrlLoader::loadAsync(UrlRequest request, LoadOptions options,
                                                 std::function<void(LoadResult)> completion) {
    auto handle = std::make_shared<LoadHandle>();
    // The run loop counts the load as background work until its completion has run.
    platform::RunLoop::main().beginBackgroundWork();
    auto load = std::make_shared<AsyncLoad>(std::move(request), std::move(options), handle, std::move(completion));
    // begin runs on the delivery thread, not the caller's, so loadAsync returns the handle at
    // once.
    TransferThread::shared().deliver([load] { load->begin(); });
    return handle;
}

std::optional<std::string> UrlLoader::fetchData(const Url& url, double timeoutSeconds) {
    UrlRequest request(url);
    request.timeoutSeconds = timeoutSeconds;
    return fetchData(request);
}

std::optional<std::string> UrlLoader::fetchData(const UrlRequest& request) {
    // Default options carry no cache, so these fetches never read or fill one.
    auto result = loadSync(request, LoadOptions{});
    if (!result.ok() || result.response->statusCode != 200) return std::nullopt;
    return std::move(result.data);
}

std::optional<std::string> UrlLoader::fetchText(const Url& url, double timeoutSeconds) {
    auto data = fetchData(url, timeoutSeconds);
    // Bytes that are not UTF-8 give nullopt, the same as a failed load.
    if (!data || !platform::isValidUtf8(*data)) return std::nullopt;
    return data;
}

}  // namespace platform::net
