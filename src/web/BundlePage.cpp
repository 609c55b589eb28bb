#include "web/BundlePage.h"

#include "platform/store/Bundle.h"

namespace web {

std::optional<BundlePage> readBundlePage(const std::string& name) {
    const auto& bundle = platform::store::Bundle::main();
    auto html = bundle.readResource(name, "html");
    if (!html) return std::nullopt;
    return BundlePage{std::move(*html), bundle.bundleUrl()};
}

}  // namespace web
