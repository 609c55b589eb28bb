#pragma once
// What lets requests share a connection: one multi handle whose connection cache
// keeps open connections between requests (a request to the same host, with the same
// TLS settings, rides an idle one), a share handle for TLS sessions and DNS answers,
// and transfer handles kept for reuse. Each request takes a handle of its own for its
// duration, so time-outs, size caps and cancel stay per request. A connection whose
// transfer was cancelled or failed is closed, never handed to the next request.
// Used by the transfer thread only.
#include <cstddef>
#include <vector>

typedef void CURL;
typedef void CURLM;
typedef void CURLSH;

namespace platform::net {

class ConnectionPool {
public:
    ConnectionPool();
    ~ConnectionPool();
    ConnectionPool(const ConnectionPool&) = delete;
    ConnectionPool& operator=(const ConnectionPool&) = delete;

    // Null when libcurl failed to set up.
    CURLM* multi() const { return multi_; }
    // A reset handle with the shared caches attached; null when libcurl fails.
    CURL* take();
    // A handle back from a transfer, already removed from the multi handle.
    void giveBack(CURL* easy);
    // libcurl counts the connections in use against its cache's limit; the limit follows
    // the transfers in flight, so stalled ones never push out a connection kept idle.
    void keepIdleBeside(std::size_t transfersInFlight);

private:
    bool holdsSetUp_ = false;  // holds one of libcurl's process set-ups
    CURLM* multi_ = nullptr;
    CURLSH* share_ = nullptr;
    std::vector<CURL*> idle_;
    long connectionLimit_ = 0;
};

}  // namespace platform::net
