/*
 * Trusts the view's document when the container showed its local page and the document is the
 * bundle's own address; any other document needs an http or https address with a host that passes
 * the domain list.
 */
#include "web/BridgeTrust.h"

#include "platform/net/Url.h"
#include "platform/store/Bundle.h"
#include "web/DomainList.h"

namespace web {

bool isTrustedDocument(const platform::web::WebView& view, bool showedLocalPage) {
    const auto document = view.documentUrl();
    if (!document) return false;
    if (showedLocalPage && *document == platform::store::Bundle::main().bundleUrl()) return true;
    const auto url = platform::net::Url::parse(*document);
    if (!url || !url->hasHost()) return false;
    if (!url->hasScheme("http") && !url->hasScheme("https")) return false;
    return domainListAllows(url->host());
}

}  // namespace web
