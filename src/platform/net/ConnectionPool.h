#pragma once
// Transfer handles kept between requests, so requests to the same host reuse an open
// connection (and TLS sessions and DNS answers are shared by every handle). Each
// request takes a handle of its own for its duration: time-outs, size caps and cancel
// stay per request. The most recently returned handle whose transfer completed is taken
// first, so sequential loads ride one connection; a handle whose transfer was cancelled
// or failed may hold no connection and is taken only when no other is idle. Thread-safe.
#include <memory>
#include <mutex>
#include <vector>

typedef void CURL;
typedef void CURLM;
typedef void CURLSH;

namespace platform::net {

class ConnectionPool {
public:
    // One transfer handle on its own multi handle, whose connection cache it keeps.
    class Lease {
    public:
        Lease(ConnectionPool& pool, CURLM* multi, CURL* easy) : pool_(&pool), multi_(multi), easy_(easy) {}
        ~Lease();
        Lease(Lease&& other) noexcept;
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Lease& operator=(Lease&&) = delete;

        CURLM* multi() const { return multi_; }
        CURL* easy() const { return easy_; }
        // The transfer on this handle completed, so its connection is likely still open.
        void transferCompleted() { completed_ = true; }
        explicit operator bool() const { return multi_ && easy_; }

    private:
        ConnectionPool* pool_;
        CURLM* multi_;
        CURL* easy_;
        bool completed_ = false;
    };

    ConnectionPool();
    ~ConnectionPool();
    ConnectionPool(const ConnectionPool&) = delete;
    ConnectionPool& operator=(const ConnectionPool&) = delete;

    // A reset handle with the pool's shared caches attached; empty when libcurl fails.
    Lease take();

    static ConnectionPool& shared();

private:
    struct Handles {
        CURLM* multi;
        CURL* easy;
    };
    void giveBack(CURLM* multi, CURL* easy, bool completed);
    static void destroy(Handles handles);

    CURLSH* share_;
    std::mutex shareLocks_[8];  // one per kind of shared data
    std::mutex mutex_;
    std::vector<Handles> idle_;  // taken from the back: completed transfers, most recent last
};

}  // namespace platform::net
