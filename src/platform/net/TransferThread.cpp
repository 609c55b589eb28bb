#include "platform/net/TransferThread.h"

#include <curl/curl.h>
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <future>

#include "platform/net/ConnectionPool.h"
#include "platform/net/Errors.h"

namespace platform::net {

namespace {

// How often the driving thread looks at the cancel flags while transfers stall.
constexpr int kPollMilliseconds = 50;

LoadResult cancelled() { return LoadResult::failure(kCancelled, describeError(kCancelled)); }

}  // namespace

struct TransferThread::Active {
    std::unique_ptr<HttpTransfer> transfer;
    Completion done;
    bool onDrivingThread;
};

TransferThread::TransferThread() : pool_(std::make_unique<ConnectionPool>()), thread_([this] { run(); }) {}

TransferThread::~TransferThread() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        cancelling_ = true;
    }
    if (pool_->multi()) curl_multi_wakeup(pool_->multi());
    thread_.join();
}

TransferThread& TransferThread::shared() {
    static TransferThread thread;
    return thread;
}

void TransferThread::start(HttpExchange exchange, std::shared_ptr<const LoadHandle> handle, Completion done) {
    enqueue({std::move(exchange), std::move(handle), std::move(done), false});
}

LoadResult TransferThread::perform(HttpExchange exchange, std::shared_ptr<const LoadHandle> handle) {
    std::promise<LoadResult> outcome;
    auto finished = outcome.get_future();
    enqueue({std::move(exchange), std::move(handle), [&outcome](LoadResult result) { outcome.set_value(std::move(result)); },
             true});
    return finished.get();
}

void TransferThread::enqueue(Request request) {
    {
        std::lock_guard lock(mutex_);
        arrived_.push_back(std::move(request));
    }
    if (pool_->multi()) curl_multi_wakeup(pool_->multi());
}

void TransferThread::cancelAll() {
    {
        std::lock_guard lock(mutex_);
        cancelling_ = true;
    }
    if (pool_->multi()) curl_multi_wakeup(pool_->multi());
}

void TransferThread::resume() {
    std::lock_guard lock(mutex_);
    cancelling_ = false;
}

bool TransferThread::admit(std::vector<std::unique_ptr<Active>>& active) {
    std::vector<Request> arrived;
    bool cancelling = false;
    bool stopping = false;
    {
        std::lock_guard lock(mutex_);
        arrived.swap(arrived_);
        cancelling = cancelling_;
        stopping = stopping_;
    }
    for (auto& request : arrived) {
        CURL* const easy = cancelling || !pool_->multi() ? nullptr : pool_->take();
        if (!easy) {
            auto failure = cancelling ? cancelled() : LoadResult::failure(kNetworkConnectionLost, "cannot create a transfer");
            if (request.onDrivingThread) request.done(std::move(failure));
            else delivery_.dispatch([done = std::move(request.done), failure = std::move(failure)]() mutable { done(std::move(failure)); });
            continue;
        }
        auto transfer = std::make_unique<HttpTransfer>(std::move(request.exchange), std::move(request.handle), easy);
        curl_multi_add_handle(pool_->multi(), easy);
        active.push_back(std::make_unique<Active>(Active{std::move(transfer), std::move(request.done), request.onDrivingThread}));
    }
    // Everything in flight ends at once when cancelling.
    for (auto it = active.begin(); it != active.end();) {
        if (cancelling || (*it)->transfer->isCancelled()) {
            auto ending = std::move(*it);
            it = active.erase(it);
            end(std::move(ending), CURLE_ABORTED_BY_CALLBACK);
        } else {
            ++it;
        }
    }
    return !stopping;
}

void TransferThread::end(std::unique_ptr<Active> transfer, int curlCode) {
    CURL* const easy = transfer->transfer->easy();
    curl_multi_remove_handle(pool_->multi(), easy);
    auto result = transfer->transfer->finish(curlCode);
    transfer->transfer.reset();
    pool_->giveBack(easy);
    if (transfer->onDrivingThread) {
        transfer->done(std::move(result));
        return;
    }
    delivery_.dispatch([done = std::move(transfer->done), result = std::move(result)]() mutable { done(std::move(result)); });
}

void TransferThread::run() {
    // A peer that closed its end makes a write fail here, never end the process: libcurl
    // asked not to touch signals leaves that to us, and TLS writes a closing notice.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

    CURLM* const multi = pool_->multi();
    std::vector<std::unique_ptr<Active>> active;
    for (;;) {
        const bool going = admit(active);
        if (!going && active.empty()) return;
        if (!multi) {  // libcurl failed to set up: requests fail as they arrive
            std::this_thread::sleep_for(std::chrono::milliseconds(kPollMilliseconds));
            continue;
        }
        int running = 0;
        curl_multi_perform(multi, &running);
        int queued = 0;
        while (const CURLMsg* message = curl_multi_info_read(multi, &queued)) {
            if (message->msg != CURLMSG_DONE) continue;
            CURL* const easy = message->easy_handle;
            const int code = message->data.result;
            const auto it = std::find_if(active.begin(), active.end(), [easy](const auto& a) { return a->transfer->easy() == easy; });
            if (it == active.end()) continue;
            auto ending = std::move(*it);
            active.erase(it);
            end(std::move(ending), code);
        }
        curl_multi_poll(multi, nullptr, 0, kPollMilliseconds, nullptr);
    }
}

}  // namespace platform::net
