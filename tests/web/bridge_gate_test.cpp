// The tab pages' navigation gate: who may use the bridge, followed links, and
// malformed bridge addresses.
#include "support/TestDevice.h"

#include "platform/core/Log.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Pasteboard.h"

namespace {

using testsupport::TestDevice;

// Every test starts from the launched home page. Snapshot lets a test compare all the state a
// stray command could touch, before and after, in a single equality.
class BridgeGateTest : public TestDevice {
protected:
    void SetUp() override {
        TestDevice::SetUp();
        home = launchToHome();
        ASSERT_TRUE(home);
    }

    bool tabBarHidden() const { return delegate()->tabBarController->tabBarHidden(); }

    // What a stray command could change.
    struct Snapshot {
        bool tabBarHidden;
        int selected;
        std::size_t depth;
        std::size_t overlays;
        std::optional<std::string> pasteboard;
        std::optional<std::string> document;
        std::size_t history;
        // The defaulted == compares all seven fields member by member, so EXPECT_EQ reports a
        // change in any of them.
        bool operator==(const Snapshot&) const = default;
    };
    // Depth is the stack of tab 2, whose root is home. Document and history come from home's web
    // view, so any navigation also shows up as a change.
    Snapshot snapshot() const {
        return {tabBarHidden(),
                delegate()->tabBarController->selectedIndex(),
                delegate()->navTabItems[2]->viewControllers().size(),
                platform::ui::Application::shared().overlays().size(),
                platform::ui::Pasteboard::general().string(),
                home->webView()->documentUrl(),
                home->webView()->historyLength()};
    }

    std::shared_ptr<QLBWebViewController> home;
};

// A localhost page is untrusted, so hidetab is refused and the tab bar stays shown. The refusal is
// logged once, by command name only, and the page stays where it was.
TEST_F(BridgeGateTest, UntrustedDocumentCannotUseTheBridge) {
    follow(home, siteOnLocalhost("/page/other.html"));
    idle();
    ASSERT_EQ(home->webView()->documentUrl(), siteOnLocalhost("/page/other.html"));
    bridge(home, "qlbcallback://hidetab?secret=abc");
    idle();
    EXPECT_FALSE(tabBarHidden());
    EXPECT_EQ(logCount("bridge refused from untrusted page: hidetab"), 1u);
    EXPECT_EQ(logCount("secret"), 0u) << "only the command name is logged";
    EXPECT_EQ(home->webView()->documentUrl(), siteOnLocalhost("/page/other.html"));
}

// A page's long addresses reach the log cut: refused commands and a failed load of
// a megabyte each leave lines of the log's length and no more memory than that.
TEST_F(BridgeGateTest, LongRefusedCommandsAndFailedAddressesAreLoggedCut) {
    // Twenty one-megabyte commands and one failed load of a megabyte path are sent. A line may
    // exceed kMaxLineBytes by at most 40, and only when it carries the cut marker. The bytes the
    // log holds stay within a fixed cost per line.
    follow(home, siteOnLocalhost("/page/other.html"));
    idle();
    const std::string huge(1 << 20, 'c');
    for (int i = 0; i < 20; ++i) bridge(home, "qlbcallback://" + huge);
    // This load is expected to fail. The token in its query must not reach the log.
    follow(home, "http://127.0.0.1:1/" + huge + "?token=secret");
    idle();
    const auto cut = std::string(platform::Log::kCutMarker);
    EXPECT_EQ(logCount("bridge refused from untrusted page: ccc"), 20u);
    EXPECT_EQ(logCount("page load failed: http://127.0.0.1:1/ccc"), 1u);
    EXPECT_EQ(logCount("secret"), 0u);
    for (const auto& line : platform::Log::shared().lines()) {
        EXPECT_LE(line.size(), platform::Log::kMaxLineBytes + 40);
        if (line.size() > platform::Log::kMaxLineBytes) {
            EXPECT_NE(line.find(cut), std::string::npos);
        }
    }
    const auto lines = platform::Log::shared().lines().size();
    // Per line, the bound allows for the string object, the longest line and 64 more bytes.
    EXPECT_LE(platform::Log::shared().heldBytes(), lines * (sizeof(std::string) + platform::Log::kMaxLineBytes + 64));
}

// A file: page shown by showLocalPage may use the bridge, so hidetab runs.
TEST_F(BridgeGateTest, OwnOfflinePageMayUseTheBridge) {
    home->showLocalPage("wifi");
    idle();
    ASSERT_TRUE(home->webView()->documentUrl()->starts_with("file:"));
    bridge(home, "qlbcallback://hidetab");
    idle();
    EXPECT_TRUE(tabBarHidden());
}

// The followed link stays on the same page, so the depth is 1. The page's url field holds the
// address escaped once more (%20 becomes %2520), while the web view keeps it as given.
TEST_F(BridgeGateTest, FollowedWebLinkBecomesThePagesAddressEscapedAgain) {
    follow(home, site("/page/a%20b.html?q=%E5%95%86"));
    idle();
    EXPECT_EQ(home->url, site("/page/a%2520b.html?q=%25E5%2595%2586"));
    EXPECT_EQ(home->webView()->documentUrl(), site("/page/a%20b.html?q=%E5%95%86"));
    EXPECT_EQ(delegate()->navTabItems[2]->viewControllers().size(), 1u);
}

// ftp, file and javascript links are all refused. No snapshot field changes, url is kept, and the
// server sees no request.
TEST_F(BridgeGateTest, FollowedLinkOfAnotherSchemeIsRefusedAndNothingLoads) {
    const auto before = snapshot();
    const auto address = home->url;
    const auto requests = server_->requests().size();
    for (const std::string link : {"ftp://x/file", "file:///etc/passwd", "javascript:alert(1)"}) {
        SCOPED_TRACE(link);
        follow(home, link);
        idle();
    }
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(home->url, address);
    EXPECT_EQ(server_->requests().size(), requests);
}

// Every address must leave the snapshot unchanged. The list covers a missing //, an empty or
// slash-led command, other letter cases, unknown commands, escapes that are cut short or do not
// decode, and 100 KiB values.
TEST_F(BridgeGateTest, MalformedAddressesAreRefusedWithoutEffect) {
    const std::vector<std::string> addresses = {
        "qlbcallback:hidetab",
        "qlbcallback://?page=1",
        "qlbcallback:///hidetab",
        "qlbcallback://HideTab",
        "qlbcallback://HIDETAB",
        "qlbcallback://gotoMenu?page=1",
        "qlbcallback://setaccount",
        "qlbcallback://nosuchcommand?x=1",
        "qlbcallback://copytxt?txt=%",
        "qlbcallback://copytxt?txt=abc%2",
        "qlbcallback://copytxt?txt=%E5%95",
        "qlbcallback://copytxt?txt=%C0%AF",
        "qlbcallback://copytxt?txt=%ED%A0%80",
        "qlbcallback://newopen?url=%2Fa%ZZ",
        "qlbcallback://setaccount?x=" + std::string(100 * 1024, 'a'),
        "qlbcallback://newopen?url=" + std::string(100 * 1024, 'a') + "%",
    };
    const auto before = snapshot();
    for (const auto& address : addresses) {
        SCOPED_TRACE(address.substr(0, 60));
        bridge(home, address);
        idle();
        // The snapshot is compared after each address, so the trace names the first address that
        // causes a change.
        EXPECT_EQ(snapshot(), before);
    }
}

// 5001 parameters are sent. The final page=3 overrides the first page=0, so tab 3 is selected and
// home's document stays the same.
TEST_F(BridgeGateTest, ThousandsOfParametersAreHandledAndTheLastOfANameWins) {
    std::string address = "qlbcallback://gotomenu?page=0";
    for (int i = 0; i < 5000; ++i) address += "&p" + std::to_string(i) + "=" + std::to_string(i);
    address += "&page=3";
    bridge(home, address);
    idle();
    EXPECT_EQ(delegate()->tabBarController->selectedIndex(), 3);
    EXPECT_EQ(home->webView()->documentUrl(), site("/home/index.html"));
}

}  // namespace
