#pragma once
// One HTTP exchange through libcurl, without following redirects.
#include <cstddef>
#include <memory>
#include <string>

#include "platform/net/Headers.h"
#include "platform/net/LoadHandle.h"
#include "platform/net/LoadResult.h"
#include "platform/net/Url.h"

typedef void CURL;

namespace platform::net {

struct HttpExchange {
    Url url;
    std::string method;
    Headers headers;
    std::string body;
    double timeoutSeconds;  // connect and total
    std::size_t maxBytes;
    // Certificates to trust in place of the system's (a PEM file); empty: the system's.
    std::string trustedCertificates{};
    bool sendAtMostOnce = false;  // a connection of its own even for GET and HEAD
};

// The state of one exchange on a transfer handle: what libcurl is told and what it
// hands back. It must not move while libcurl may call it, hence no copy or move.
class HttpTransfer {
public:
    // Sets `easy` up for the exchange.
    HttpTransfer(HttpExchange exchange, std::shared_ptr<const LoadHandle> handle, CURL* easy);
    ~HttpTransfer();
    HttpTransfer(const HttpTransfer&) = delete;
    HttpTransfer& operator=(const HttpTransfer&) = delete;

    CURL* easy() const { return easy_; }
    bool isCancelled() const { return handle_->isCancelled(); }
    // The outcome once libcurl reports the transfer done with `curlCode`.
    // HTTP error statuses are responses, not errors; transport failures map onto Errors.h.
    LoadResult finish(int curlCode);

    struct Sink;

private:
    const HttpExchange exchange_;
    const std::shared_ptr<const LoadHandle> handle_;
    CURL* const easy_;
    std::unique_ptr<Sink> sink_;
};

// Runs one exchange on the transfer thread and waits for its end only.
LoadResult performHttp(HttpExchange exchange, std::shared_ptr<const LoadHandle> handle);

// Fills mimeType and textEncodingName from the Content-Type header.
void applyContentType(UrlResponse& response);

}  // namespace platform::net
