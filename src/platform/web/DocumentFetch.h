#pragma once
// One document fetch of the deterministic engine, through our URL loading and
// the process's shared URL cache (which may filter it).
#include <functional>
#include <memory>

#include "platform/net/LoadResult.h"
#include "platform/net/UrlRequest.h"

namespace platform::web {

// One load under way; cancelling it makes its completion report -999.
class LoadTicket {
public:
    virtual ~LoadTicket() = default;
    virtual void cancel() = 0;
};

// The request gets the user agent in force; `done` runs on the main thread, exactly once.
std::shared_ptr<LoadTicket> fetchDocument(net::UrlRequest request, std::function<void(net::LoadResult)> done);

// The agent every page request carries: the registered "UserAgent" default,
// else `baseAgent`, without line breaks or NUL (a header cannot carry them).
std::string pageUserAgent(const std::string& baseAgent);

}  // namespace platform::web
