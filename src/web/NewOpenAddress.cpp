#include "web/NewOpenAddress.h"

#include "platform/net/Url.h"

namespace web {

std::optional<std::string> newOpenAddress(const std::optional<std::string>& value, const std::optional<std::string>& ownUrl) {
    if (!value) return std::nullopt;
    if (value->size() >= 8 && value->compare(0, 7, "http://") == 0) return value;
    const auto base = ownUrl ? platform::net::Url::parse(*ownUrl) : std::nullopt;
    if (!base || !base->hasHost() || base->scheme().empty()) return std::nullopt;
    // The port stays: a page on a site with a port opens pages on that same site.
    const std::string port = base->port() ? ":" + std::to_string(*base->port()) : "";
    return base->scheme() + "://" + base->host() + port + *value;
}

}  // namespace web
