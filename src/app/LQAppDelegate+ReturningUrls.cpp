// URLs by which the social apps return: routed by their exact scheme to the
// share service client or to the two QQ clients.
#include <algorithm>

#include "app/LQAppDelegate.h"
#include "platform/social/ShareServiceClient.h"
#include "platform/social/UrlSchemes.h"
#include "services/TVKUser.h"

namespace ui = platform::ui;
namespace social = platform::social;

bool LQAppDelegate::openURL(ui::Application&, const std::string& url, const std::optional<std::string>& sourceApplication) {
    return routeReturningUrl(url, sourceApplication);
}

bool LQAppDelegate::handleOpenURL(ui::Application&, const std::string& url) { return routeReturningUrl(url, std::nullopt); }

bool LQAppDelegate::routeReturningUrl(const std::string& url, const std::optional<std::string>& sourceApplication) {
    const std::string scheme = social::urlScheme(url);
    const bool forShareClient = scheme == settings_.wechatAppId || scheme == social::qqCallbackScheme(settings_.qqAppId);
    const bool forQQ = scheme == "tencent" + settings_.qqAppId;
    if (!forShareClient && !forQQ) return true;

    // A named source must be one of the social apps; any other is answered and ignored.
    if (sourceApplication) {
        const auto& allowed = settings_.returningSourceApplications;
        if (std::find(allowed.begin(), allowed.end(), *sourceApplication) == allowed.end()) return true;
    }

    if (forShareClient) return social::ShareServiceClient::shared().handleOpenUrl(url, sourceApplication);

    qqMessageClient_->handleOpenUrl(url, TVKUser::sharedUser());
    if (qqSessionClient_->canHandleOpenUrl(url)) return qqSessionClient_->handleOpenUrl(url);
    return true;
}
