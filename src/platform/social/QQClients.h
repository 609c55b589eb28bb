#pragma once
// Simulated QQ client library, the two parts start-up needs: the message client
// takes returning URLs with a delegate; the session client answers whether it
// can handle a returning URL and handles it. Both record the URLs handed over.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform::social {

// Told about answers that QQ sends back through a returning URL.
class QQMessageDelegate {
public:
    virtual ~QQMessageDelegate() = default;
    virtual void onQQResponse(const std::string& /*url*/) {}
};

class QQMessageClient {
public:
    // Records the URL; the delegate is held only for the call. Always true.
    bool handleOpenUrl(const std::string& url, std::weak_ptr<QQMessageDelegate> delegate);

    struct HandedUrl {
        std::string url;
        bool withDelegate = false;
    };
    std::vector<HandedUrl> handedUrls() const;

private:
    mutable std::mutex mutex_;
    std::vector<HandedUrl> handed_;
};

class QQSessionClient {
public:
    explicit QQSessionClient(std::string appId = {}) : appId_(std::move(appId)) {}

    // App face.
    bool canHandleOpenUrl(const std::string& url);
    bool handleOpenUrl(const std::string& url);
    const std::string& appId() const { return appId_; }

    // Driver face: the answers of the two calls above (default: can handle, handled).
    void setCanHandle(bool canHandle);
    void setHandleAnswer(bool answer);
    std::vector<std::string> askedUrls() const;
    std::vector<std::string> handledUrls() const;

private:
    const std::string appId_;
    mutable std::mutex mutex_;
    bool canHandle_ = true;
    bool handleAnswer_ = true;
    std::vector<std::string> asked_;
    std::vector<std::string> handled_;
};

}  // namespace platform::social
