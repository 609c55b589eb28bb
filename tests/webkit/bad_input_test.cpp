// Bad input on the WebKit engine: pages that never finish, scripts that loop or
// throw, a crashed web process and navigations out of the web each take a
// defined path with a log line, and the main thread never waits beyond a time-out.
#include <chrono>

#include "platform/net/Errors.h"
#include "platform/ui/Pasteboard.h"
#include "support/CaseName.h"
#include "web/LoadFailureLine.h"
#include "webkit/WebKitPageTest.h"

namespace testsupport {
namespace {

using platform::net::kNetworkConnectionLost;
using platform::net::kTimedOut;

class WebKitBadInputTest : public WebKitPageTest {
protected:
    std::string failureLine(const std::string& path, int code) const { return web::loadFailureLine(site(path), code); }
};

// --- A load that never finishes fails as timed out -----------------------------

struct StallCase {
    std::string name;
    std::string body;        // the home page's body
    bool documentStalls;     // the document itself never answers
    friend void PrintTo(const StallCase& c, std::ostream* out) { *out << c.name; }
};

class LoadTimeoutTest : public WebKitBadInputTest, public testing::WithParamInterface<StallCase> {};

TEST_P(LoadTimeoutTest, FailsAsTimedOutAndShowsTheOfflinePage) {
    const auto& c = GetParam();
    useTimeouts({.script = 5.0, .load = 2.0});
    server_->route("/stall.png", Reply{.behaviour = Behaviour::Stall});
    if (c.documentStalls) server_->route("/home/index.html", Reply{.behaviour = Behaviour::Stall});
    else homePage("", c.body);
    launch("iPhone Simulator");
    auto home = tabPage(2);

    ASSERT_TRUE(waitFor([&] { return showsOfflinePage(*home); }));
    EXPECT_TRUE(logged("page load timed out: " + site("/home/index.html")));
    EXPECT_TRUE(logged(failureLine("/home/index.html", kTimedOut)));
}

INSTANTIATE_TEST_SUITE_P(Stalls, LoadTimeoutTest,
                         testing::Values(StallCase{"Document", "", true},
                                         StallCase{"Picture", "<img src=\"/stall.png\">", false},
                                         // The page's process is too busy to stop its load: it is ended.
                                         StallCase{"ScriptLoops", "<script>for (;;) {}</script>", false}),
                         CaseName());

// Waiting for idle after a failed load waits for the offline page that follows it.
TEST_F(WebKitBadInputTest, WaitingForIdleAfterAFailedLoadEndsWithTheOfflinePageShown) {
    server_->route("/home/index.html", Reply{.behaviour = Behaviour::Close});
    launch("iPhone Simulator");
    idle();
    EXPECT_TRUE(showsOfflinePage(*tabPage(2)));
}

// --- Scripts that loop or throw answer "" ----------------------------------------

struct ScriptCase {
    std::string name;
    std::string script;
    std::string logPart;  // part of the line that is logged
    bool endsProcess;     // the web process is ended and the offline page shows
    friend void PrintTo(const ScriptCase& c, std::ostream* out) { *out << c.name; }
};

class BadScriptTest : public WebKitBadInputTest, public testing::WithParamInterface<ScriptCase> {};

TEST_P(BadScriptTest, AnswersEmptyWithinTheTimeOutWithALogLine) {
    const auto& c = GetParam();
    homePage("function SetNetwork(status) { return 'heard ' + status; }");
    auto home = launchHome();
    constexpr double kScriptLimit = 2.0;
    useTimeouts({.script = kScriptLimit, .load = 15.0});

    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(home->webView()->stringByEvaluatingJavaScript(c.script), "");
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_LT(waited, kScriptLimit + 3.0) << "the main thread waited beyond the script time-out";
    EXPECT_TRUE(loggedPart(c.logPart));

    if (c.endsProcess) {
        EXPECT_TRUE(waitFor([&] { return showsOfflinePage(*home); }));
        EXPECT_TRUE(logged(failureLine("/home/index.html", kNetworkConnectionLost)));
    } else {
        EXPECT_TRUE(waitFor([&] { return shows(*home, "/home/index.html"); }));
        EXPECT_EQ(home->webView()->stringByEvaluatingJavaScript("SetNetwork('2')"), "heard 2");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, BadScriptTest,
    testing::Values(ScriptCase{"LoopsForever", "for (;;) {}", "a page script did not answer within 2 s; ending its web process", true},
                    ScriptCase{"Throws", "throw new Error('boom')", "page script failed: ", false}),
    CaseName());

// --- A crashed web process ------------------------------------------------------

TEST_F(WebKitBadInputTest, CrashedWebProcessShowsTheOfflinePageAndTheClientGoesOn) {
    homePage("function SetNetwork(status) { return 'heard ' + status; }");
    auto home = launchHome();
    ASSERT_TRUE(waitFor([&] { return ranWithResult(*home, "javascript:SetNetwork(\"(null)\")", "heard (null)"); }));

    ASSERT_GT(killWebProcesses(), 0u);

    ASSERT_TRUE(waitFor([&] { return showsOfflinePage(*home); }));
    EXPECT_TRUE(logged("the page's web process crashed"));
    EXPECT_TRUE(logged(failureLine("/home/index.html", kNetworkConnectionLost)));

    // The user taps the offline page's reload link: the page loads again and runs.
    home->webView()->stringByEvaluatingJavaScript("document.querySelector('a').click()");
    EXPECT_TRUE(waitFor([&] { return shows(*home, "/home/index.html"); }));
    EXPECT_EQ(home->webView()->stringByEvaluatingJavaScript("SetNetwork('1')"), "heard 1");
}

// --- Navigations out of the web are refused ---------------------------------------

struct OutOfWebCase {
    std::string name;
    std::string address;
    bool byPage;  // the page's script navigates; otherwise the driver plays the navigation
    std::string logLine;
    friend void PrintTo(const OutOfWebCase& c, std::ostream* out) { *out << c.name; }
};

class OutOfWebTest : public WebKitBadInputTest, public testing::WithParamInterface<OutOfWebCase> {};

TEST_P(OutOfWebTest, IsRefusedWithALogLineAndLoadsNothing) {
    const auto& c = GetParam();
    homePage(c.byPage ? "onload = function() { location.href = '" + c.address + "'; };" : "");
    auto home = launchHome();
    if (!c.byPage) bridge(home, c.address);

    ASSERT_TRUE(waitFor([&] { return logged(c.logLine); }));
    idle();
    EXPECT_TRUE(shows(*home, "/home/index.html"));
    EXPECT_EQ(home->webView()->historyLength(), 1u);
    EXPECT_EQ(logCount("page load failed"), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, OutOfWebTest,
    testing::Values(OutOfWebCase{"File", "file:///etc/hostname", false, "refused a page navigation to a local file: file:///etc/hostname"},
                    OutOfWebCase{"Ftp", "ftp://127.0.0.1/x", true, "refused a page navigation to a non-web address: ftp:"},
                    OutOfWebCase{"Data", "data:text/html,x", true, "refused a page navigation to a non-web address: data:"}),
    CaseName());

// A web page's own way to a local file (a script, a frame) ends in WebKit before
// any navigation is asked for: nothing loads and the page stays as it is.
TEST_F(WebKitBadInputTest, WebPageNeverReachesALocalFile) {
    homePage("onload = function() {"
             "  location.href = 'file:///etc/hostname';"
             "  setTimeout(function() { location.href = 'qlbcallback://copytxt?txt=after'; }, 200);"
             "};",
             "<iframe src=\"file:///etc/hostname\"></iframe>");
    auto home = launchHome();
    ASSERT_TRUE(waitFor([] { return platform::ui::Pasteboard::general().string() == "after"; }));
    idle();
    EXPECT_TRUE(shows(*home, "/home/index.html"));
    EXPECT_EQ(home->webView()->historyLength(), 1u);
    EXPECT_EQ(logCount("page load failed"), 0u);
}

}  // namespace
}  // namespace testsupport
