#pragma once
// What the transfer thread waits on: the sockets libcurl asks it to watch, libcurl's next
// time-out, and a wake signal any thread may raise. Only the transfers whose socket is
// ready, or whose time is up, are run, so transfers that stall cost nothing while
// another one moves.
#include <atomic>
#include <chrono>
#include <optional>

typedef void CURLM;

namespace platform::net {

// Raised by any thread to wake the transfer thread; lowered by the transfer thread.
class WakeSignal {
public:
    WakeSignal();
    ~WakeSignal();
    WakeSignal(const WakeSignal&) = delete;
    WakeSignal& operator=(const WakeSignal&) = delete;

    void raise();
    void lower();
    int fd() const { return fd_; }

    // A load was cancelled: the transfer thread looks for cancelled transfers once it wakes.
    void raiseForCancel() {
        cancelAsked_.store(true);
        raise();
    }
    bool takeCancel() { return cancelAsked_.exchange(false); }

private:
    const int fd_;
    std::atomic<bool> cancelAsked_{false};
};

// Used by the transfer thread only, once built.
class SocketEvents {
public:
    // `multi` may be null (libcurl failed to set up): then only `wake` is watched.
    SocketEvents(CURLM* multi, WakeSignal& wake);
    ~SocketEvents();
    SocketEvents(const SocketEvents&) = delete;
    SocketEvents& operator=(const SocketEvents&) = delete;

    // Waits until a watched socket is ready, libcurl's time-out is due or the wake signal
    // is raised, and has libcurl act on the sockets that are ready and the time-out.
    void waitAndAct();

    // libcurl's callbacks.
    void watch(int socket, int what);
    void setDue(long milliseconds);

private:
    int millisecondsToWait() const;

    CURLM* const multi_;
    WakeSignal& wake_;
    const int epoll_;
    std::optional<std::chrono::steady_clock::time_point> due_;
};

}  // namespace platform::net
