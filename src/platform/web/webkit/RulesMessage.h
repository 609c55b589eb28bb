#pragma once
// The message that carries the request rules to the web process extension,
// shared by both sides: (user agent, filtering?, allowed hosts) as a GVariant "(sbas)".
#include <glib.h>

#include <string>
#include <vector>

namespace platform::web::webkit {

inline constexpr const char* kRulesMessage = "pandori.request-rules";
inline constexpr const char* kRulesFormat = "(sbas)";
// From the extension: the user followed a main-frame link to a blocked host, which the
// page did not follow itself (WebKit may connect ahead of a followed link's decision); "s", its address.
inline constexpr const char* kBlockedLinkMessage = "pandori.blocked-link";
// To a page's extension, before the client decides a navigation the page started: "s", its
// address; the reply "b" says whether a frame element of the page names it (a frame's load).
inline constexpr const char* kFrameQueryMessage = "pandori.frame-query";

struct WireRules {
    std::string userAgent;
    bool filtering = false;
    std::vector<std::string> allowedHosts;
};

inline GVariant* encodeRules(const WireRules& rules) {
    GVariantBuilder hosts;
    g_variant_builder_init(&hosts, G_VARIANT_TYPE("as"));
    for (const auto& host : rules.allowedHosts) g_variant_builder_add(&hosts, "s", host.c_str());
    return g_variant_new(kRulesFormat, rules.userAgent.c_str(), rules.filtering ? TRUE : FALSE, &hosts);
}

inline bool decodeRules(GVariant* value, WireRules& rules) {
    if (!value || !g_variant_is_of_type(value, G_VARIANT_TYPE(kRulesFormat))) return false;
    const gchar* agent = nullptr;
    gboolean filtering = FALSE;
    GVariantIter* hosts = nullptr;
    g_variant_get(value, kRulesFormat, &agent, &filtering, &hosts);
    rules.userAgent = agent ? agent : "";
    rules.filtering = filtering;
    rules.allowedHosts.clear();
    const gchar* host = nullptr;
    while (g_variant_iter_loop(hosts, "&s", &host)) rules.allowedHosts.emplace_back(host);
    g_variant_iter_free(hosts);
    g_free(const_cast<gchar*>(agent));
    return true;
}

}  // namespace platform::web::webkit
