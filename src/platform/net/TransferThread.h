#pragma once
// The loading system's thread: one thread drives every HTTP transfer of the process
// through one multi handle, so a stalled host holds up only its own transfers and never
// a thread that others wait for. It sleeps until a socket of a transfer is ready, a
// time-out is due, a request arrives or a load is cancelled, and then runs only the
// transfers concerned. Completions run on a delivery thread of the loading system, in
// the order the transfers end, never on the driving thread.
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/net/HttpTransfer.h"
#include "platform/net/SocketEvents.h"
#include "platform/runloop/SerialQueue.h"

namespace platform::net {

class TransferThread {
public:
    using Completion = std::function<void(LoadResult)>;

    TransferThread();
    // Cancels what is still in flight, delivers every completion, then joins.
    ~TransferThread();
    TransferThread(const TransferThread&) = delete;
    TransferThread& operator=(const TransferThread&) = delete;

    static TransferThread& shared();

    // Starts one exchange; `done` runs once, on the delivery thread.
    void start(HttpExchange exchange, std::shared_ptr<const LoadHandle> handle, Completion done);
    // Runs one exchange and waits for its end only (never call it on the delivery thread).
    LoadResult perform(HttpExchange exchange, std::shared_ptr<const LoadHandle> handle);
    // Runs `task` on the delivery thread, after the completions delivered before it.
    void deliver(std::function<void()> task) { delivery_.dispatch(std::move(task)); }

    // Ends every transfer in flight with kCancelled, and every transfer started from
    // now on, until `resume`: the program is about to end.
    void cancelAll();
    void resume();

private:
    struct Request {
        HttpExchange exchange;
        std::shared_ptr<const LoadHandle> handle;
        Completion done;
        bool onDrivingThread;  // a waiter's hand-over, quick enough to run there
    };
    struct Active;
    using ActiveTransfers = std::unordered_map<CURL*, std::unique_ptr<Active>>;

    void enqueue(Request request);
    void run();
    // Driving thread: adds the requests that arrived and ends the cancelled transfers;
    // false once asked to stop.
    bool admit(ActiveTransfers& active);
    void fail(Request request, LoadResult failure);
    void end(std::unique_ptr<Active> transfer, int curlCode);

    // Built and used by the driving thread only.
    std::unique_ptr<class ConnectionPool> pool_;
    const std::shared_ptr<WakeSignal> wake_ = std::make_shared<WakeSignal>();
    std::unique_ptr<SocketEvents> events_;
    SerialQueue delivery_;
    std::mutex mutex_;
    std::vector<Request> arrived_;
    bool cancelling_ = false;
    bool stopping_ = false;
    std::thread thread_;  // started once the rest is built
};

}  // namespace platform::net
