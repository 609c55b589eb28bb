#pragma once
// The launch page's container: the reduced twin of the tab-page container. Its
// page loads its start address unescaped, hides the navigation bar on request,
// and knows four bridge commands.
#include <memory>

#include "web/WebPageController.h"

class TVKCallbackURL;

class QLBLaunchWebViewController : public WebPageController {
public:
    static std::shared_ptr<QLBLaunchWebViewController> create();

    std::string kind() const override { return "launch"; }

    bool mbHideNav = false;

    // Loads `url` as it stands; followed links never move it.
    void refreshPage() override;
    void handleBack();

    bool shouldStartLoad(platform::web::WebView&, const platform::net::UrlRequest&, platform::web::NavigationType,
                         bool mainFrame) override;
    void didFinishLoad(platform::web::WebView&) override { endRefreshing(); }

protected:
    QLBLaunchWebViewController() = default;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    // The launch page looks at the document it shows.
    bool offlinePageInPlace() override { return shownDocumentIsLocalFile(); }

private:
    void dispatch(const TVKCallbackURL& command);
    void openPage(const OptString& address, const OptString& title);
};
