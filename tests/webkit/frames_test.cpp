// Frames on the WebKit engine: a frame's load, whatever its document (a web
// address, data:, srcdoc, a host off the domain list), is the frame's: the
// page's main document and the address its failures are logged under stay.
#include "platform/net/Errors.h"
#include "web/LoadFailureLine.h"
#include "webkit/WebKitPageTest.h"

namespace testsupport {
namespace {

class WebKitFramesTest : public WebKitPageTest {
protected:
    // Reached as "localhost", which the allow-list does not hold.
    LoopbackServer blockedHost_;
};

TEST_F(WebKitFramesTest, FrameLoadsLeaveThePageDocumentsAndItsCrashLine) {
    server_->route("/page/frame.html", Reply{.body = document("parent.postMessage('web', '*');")});
    const std::string blockedFrame = "http://localhost:" + std::to_string(blockedHost_.port()) + "/frame.html";
    // Frames while the page loads, and one added once it has loaded.
    homePage("window.heard = [];"
             "addEventListener('message', function(e) { heard.push(e.data); });"
             "onload = function() {"
             "  var frame = document.createElement('iframe');"
             "  frame.src = '/page/frame.html';"
             "  document.body.appendChild(frame);"
             "};",
             "<iframe src=\"data:text/html,<script>parent.postMessage('data', '*')</script>\"></iframe>"
             "<iframe srcdoc=\"<script>parent.postMessage('srcdoc', '*')</script>\"></iframe>"
             "<iframe src=\"" + blockedFrame + "\"></iframe>");
    auto home = launchHome();
    ASSERT_TRUE(waitFor([&] {
        return home->webView()->stringByEvaluatingJavaScript("heard.slice().sort().join()") == "data,srcdoc,web";
    }));
    idle();
    EXPECT_EQ(home->webView()->mainDocumentUrl(), site("/home/index.html"));
    EXPECT_TRUE(shows(*home, "/home/index.html"));
    EXPECT_EQ(blockedHost_.connectionCount(), 0u);
    EXPECT_EQ(logCount("refused a page navigation"), 0u);

    // The page's process dies: the failure is the page's, under its own address.
    ASSERT_GT(killWebProcesses(), 0u);
    ASSERT_TRUE(waitFor([&] { return showsOfflinePage(*home); }));
    EXPECT_TRUE(logged(web::loadFailureLine(site("/home/index.html"), platform::net::kNetworkConnectionLost)));
}

}  // namespace
}  // namespace testsupport
