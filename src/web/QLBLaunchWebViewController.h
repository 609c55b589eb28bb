#pragma once
// The launch page's container: the reduced twin of the tab-page container. Its
// page loads its start address unescaped, hides the navigation bar on request,
// and knows four bridge commands.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Text.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Widgets.h"
#include "platform/web/WebView.h"

class TVKCallbackURL;

class QLBLaunchWebViewController : public platform::ui::ViewController, public platform::web::WebViewDelegate {
public:
    using OptString = platform::OptString;

    static std::shared_ptr<QLBLaunchWebViewController> create();
    ~QLBLaunchWebViewController() override;

    std::string kind() const override { return "launch"; }

    OptString url;
    OptString strTitle;
    bool mbHideNav = false;

    void refreshPage();
    void reloadPage();
    void handleRefresh();
    void changeRefreshControlText();
    void handleBack();
    void showLocalPage(const std::string& name);
    void weixinLoginCompletewithloginData(const std::optional<std::map<std::string, std::string>>& loginData);

    std::shared_ptr<platform::web::WebView> webView();
    std::shared_ptr<platform::ui::RefreshControl> refreshControl() const { return refreshControl_; }
    std::shared_ptr<platform::ui::PullToRefreshView> pullToRefreshView();

    bool shouldStartLoad(platform::web::WebView&, const platform::net::UrlRequest&, platform::web::NavigationType,
                         bool mainFrame) override;
    void didFinishLoad(platform::web::WebView&) override;
    void didFailLoad(platform::web::WebView&, const platform::web::LoadError&) override;

protected:
    QLBLaunchWebViewController() = default;
    std::shared_ptr<platform::ui::View> loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

private:
    void dispatch(const TVKCallbackURL& command);
    void loginWeixin();
    void openPage(const OptString& address, const OptString& title);

    std::shared_ptr<platform::ui::ScrollView> currentScrollView_;
    std::shared_ptr<platform::ui::RefreshControl> refreshControl_;
    bool showedLocalPage_ = false;
};
