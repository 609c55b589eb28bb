#pragma once
// Who may use the bridge: its scheme, and the rule that decides whether the
// document a page shows may run bridge addresses.
#include <string>

#include "platform/web/WebView.h"

namespace web {

inline const std::string kBridgeScheme = "qlbcallback";

// A bridge address runs only from a document whose host passes the domain
// allow-list, or from the offline page that the container itself showed.
bool isTrustedDocument(const platform::web::WebView& view, bool showedLocalPage);

}  // namespace web
