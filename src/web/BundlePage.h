#pragma once
// Pages the application carries in its bundle, such as the offline page.
#include <optional>
#include <string>

namespace web {

// The page a container shows when a load fails.
inline const std::string kOfflinePage = "wifi";

struct BundlePage {
    std::string html;
    std::string baseUrl;  // the bundle's own address, so relative resources resolve inside it
};

// The resource `name`.html of the main bundle, decoded as UTF-8 (a resource
// that is not UTF-8 gives an empty page); none when it is missing.
std::optional<BundlePage> readBundlePage(const std::string& name);

}  // namespace web
