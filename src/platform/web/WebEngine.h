#pragma once
// What a web view needs of its engine: fetch a document and evaluate scripts.
// The engine we ship fetches through our URL loading (user agent, shared URL
// cache, real HTTP) and runs no scripts. A rendering engine can sit behind the
// same interface later.
#include <functional>
#include <memory>
#include <string>

#include "platform/net/UrlLoader.h"

namespace platform::web {

// One load under way; cancelling it makes its completion report -999.
class LoadTicket {
public:
    virtual ~LoadTicket() = default;
    virtual void cancel() = 0;
};

class WebEngine {
public:
    virtual ~WebEngine() = default;
    // `done` runs on the main thread, exactly once.
    virtual std::shared_ptr<LoadTicket> load(const net::UrlRequest& request, std::function<void(net::LoadResult)> done) = 0;
    virtual std::string baseUserAgent() const = 0;
};

class LoadingEngine final : public WebEngine {
public:
    std::shared_ptr<LoadTicket> load(const net::UrlRequest& request, std::function<void(net::LoadResult)> done) override;
    std::string baseUserAgent() const override;
};

}  // namespace platform::web
