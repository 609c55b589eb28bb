#pragma once
// The process-wide share service: takes the shares, the WeChat log-in and
// log-out that pages ask for and hands them to the share service client.
// Results are only logged; a successful log-in's user record goes back through
// the handler the page gave. Main thread only.
#include <memory>

#include "platform/ui/ShareSheet.h"
#include "platform/ui/View.h"
#include "services/ShareInfo.h"

namespace services {

class QLBShare final : public platform::ui::ShareSheetDelegate, public std::enable_shared_from_this<QLBShare> {
public:
    static std::shared_ptr<QLBShare> sharedHandler();
    // Drops the instance, so the next sharedHandler() starts from the defaults.
    static void resetShared();

    // Stores the four values as they are; defaults are applied only by a panel share.
    void setShareInfo(platform::OptString img, platform::OptString text, platform::OptString link,
                      platform::OptString title);
    const ShareInfo& shareInfo() const { return info_; }
    void showSharePannel(const std::shared_ptr<platform::ui::View>& view);

    using OptString = platform::OptString;
    void shareToWeixin(const OptString& text, const OptString& img, const OptString& link, const OptString& title);
    void shareToFriends(const OptString& text, const OptString& img, const OptString& link, const OptString& title);
    void shareToQQ(const OptString& text, const OptString& img, const OptString& link, const OptString& title);
    void shareToQQSpace(const OptString& text, const OptString& img, const OptString& link, const OptString& title);
    void sharePicsToFriends(const OptString& text, const OptString& img, const OptString& link,
                            const OptString& title);

    void loginWeixinWithCompletionHandler(WeixinLoginHandler handler);
    void logoutWeixin();
    bool supportWeixin() const;

    // Share sheet answers.
    void buttonPressed(int index) override;
    void cancelPressed() override;

    // How one kind of share is built (defined with the share operations).
    struct Route;

    // The default values of the share information.
    static ShareInfo defaultShareInfo();

private:
    void directShare(const Route& route, ShareInfo values);
    static void share(const Route& route, const ShareInfo& filled);

    ShareInfo info_ = defaultShareInfo();
};

}  // namespace services
