#pragma once
// One HTTP exchange through libcurl, without following redirects.
#include <cstddef>
#include <string>

#include "platform/net/Headers.h"
#include "platform/net/LoadHandle.h"
#include "platform/net/LoadResult.h"
#include "platform/net/Url.h"

namespace platform::net {

struct HttpExchange {
    const Url& url;
    const std::string& method;
    const Headers& headers;
    const std::string& body;
    double timeoutSeconds;  // connect and total
    std::size_t maxBytes;
    // Certificates to trust in place of the system's (a PEM file); empty: the system's.
    const std::string& trustedCertificates = kSystemCertificates;

    static inline const std::string kSystemCertificates{};
};

// HTTP error statuses are responses, not errors; transport failures map onto Errors.h.
// Connections come from ConnectionPool::shared() and go back to it.
LoadResult performHttp(const HttpExchange& exchange, const LoadHandle& handle);

// Fills mimeType and textEncodingName from the Content-Type header.
void applyContentType(UrlResponse& response);

}  // namespace platform::net
