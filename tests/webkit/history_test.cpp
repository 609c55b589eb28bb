// Steps within a document on the WebKit engine (history.pushState, a #fragment)
// are steps of the web view's history: the back button goes back over them at
// once, and no load is waited for that could time out.
#include "support/CaseName.h"
#include "webkit/WebKitPageTest.h"

namespace testsupport {
namespace {

struct StepCase {
    std::string name;
    std::string step;  // the page's script that adds a history entry within the document
    std::string stepped;  // the address it leads to, a path of the site
    friend void PrintTo(const StepCase& c, std::ostream* out) { *out << c.name; }
};

class SameDocumentBackTest : public WebKitPageTest, public testing::WithParamInterface<StepCase> {};

TEST_P(SameDocumentBackTest, BackGoesOneStepAtOnceAndThenLeavesThePage) {
    const auto& c = GetParam();
    useTimeouts({.script = 5.0, .load = 2.0});
    server_->route("/page/app.html", Reply{.body = document("onload = function() { " + c.step + " };")});
    auto home = launchHome();
    bridge(home, "qlbcallback://newopen?url=" + site("/page/app.html") + "&share=0");
    ASSERT_TRUE(waitFor([&] { return tabPage(2) != home && tabPage(2)->webView()->documentUrl() == site(c.stepped); }));
    auto page = tabPage(2);
    idle();
    ASSERT_TRUE(page->webView()->canGoBack());

    ASSERT_TRUE(pressLeftItem(*page, 0));
    idle();
    EXPECT_TRUE(shows(*page, "/page/app.html"));
    // Longer than the load time-out: a step back waited for as a load would have failed by now.
    EXPECT_FALSE(waitFor([&] { return showsOfflinePage(*page); }, 3.0));
    EXPECT_EQ(logCount("page load timed out"), 0u);
    EXPECT_EQ(logCount("page load failed"), 0u);

    // No step is left: the back button leaves the page.
    ASSERT_TRUE(pressLeftItem(*page, 0));
    EXPECT_EQ(tabPage(2), home);
}

INSTANTIATE_TEST_SUITE_P(Steps, SameDocumentBackTest,
                         testing::Values(StepCase{"PushState", "history.pushState({}, '', '/page/app-step.html');",
                                                  "/page/app-step.html"},
                                         StepCase{"Fragment", "setTimeout(function() { location.hash = 'step'; }, 0);",
                                                  "/page/app.html#step"}),
                         CaseName());

}  // namespace
}  // namespace testsupport
