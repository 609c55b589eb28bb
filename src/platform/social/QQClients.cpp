#include "platform/social/QQClients.h"

namespace platform::social {

namespace {
constexpr std::size_t kKeptUrls = 64;

template <class T>
void keep(std::vector<T>& list, T value) {
    if (list.size() >= kKeptUrls) list.erase(list.begin());
    list.push_back(std::move(value));
}
}  // namespace

bool QQMessageClient::handleOpenUrl(const std::string& url, std::weak_ptr<QQMessageDelegate> delegate) {
    const auto target = delegate.lock();
    {
        std::lock_guard lock(mutex_);
        keep(handed_, HandedUrl{url, target != nullptr});
    }
    if (target) target->onQQResponse(url);
    return true;
}

std::vector<QQMessageClient::HandedUrl> QQMessageClient::handedUrls() const {
    std::lock_guard lock(mutex_);
    return handed_;
}

bool QQSessionClient::canHandleOpenUrl(const std::string& url) {
    std::lock_guard lock(mutex_);
    keep(asked_, url);
    return canHandle_;
}

bool QQSessionClient::handleOpenUrl(const std::string& url) {
    std::lock_guard lock(mutex_);
    keep(handled_, url);
    return handleAnswer_;
}

void QQSessionClient::setCanHandle(bool canHandle) {
    std::lock_guard lock(mutex_);
    canHandle_ = canHandle;
}

void QQSessionClient::setHandleAnswer(bool answer) {
    std::lock_guard lock(mutex_);
    handleAnswer_ = answer;
}

std::vector<std::string> QQSessionClient::askedUrls() const {
    std::lock_guard lock(mutex_);
    return asked_;
}

std::vector<std::string> QQSessionClient::handledUrls() const {
    std::lock_guard lock(mutex_);
    return handled_;
}

}  // namespace platform::social
