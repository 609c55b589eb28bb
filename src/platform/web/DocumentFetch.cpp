/*
 * Starts one asynchronous fetch of a page through the URL loader and the shared cache, carrying
 * the page user agent, and returns a ticket that can cancel it. The loader's completion is handed
 * to the main thread. There, a ticket cancelled in the meantime turns any result into a
 * cancellation error before done runs.
 */
#include "platform/web/DocumentFetch.h"

#include <algorithm>
#include <atomic>

#include "platform/net/Errors.h"
#include "platform/net/UrlCache.h"
#include "platform/net/UrlLoader.h"
#include "platform/runloop/RunLoop.h"
#include "platform/store/UserDefaults.h"
#include "platform/web/DeterministicEngine.h"

namespace platform::web {

namespace {

class NetTicket final : public LoadTicket {
public:
    void cancel() override {
        // The flag is set before the transfer is stopped and is read on the main thread, so a
        // completion already queued still reports a cancellation.
        cancelled_ = true;
        if (auto handle = handle_) handle->cancel();
    }
    bool cancelled() const { return cancelled_; }
    void attach(std::shared_ptr<net::LoadHandle> handle) { handle_ = std::move(handle); }

private:
    std::atomic<bool> cancelled_{false};
    std::shared_ptr<net::LoadHandle> handle_;
};

}  // namespace

std::string pageUserAgent(const std::string& baseAgent) {
    // A registered "UserAgent" default replaces the engine's own agent.
    auto agent = store::UserDefaults::standard().stringForKey("UserAgent").value_or(baseAgent);
    // Removing CR, LF and NUL keeps a registered default from splitting the header or cutting it
    // short.
    std::erase_if(agent, [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
    return agent;
}

std::shared_ptr<LoadTicket> fetchDocument(net::UrlRequest request, std::function<void(net::LoadResult)> done) {
    request.setHeader("User-Agent", pageUserAgent(DeterministicEngine::baseUserAgent()));
    auto ticket = std::make_shared<NetTicket>();
    net::UrlLoader::LoadOptions options;
    // Page loads go through the process's shared URL cache, which may filter them.
    options.cache = net::UrlCache::shared();
    auto handle = net::UrlLoader::loadAsync(request, options, [ticket, done = std::move(done)](net::LoadResult result) {
        performOnMain(
            [ticket, done, result = std::move(result)]() mutable {
                if (ticket->cancelled()) {
                    result = net::LoadResult{};
                    result.errorCode = net::kCancelled;
                    result.errorDescription = "cancelled";
                }
                done(std::move(result));
            },
            false);
    });
    // Attached only after loadAsync returns. A cancel before this point still sets the flag, so
    // the result reports a cancellation even though no handle was there to stop.
    ticket->attach(std::move(handle));
    return ticket;
}

}  // namespace platform::web
