#pragma once
// Pieces both page containers share: the bridge's trust rule, the "newopen"
// address rule, the log-in answer, the offline page and the tab bar lookup.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/TabBarController.h"
#include "platform/web/WebView.h"

namespace web {

inline const std::string kBridgeScheme = "qlbcallback";
inline const std::string kOfflinePage = "wifi";

// A bridge address runs only from a document whose host passes the domain
// allow-list, or from the offline page that the container itself showed.
bool isTrustedDocument(const platform::web::WebView& view, bool showedLocalPage);

// The address a "newopen" opens: a value of more than seven characters that
// starts with "http://" as it is; anything else appended to the scheme, host and
// port of `ownUrl` (never its user). None when the value is none or `ownUrl` has no scheme and host.
std::optional<std::string> newOpenAddress(const std::optional<std::string>& value, const std::optional<std::string>& ownUrl);

// The script that hands a WeChat user record to the page ("" for no record).
std::string wxLoginParamsScript(const std::optional<std::map<std::string, std::string>>& record);

// Reads the application resource `name`.html and shows it with the bundle's base address.
bool showLocalPage(platform::web::WebView& view, const std::string& name);

// The five-tab page set's controller when it is the key window's root.
std::shared_ptr<platform::ui::TabBarController> rootTabBarController();

// The refresh control's two titles.
inline const std::string kRefreshIdleTitle = "下拉开始刷新";
inline const std::string kRefreshBusyTitle = "加载中，请稍候...";
inline constexpr int kPullToRefreshTag = 998;

}  // namespace web
