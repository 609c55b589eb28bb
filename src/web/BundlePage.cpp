#include "web/BundlePage.h"

#include "platform/core/Log.h"
#include "platform/core/Text.h"
#include "platform/store/Bundle.h"

namespace web {

std::optional<BundlePage> readBundlePage(const std::string& name) {
    const auto& bundle = platform::store::Bundle::main();
    auto html = bundle.readResource(name, "html");
    if (!html) return std::nullopt;
    // The page is UTF-8 text; bytes that are not decode to no text, an empty page.
    if (!platform::isValidUtf8(*html)) {
        platform::log("page resource " + name + ".html is not UTF-8: shown empty");
        html->clear();
    }
    return BundlePage{std::move(*html), bundle.bundleUrl()};
}

}  // namespace web
