#include "platform/net/TransferThread.h"

#include <curl/curl.h>
#include <openssl/crypto.h>
#include <pthread.h>
#include <signal.h>

#include <future>

#include "platform/net/ConnectionPool.h"
#include "platform/net/Errors.h"

namespace platform::net {

namespace {

LoadResult cancelled() { return LoadResult::failure(kCancelled, describeError(kCancelled)); }

}  // namespace

struct TransferThread::Active {
    std::unique_ptr<HttpTransfer> transfer;
    Completion done;
    bool onDrivingThread;
};

TransferThread::TransferThread() {
    // The TLS library's end-of-process clean-up is left out: the driving thread sets the
    // library up after this object's own end was registered, so that clean-up would run
    // first and pull the library from under the transfers this object still ends.
    OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
    thread_ = std::thread([this] { run(); });
}

TransferThread::~TransferThread() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        cancelling_ = true;
    }
    wake_->raise();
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
    // A cancel wakes this thread at once, from whichever thread cancels.
    request.handle->setCancelWake([wake = std::weak_ptr<WakeSignal>(wake_)] {
        if (const auto signal = wake.lock()) signal->raiseForCancel();
    });
    {
        std::lock_guard lock(mutex_);
        arrived_.push_back(std::move(request));
    }
    wake_->raise();
}

void TransferThread::cancelAll() {
    {
        std::lock_guard lock(mutex_);
        cancelling_ = true;
    }
    wake_->raise();
}

void TransferThread::resume() {
    std::lock_guard lock(mutex_);
    cancelling_ = false;
}

void TransferThread::fail(Request request, LoadResult failure) {
    if (request.onDrivingThread) request.done(std::move(failure));
    else delivery_.dispatch([done = std::move(request.done), failure = std::move(failure)]() mutable { done(std::move(failure)); });
}

bool TransferThread::admit(ActiveTransfers& active) {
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
        if (cancelling || request.handle->isCancelled()) {
            fail(std::move(request), cancelled());
            continue;
        }
        CURL* const easy = pool_->multi() ? pool_->take() : nullptr;
        if (!easy) {
            fail(std::move(request), LoadResult::failure(kNetworkConnectionLost, "cannot create a transfer"));
            continue;
        }
        auto transfer = std::make_unique<HttpTransfer>(std::move(request.exchange), std::move(request.handle), easy);
        active.emplace(easy, std::make_unique<Active>(Active{std::move(transfer), std::move(request.done), request.onDrivingThread}));
        curl_multi_add_handle(pool_->multi(), easy);
    }
    // Everything in flight ends at once when cancelling; a single cancel ends its own transfer.
    if (wake_->takeCancel() || cancelling) {
        for (auto it = active.begin(); it != active.end();) {
            if (cancelling || it->second->transfer->isCancelled()) {
                auto ending = std::move(it->second);
                it = active.erase(it);
                end(std::move(ending), CURLE_ABORTED_BY_CALLBACK);
            } else {
                ++it;
            }
        }
    }
    pool_->keepIdleBeside(active.size());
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

    // libcurl and its TLS library are set up here, so the thread that starts the loading
    // system goes on at once; requests that arrive meanwhile wait in `arrived_`. The
    // first transfer handle is made too while no request waits for it.
    pool_ = std::make_unique<ConnectionPool>();
    events_ = std::make_unique<SocketEvents>(pool_->multi(), *wake_);
    pool_->giveBack(pool_->take());
    ActiveTransfers active;
    for (;;) {
        const bool going = admit(active);
        if (!going && active.empty()) break;
        events_->waitAndAct();
        int queued = 0;
        while (const CURLMsg* message = pool_->multi() ? curl_multi_info_read(pool_->multi(), &queued) : nullptr) {
            if (message->msg != CURLMSG_DONE) continue;
            const int code = message->data.result;
            const auto found = active.find(message->easy_handle);
            if (found == active.end()) continue;
            auto ending = std::move(found->second);
            active.erase(found);
            end(std::move(ending), code);
        }
    }
    events_.reset();
    pool_.reset();
}

}  // namespace platform::net
