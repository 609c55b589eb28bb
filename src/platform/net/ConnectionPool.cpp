#include "platform/net/ConnectionPool.h"

#include <curl/curl.h>

#include "platform/net/Networking.h"

namespace platform::net {

namespace {

// Idle handles kept; each keeps at most kConnectionsPerHandle open connections.
constexpr std::size_t kMaxIdleHandles = 8;
constexpr long kConnectionsPerHandle = 4;

std::mutex& lockFor(void* user, curl_lock_data data) {
    auto* locks = static_cast<std::mutex*>(user);
    return locks[static_cast<std::size_t>(data) % 8];
}

void lockShared(CURL*, curl_lock_data data, curl_lock_access, void* user) { lockFor(user, data).lock(); }
void unlockShared(CURL*, curl_lock_data data, void* user) { lockFor(user, data).unlock(); }

}  // namespace

ConnectionPool::Lease::~Lease() {
    if (pool_ && multi_ && easy_) pool_->giveBack(multi_, easy_, completed_);
    else destroy({multi_, easy_});
}

ConnectionPool::Lease::Lease(Lease&& other) noexcept
    : pool_(other.pool_), multi_(other.multi_), easy_(other.easy_), completed_(other.completed_) {
    other.multi_ = nullptr;
    other.easy_ = nullptr;
}

ConnectionPool::ConnectionPool() {
    initialiseNetworking();
    share_ = curl_share_init();
    if (!share_) return;
    curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, lockShared);
    curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, unlockShared);
    curl_share_setopt(share_, CURLSHOPT_USERDATA, shareLocks_);
    curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
}

ConnectionPool::~ConnectionPool() {
    for (const auto& handles : idle_) destroy(handles);
    if (share_) curl_share_cleanup(share_);
}

ConnectionPool::Lease ConnectionPool::take() {
    Handles handles{nullptr, nullptr};
    {
        std::lock_guard lock(mutex_);
        if (!idle_.empty()) {
            handles = idle_.back();
            idle_.pop_back();
        }
    }
    if (!handles.easy) {
        handles = {curl_multi_init(), curl_easy_init()};
        if (handles.multi) curl_multi_setopt(handles.multi, CURLMOPT_MAXCONNECTS, kConnectionsPerHandle);
    } else {
        curl_easy_reset(handles.easy);  // keeps live connections and caches
    }
    if (handles.easy && share_) curl_easy_setopt(handles.easy, CURLOPT_SHARE, share_);
    return Lease(*this, handles.multi, handles.easy);
}

void ConnectionPool::giveBack(CURLM* multi, CURL* easy, bool completed) {
    {
        std::lock_guard lock(mutex_);
        if (idle_.size() < kMaxIdleHandles) {
            idle_.insert(completed ? idle_.end() : idle_.begin(), {multi, easy});
            return;
        }
    }
    destroy({multi, easy});
}

void ConnectionPool::destroy(Handles handles) {
    if (handles.easy) curl_easy_cleanup(handles.easy);
    if (handles.multi) curl_multi_cleanup(handles.multi);
}

ConnectionPool& ConnectionPool::shared() {
    static ConnectionPool pool;
    return pool;
}

}  // namespace platform::net
