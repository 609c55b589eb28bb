#include "platform/net/ConnectionPool.h"

#include <curl/curl.h>

namespace platform::net {

namespace {

// Idle connections kept open, and transfer handles kept for reuse.
constexpr long kMaxIdleConnections = 16;
constexpr std::size_t kMaxIdleHandles = 16;

}  // namespace

ConnectionPool::ConnectionPool() {
    // libcurl counts its set-ups: each pool holds one, on whichever thread builds it.
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return;
    holdsSetUp_ = true;
    multi_ = curl_multi_init();
    keepIdleBeside(0);
    share_ = curl_share_init();
    // Only the transfer thread uses the handles, so the shared data needs no locks.
    if (share_) {
        curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
        curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    }
}

ConnectionPool::~ConnectionPool() {
    for (CURL* easy : idle_) curl_easy_cleanup(easy);
    if (multi_) curl_multi_cleanup(multi_);
    if (share_) curl_share_cleanup(share_);
    if (holdsSetUp_) curl_global_cleanup();
}

CURL* ConnectionPool::take() {
    CURL* easy = nullptr;
    if (!idle_.empty()) {
        easy = idle_.back();
        idle_.pop_back();
        curl_easy_reset(easy);
    } else {
        easy = curl_easy_init();
    }
    if (easy && share_) curl_easy_setopt(easy, CURLOPT_SHARE, share_);
    return easy;
}

void ConnectionPool::keepIdleBeside(std::size_t transfersInFlight) {
    const long limit = kMaxIdleConnections + static_cast<long>(transfersInFlight);
    if (multi_ && limit != connectionLimit_) curl_multi_setopt(multi_, CURLMOPT_MAXCONNECTS, limit);
    connectionLimit_ = limit;
}

void ConnectionPool::giveBack(CURL* easy) {
    if (!easy) return;
    if (idle_.size() < kMaxIdleHandles) idle_.push_back(easy);
    else curl_easy_cleanup(easy);
}

}  // namespace platform::net
