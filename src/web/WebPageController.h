#pragma once
// What both page containers share: the web view as the view, its scroll view
// with the refresh control (or the pull-to-refresh view), reloading, the
// offline page, the load-failure rule, the bridge's trust rule and the WeChat
// log-in with its answer to the page.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Text.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Widgets.h"
#include "platform/web/WebView.h"

class WebPageController : public platform::ui::ViewController, public platform::web::WebViewDelegate {
public:
    using OptString = platform::OptString;

    ~WebPageController() override;

    OptString url;
    OptString strTitle;

    // Loads the page's start address anew.
    virtual void refreshPage() = 0;
    // On the offline page `url` is loaded again (refreshPage); a site page reloads.
    void reloadPage();
    void handleRefresh();
    void changeRefreshControlText();
    // Shows the bundle page `name` (the offline page) and lets it use the bridge.
    void showLocalPage(const std::string& name);
    // Hands a WeChat user record to the page ("" for none), if it may still hear it.
    void weixinLoginCompletewithloginData(const std::optional<std::map<std::string, std::string>>& loginData);

    std::shared_ptr<platform::web::WebView> webView();
    std::shared_ptr<platform::ui::RefreshControl> refreshControl() const { return refreshControl_; }
    std::shared_ptr<platform::ui::PullToRefreshView> pullToRefreshView();

    // While the internet is up a cancelled load (-999) or a redirect to nowhere
    // (-1010) leaves the page; every other failure shows the offline page.
    void didFailLoad(platform::web::WebView&, const platform::web::LoadError& error) override;

protected:
    WebPageController() = default;
    std::shared_ptr<platform::ui::View> loadView() override;
    // Finds the scroll view and puts the refresh control or pull view on it.
    void setUpScrollView();
    // Whether the offline page is what reloadPage would reload. The two
    // containers answer from different addresses: see the two readings below.
    virtual bool offlinePageInPlace() = 0;
    // The main document address of the web view's current request (a pending
    // navigation included) has the scheme "file".
    bool currentRequestIsLocalFile();
    // The document shown (not one still loading) has the scheme "file".
    bool shownDocumentIsLocalFile();
    // A finished load ends refreshing; the idle title returns a second later.
    void endRefreshing();
    // Loads `url` as it stands once the view is built (a tab page's build
    // escapes `url`); one that forms no request fails like a load that cannot start.
    void loadUrl();
    // Whether the page now shows a document that may use the bridge (and hear answers).
    bool showsTrustedDocument();
    // Whether the current document may use the bridge; logs the refusal.
    bool bridgeAllowed(platform::web::WebView& view, const OptString& command);
    // "wx_login": the WeChat log-in when WeChat is there, else the alert.
    void loginWeixin();

private:
    std::shared_ptr<platform::ui::ScrollView> currentScrollView_;
    std::shared_ptr<platform::ui::RefreshControl> refreshControl_;
    bool showedLocalPage_ = false;
};
