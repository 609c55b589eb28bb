/*
 * Simulated WeChat library kept as one function-local shared instance. App-facing queries lock the
 * mutex, add their name to a bounded call log, and answer from flags the driver sets; calls()
 * hands the driver a copy of that log.
 */
#include "platform/social/WeChatLibrary.h"

#include "platform/core/ProcessWide.h"

namespace platform::social {

namespace {
// The call log keeps at most 256 names: at the limit the oldest is erased first, so the 257th call
// drops the first one.
constexpr std::size_t kKeptCalls = 256;

SharedInstance<WeChatLibrary>& instance() {
    static SharedInstance<WeChatLibrary> shared;
    return shared;
}
}  // namespace

std::shared_ptr<WeChatLibrary> WeChatLibrary::shared() { return instance().get(); }

void WeChatLibrary::reset() { instance().reset(); }

// Callers already hold mutex_; this is const because calls_ is mutable.
void WeChatLibrary::record(std::string call) const {
    if (calls_.size() >= kKeptCalls) calls_.erase(calls_.begin());
    calls_.push_back(std::move(call));
}

bool WeChatLibrary::isInstalled() const {
    std::lock_guard lock(mutex_);
    record("isInstalled");
    return installed_;
}

bool WeChatLibrary::supportsApi() const {
    std::lock_guard lock(mutex_);
    record("supportsApi");
    return supportsApi_;
}

// Opening succeeds exactly when the driver says WeChat is installed; the supportsApi flag plays no
// part.
bool WeChatLibrary::openApp() {
    std::lock_guard lock(mutex_);
    record("openApp");
    return installed_;
}

void WeChatLibrary::setInstalled(bool installed) {
    std::lock_guard lock(mutex_);
    installed_ = installed;
}

void WeChatLibrary::setSupportsApi(bool supports) {
    std::lock_guard lock(mutex_);
    supportsApi_ = supports;
}

std::vector<std::string> WeChatLibrary::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

}  // namespace platform::social
