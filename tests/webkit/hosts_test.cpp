// Hosts outside the domain list on the WebKit engine: whatever way a page heads
// for one (a followed link, "newopen", the driver's navigation, a WebSocket),
// not one connection reaches it.
#include "support/CaseName.h"
#include "webkit/WebKitPageTest.h"

namespace testsupport {
namespace {

class WebKitHostsTest : public WebKitPageTest {
protected:
    // A second server, reached as "localhost", which the allow-list does not hold:
    // any connection it accepts is a contact with a blocked host.
    std::string blocked(const std::string& path) const {
        return "http://localhost:" + std::to_string(blockedHost_.port()) + path;
    }

    LoopbackServer blockedHost_;
};

struct NavigationCase {
    std::string name;
    std::string pageScript;  // {B} stands for the blocked address
    std::string body;
    bool newopen;            // the home page sends "newopen" for the blocked address
    bool driver;             // the driver navigates the home page there
    friend void PrintTo(const NavigationCase& c, std::ostream* out) { *out << c.name; }
};

std::string withAddress(std::string text, const std::string& address) {
    for (auto at = text.find("{B}"); at != std::string::npos; at = text.find("{B}", at + address.size()))
        text.replace(at, 3, address);
    return text;
}

class BlockedNavigationTest : public WebKitHostsTest, public testing::WithParamInterface<NavigationCase> {};

TEST_P(BlockedNavigationTest, ShowsTheFilterAnswerWithoutContactingTheHost) {
    const auto& c = GetParam();
    const std::string address = blocked("/page/away.html");
    homePage(withAddress(c.pageScript, address), withAddress(c.body, address));
    auto home = launchHome();
    if (c.newopen) bridge(home, "qlbcallback://newopen?url=" + address + "&share=1");
    if (c.driver) {
        ASSERT_TRUE(home->webView()->navigate(address, platform::web::NavigationType::Other));
    }

    ASSERT_TRUE(waitFor([&] {
        const auto page = tabPage(2);
        return page->webView()->documentUrl() == address && !page->webView()->loading();
    }));
    idle();
    EXPECT_EQ(tabPage(2)->webView()->documentBody(), " ");
    EXPECT_EQ(blockedHost_.connectionCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, BlockedNavigationTest,
    testing::Values(NavigationCase{"FollowedLink", "onload = function() { document.getElementById('away').click(); };",
                                   "<a id=\"away\" href=\"{B}\">away</a>", false, false},
                    NavigationCase{"PageScript", "onload = function() { location.href = '{B}'; };", "", false, false},
                    NavigationCase{"Newopen", "", "", true, false},
                    NavigationCase{"Driver", "", "", false, true}),
    CaseName());

TEST_F(WebKitHostsTest, WebSocketToABlockedHostIsRefusedAndAnAllowedOneConnects) {
    server_->route("/socket", Reply{.status = 400, .body = "no"});
    const std::string allowedSocket = "ws://127.0.0.1:" + std::to_string(server_->port()) + "/socket";
    const std::string blockedSocket = "ws://localhost:" + std::to_string(blockedHost_.port()) + "/socket";
    homePage("onload = function() {"
             "  try { new WebSocket('" + blockedSocket + "'); window.refusal = 'none'; }"
             "  catch (e) { window.refusal = e.name; }"
             "  new WebSocket('" + allowedSocket + "');"
             "};");
    auto home = launchHome();

    ASSERT_TRUE(waitFor([&] { return server_->requestCount("/socket") == 1; }));
    EXPECT_EQ(home->webView()->stringByEvaluatingJavaScript("window.refusal"), "SecurityError");
    EXPECT_EQ(blockedHost_.connectionCount(), 0u);
}

}  // namespace
}  // namespace testsupport
