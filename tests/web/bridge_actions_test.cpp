// Action commands of the tab pages: the four shares, setshareinfo, the WeChat
// log-in and its answer, copytxt, openpic and the values catpic stores.
#include "support/TestDevice.h"

#include <nlohmann/json.hpp>

#include "platform/social/ShareServiceClient.h"
#include "platform/social/WeChatLibrary.h"
#include "platform/store/Bundle.h"
#include "platform/ui/Alerts.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/ShareSheet.h"
#include "services/SiteAddress.h"
#include "web/PercentCoding.h"

namespace {

using platform::social::Attachment;
using platform::social::ShareServiceClient;
using testsupport::TestDevice;

// The bundled thumbnail that share commands fall back to. The dereference assumes the resource is
// in the main bundle. Every share test compares the attached image's source to this path.
std::string defaultPicture() { return platform::store::Bundle::main().pathForResource("weixin_thumb@2x", "png")->string(); }

class BridgeActionsTest : public TestDevice {
protected:
    // Every test starts from the launched home page. The ASSERT_TRUE here stops the test before
    // its body runs when launch yields no page.
    void SetUp() override {
        TestDevice::SetUp();
        home = launchToHome();
        ASSERT_TRUE(home);
    }

    // Sends newopen with share=1 from home, waits for the load, and returns the top page of tab 2.
    // Home is that tab's root, so this is the page just pushed.
    std::shared_ptr<QLBWebViewController> openSharePage() {
        bridge(home, "qlbcallback://newopen?url=" + site("/page/share.html") + "&share=1");
        idle();
        return tabPage(2);
    }

    static ShareServiceClient& client() { return ShareServiceClient::shared(); }
    // Counts every overlay the application shows. The copytxt test expects zero, which proves no
    // alert appeared.
    static std::size_t overlayCount() { return platform::ui::Application::shared().overlays().size(); }
    // Returns the topmost overlay only when it is a system alert, and empty otherwise.
    static std::shared_ptr<platform::ui::SystemAlert> alert() {
        return platform::ui::Application::shared().topOverlay<platform::ui::SystemAlert>();
    }
    // The argument of the last wx_login_params call in `page`, percent-decoded; none when there was none.
    static std::optional<std::string> loginAnswer(QLBWebViewController& page) {
        // The answer arrives as a javascript: address that ends in a quote and a closing
        // parenthesis. After this head, the last two characters are cut, which leaves only the
        // escaped argument.
        const std::string head = "javascript:wx_login_params(\"";
        std::optional<std::string> answer;
        // Every evaluated script is scanned and a later match overwrites an earlier one, so the
        // last call counts.
        for (const auto& script : page.webView()->evaluatedScripts())
            if (script.starts_with(head)) answer = script.substr(head.size(), script.size() - head.size() - 2);
        return answer ? web::decodeFromPercentEscapeString(*answer) : std::nullopt;
    }

    std::shared_ptr<QLBWebViewController> home;
};

// All four commands receive the same query. txt, link and title are percent-escaped, and thumb is
// empty, so the default picture is used. Each row gives the numeric target the command reaches,
// whether the title is taken from the text, and whether the picture goes as a file or by URL.
TEST_F(BridgeActionsTest, ShareCommandsReachTheClientWithDecodedValues) {
    struct Case {
        std::string command;
        int target;
        bool titleIsText;
        Attachment::Kind picture;
    };
    const std::vector<Case> cases = {{"shareweixin", 22, false, Attachment::Kind::File},
                                     {"sharepyq", 23, true, Attachment::Kind::File},
                                     {"shareqqzone", 6, false, Attachment::Kind::Url},
                                     {"shareqqfriend", 24, false, Attachment::Kind::Url}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        // The expected content keeps the plus sign from txt as a plus. The %20 in title becomes a
        // space.
        bridge(home, "qlbcallback://" + c.command +
                         "?txt=%E4%BD%A0%E5%A5%BD+1&thumb=&link=http%3A%2F%2Fa.example%2Fx%3Fy%3D1%26z%3D2&title=T%20t");
        idle();
        // lastShare reflects only the latest command, so each case is checked before the next one
        // is bridged.
        const auto share = client().lastShare();
        ASSERT_TRUE(share);
        EXPECT_EQ(share->target, c.target);
        EXPECT_EQ(share->record.content, "你好+1");
        EXPECT_EQ(share->record.defaultContent, "你好+1");
        EXPECT_EQ(share->record.description, "你好+1");
        EXPECT_EQ(share->record.url, "http://a.example/x?y=1&z=2");
        EXPECT_EQ(share->record.title, c.titleIsText ? "你好+1" : "T t");
        // mediaType is 2 for every one of the four commands.
        EXPECT_EQ(share->record.mediaType, 2);
        ASSERT_TRUE(share->record.image);
        EXPECT_EQ(share->record.image->kind, c.picture);
        EXPECT_EQ(share->record.image->source, defaultPicture());
        EXPECT_FALSE(share->withAuthOptions);
        EXPECT_FALSE(share->statusBarTips);
    }
    // Each command hands exactly one share to the client, so the four cases leave four.
    EXPECT_EQ(client().handedShares().size(), 4u);
}

// txt=null and an empty title both count as missing. Content and title take the default texts, the
// URL becomes the mobile site root, and the picture becomes the bundled one.
TEST_F(BridgeActionsTest, ShareCommandsFillMissingValuesWithTheDefaults) {
    bridge(home, "qlbcallback://shareqqfriend?txt=null&title=");
    idle();
    const auto share = client().lastShare();
    ASSERT_TRUE(share);
    EXPECT_EQ(share->record.content, "快来使用Pandori吧！Pandori为100万人提供创富机会！");
    EXPECT_EQ(share->record.title, "Pandori");
    EXPECT_EQ(share->record.url, services::mobileSiteRoot());
    EXPECT_EQ(share->record.image->source, defaultPicture());
}

// setshareinfo only stores the decoded values on the page and hands nothing to the client. The
// share sheet's button later sends what was stored.
TEST_F(BridgeActionsTest, ShareButtonSharesWhatSetShareInfoStored) {
    auto page = openSharePage();
    bridge(page, "qlbcallback://setshareinfo?txt=%E6%96%87&link=http%3A%2F%2Fl.example%2F&thumb=http%3A%2F%2Fp.example%2Fa.png"
                 "&title=%E9%A2%98");
    idle();
    EXPECT_EQ(page->strShareText, "文");
    EXPECT_EQ(page->strShareLink, "http://l.example/");
    EXPECT_EQ(page->strShareImg, "http://p.example/a.png");
    EXPECT_EQ(page->strShareTitle, "题");
    EXPECT_TRUE(client().handedShares().empty());

    // Right item 0 of a page opened with share=1 brings up the share sheet.
    ASSERT_TRUE(pressRightItem(*page, 0));
    auto sheet = platform::ui::Application::shared().topOverlay<platform::ui::ShareSheet>();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->title(), "分享到社交平台");
    // Button 2 reaches target 6, the same target as shareqqzone. Like that command, it attaches
    // the picture by URL, which here is the stored thumb.
    ASSERT_TRUE(sheet->pressButton(2));
    const auto share = client().lastShare();
    ASSERT_TRUE(share);
    EXPECT_EQ(share->target, 6);
    EXPECT_EQ(share->record.content, "文");
    EXPECT_EQ(share->record.title, "题");
    EXPECT_EQ(share->record.url, "http://l.example/");
    EXPECT_EQ(share->record.image->kind, Attachment::Kind::Url);
    EXPECT_EQ(share->record.image->source, "http://p.example/a.png");
}

// When setshareinfo has not run, button 3 (target 24, as shareqqfriend) sends the default text,
// title, site root and bundled picture.
TEST_F(BridgeActionsTest, ShareButtonOffersTheDefaultsUntilSetShareInfo) {
    auto page = openSharePage();
    ASSERT_TRUE(pressRightItem(*page, 0));
    auto sheet = platform::ui::Application::shared().topOverlay<platform::ui::ShareSheet>();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(sheet->pressButton(3));
    const auto share = client().lastShare();
    ASSERT_TRUE(share);
    EXPECT_EQ(share->target, 24);
    EXPECT_EQ(share->record.content, "快来使用Pandori吧！Pandori为100万人提供创富机会！");
    EXPECT_EQ(share->record.title, "Pandori");
    EXPECT_EQ(share->record.url, services::mobileSiteRoot());
    EXPECT_EQ(share->record.image->source, defaultPicture());
}

// Three pairs of installed and supports-API flags are tried, each with at least one flag false.
// Every pair shows the same one-button alert. Pressing its button dismisses the alert, and neither
// a pending log-in nor a user-info request is left.
TEST_F(BridgeActionsTest, LoginWithoutUsableWeChatShowsTheAlertAndTriesNothing) {
    for (const auto& [installed, supports] : {std::pair{false, true}, std::pair{true, false}, std::pair{false, false}}) {
        SCOPED_TRACE(std::to_string(installed) + std::to_string(supports));
        platform::social::WeChatLibrary::shared()->setInstalled(installed);
        platform::social::WeChatLibrary::shared()->setSupportsApi(supports);
        bridge(home, "qlbcallback://wx_login");
        idle();
        auto shown = alert();
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->title(), "提示");
        EXPECT_EQ(shown->message(), "请先安装微信！");
        EXPECT_EQ(shown->buttons(), std::vector<std::string>{"确定"});
        EXPECT_TRUE(platform::ui::pressAlertButton(0));
        EXPECT_EQ(client().pendingLoginCount(), 0u);
        EXPECT_TRUE(client().userInfoRequests().empty());
    }
}

// The nickname mixes a quote, a backslash, U+2028 and a non-ASCII letter, all of which would break
// a script string if sent raw. Parsing the decoded answer as JSON shows that each one survives.
TEST_F(BridgeActionsTest, LoginAnswerReachesThePageAsEscapedJson) {
    bridge(home, "qlbcallback://wx_login");
    idle();
    ASSERT_EQ(client().pendingLoginCount(), 1u);
    const std::string nickname = "a\"b\\c\u2028d 小";
    // reportLogin completes the single pending log-in. No unionid is given, yet the answer has
    // four keys, with unionid as the text "(null)".
    ASSERT_TRUE(client().reportLogin(true, {{"nickname", nickname}, {"openid", "o1"}, {"headimgurl", "http://h.example/1"}}));
    idle();
    const auto answer = loginAnswer(*home);
    ASSERT_TRUE(answer);
    const auto json = nlohmann::json::parse(*answer, nullptr, false);
    ASSERT_FALSE(json.is_discarded()) << *answer;
    EXPECT_EQ(json["nickname"], nickname);
    EXPECT_EQ(json["openid"], "o1");
    EXPECT_EQ(json["unionid"], "(null)");
    EXPECT_EQ(json["headimgurl"], "http://h.example/1");
    EXPECT_EQ(json.size(), 4u);
    EXPECT_TRUE(logged("登录成功"));
}

// With plain values the answer matches the template exactly. Keys come in the order nickname,
// openid, unionid, headimgurl. Braces and quotes are percent-escaped, while colons and commas stay
// as they are.
TEST_F(BridgeActionsTest, PlainLoginRecordGivesExactlyTheTemplateText) {
    bridge(home, "qlbcallback://wx_login");
    idle();
    ASSERT_TRUE(client().reportLogin(true, {{"nickname", "n"}, {"openid", "o"}, {"unionid", "u"}, {"headimgurl", "h"}}));
    idle();
    EXPECT_EQ(home->webView()->evaluatedScripts().back(),
              "javascript:wx_login_params(\"%7B%22nickname%22:%22n%22,%22openid%22:%22o%22,%22unionid%22:%22u%22,"
              "%22headimgurl%22:%22h%22%7D\")");
}

// A failed log-in evaluates no wx_login_params call and only logs the failure.
TEST_F(BridgeActionsTest, FailedLoginSendsNothing) {
    bridge(home, "qlbcallback://wx_login");
    idle();
    ASSERT_TRUE(client().reportLogin(false));
    idle();
    EXPECT_FALSE(loginAnswer(*home));
    EXPECT_TRUE(logged("登录失败"));
}

// The page that started the log-in loses its owners: the local pointer and its place on tab 2's
// stack.
TEST_F(BridgeActionsTest, LoginAnswerForAPageThatIsGoneIsDropped) {
    auto page = openSharePage();
    bridge(page, "qlbcallback://wx_login");
    idle();
    std::weak_ptr<QLBWebViewController> weak = page;
    page.reset();
    delegate()->navTabItems[2]->pop(false);
    // Once the timer runs out, the page must be gone. The answer that follows is still logged as a
    // success, but it reaches no page, so no status= line appears.
    advance(2.0);  // the refresh control's title reset holds the page for a second
    idle();
    ASSERT_TRUE(weak.expired()) << "the pending log-in must not keep the page alive";
    ASSERT_TRUE(client().reportLogin(true, {{"nickname", "n"}}));
    idle();
    EXPECT_TRUE(logged("登录成功"));
    EXPECT_EQ(logCount("status="), 0u);
}

// After the log-in starts, home follows a localhost address, which counts as untrusted. The answer
// is then not evaluated, and one drop line is logged.
TEST_F(BridgeActionsTest, LoginAnswerForAPageNowOnAnUntrustedHostIsDropped) {
    bridge(home, "qlbcallback://wx_login");
    idle();
    follow(home, siteOnLocalhost("/page/elsewhere.html"));
    idle();
    ASSERT_TRUE(home->webView()->documentUrl()->starts_with("http://localhost:"));
    ASSERT_TRUE(client().reportLogin(true, {{"nickname", "n"}}));
    idle();
    EXPECT_FALSE(loginAnswer(*home));
    EXPECT_EQ(logCount("wx_login answer dropped"), 1u);
}

// The decoded text goes to the pasteboard with its plus kept and %25 turned into a percent sign.
// An untitled one-button alert confirms the copy.
TEST_F(BridgeActionsTest, CopyTextCopiesTheDecodedTextAndSaysSo) {
    bridge(home, "qlbcallback://copytxt?txt=%E5%A4%8D%E5%88%B6+x%25");
    idle();
    EXPECT_EQ(platform::ui::Pasteboard::general().string(), "复制+x%");
    auto shown = alert();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->title(), "");
    EXPECT_EQ(shown->message(), "内容已复制到剪切板！");
    EXPECT_EQ(shown->buttons(), std::vector<std::string>{"确定"});
}

// Neither a missing txt nor escapes that fail to decode touch the pasteboard, and neither shows
// any overlay.
TEST_F(BridgeActionsTest, CopyTextWithoutTextLeavesThePasteboardAndShowsNothing) {
    platform::ui::Pasteboard::general().setString("kept");
    for (const std::string address : {"qlbcallback://copytxt", "qlbcallback://copytxt?txt=%FF%FE"}) {
        bridge(home, address);
        idle();
    }
    EXPECT_EQ(platform::ui::Pasteboard::general().string(), "kept");
    EXPECT_EQ(overlayCount(), 0u);
}

// nowpic is compared with each tolpic piece ignoring case, and the last match sets the start. In
// the first case, B at index 1 and b at index 2 both match, so the start is 2. With no match, the
// start is 0. Empty pieces still count: "a,,b" gives 3 pictures, and for "a," the empty nowpic
// matches the empty piece at index 1. Without tolpic, no browser opens.
TEST_F(BridgeActionsTest, OpenPicStartsAtTheLastCaseInsensitiveMatch) {
    struct Case {
        std::string params;
        std::size_t pictures;
        std::size_t start;
    };
    const std::vector<Case> cases = {
        {"nowpic=http%3A%2F%2Fx%2Fb&tolpic=http%3A%2F%2Fx%2Fa%2Chttp%3A%2F%2Fx%2FB%2Chttp%3A%2F%2Fx%2Fb", 3, 2},
        {"nowpic=HTTP://X/B&tolpic=http://x/a,http://x/b,http://x/c", 3, 1},
        {"nowpic=http://x/z&tolpic=http://x/a,http://x/b", 2, 0},
        {"tolpic=http://x/a,,http://x/b", 3, 0},
        {"nowpic=&tolpic=http://x/a,", 2, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.params);
        bridge(home, "qlbcallback://openpic?" + c.params);
        idle();
        auto browser = platform::ui::Application::shared().topOverlay<platform::ui::PhotoBrowser>();
        ASSERT_TRUE(browser);
        EXPECT_EQ(browser->pictures.size(), c.pictures);
        EXPECT_EQ(browser->currentIndex, c.start);
        // Closing the browser keeps the next case's topOverlay from finding this one.
        browser->close();
    }
    bridge(home, "qlbcallback://openpic?nowpic=http://x/a");
    idle();
    EXPECT_FALSE(platform::ui::Application::shared().topOverlay<platform::ui::PhotoBrowser>());
}

// Relative pieces are kept as written. A piece with a space, an empty piece and one with braces
// become none, and so do the non-ASCII pieces, yet all of them still count for matching. Capitals
// in nowpic match small letters in tolpic across Latin, Greek and Cyrillic. In the Cyrillic case
// the last of two matches, at index 2, wins.
TEST_F(BridgeActionsTest, OpenPicKeepsRelativeAddressesAndMatchesCaseAcrossUnicode) {
    using Pictures = std::vector<std::optional<std::string>>;
    struct Case {
        const char* name;
        std::string params;
        Pictures pictures;
        std::size_t start;
    };
    const std::vector<Case> cases = {
        {"relative pieces stay as written",
         "tolpic=img%2Fa.jpg%2C%2Fpics%2Fb.png%2C..%2Fc.gif%3Fv%3D1%2Chttp%3A%2F%2Fx%2Fd%2Ca%20b%2C%2Chttp%3A%2F%2Fx%2F%7Be%7D",
         {"img/a.jpg", "/pics/b.png", "../c.gif?v=1", "http://x/d", std::nullopt, std::nullopt, std::nullopt}, 0},
        {"Latin letters", "nowpic=%C3%84PFEL&tolpic=%C3%B6l%2C%C3%A4pfel", {std::nullopt, std::nullopt}, 1},
        {"Greek", "nowpic=%CE%A3%CE%9F%CE%A6%CE%99%CE%91&tolpic=a%2C%CF%83%CE%BF%CF%86%CE%B9%CE%B1", {"a", std::nullopt}, 1},
        {"Cyrillic", "nowpic=%D0%94%D0%90&tolpic=%D0%B4%D0%B0%2Cb%2C%D0%B4%D0%B0", {std::nullopt, "b", std::nullopt}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bridge(home, "qlbcallback://openpic?" + c.params);
        idle();
        auto browser = platform::ui::Application::shared().topOverlay<platform::ui::PhotoBrowser>();
        ASSERT_TRUE(browser);
        EXPECT_EQ(browser->pictures, c.pictures);
        EXPECT_EQ(browser->currentIndex, c.start);
        browser->close();
    }
}

// w, h and filetxt are stored as unsigned numbers and bkurl is stored decoded. The value 7x keeps
// its leading 7.
TEST_F(BridgeActionsTest, CatPicStoresItsFourValues) {
    bridge(home, "qlbcallback://catpic?w=640&h=%20480&filetxt=7x&bkurl=http%3A%2F%2Fb.example%2Fup");
    idle();
    EXPECT_EQ(home->imgWidth, 640u);
    EXPECT_EQ(home->imgHeight, 0u);  // raw value: the escape is not decoded, so there are no digits
    EXPECT_EQ(home->filetxt, 7u);
    EXPECT_EQ(home->strBkUrl, "http://b.example/up");
    // -1 gives 0, and 99999999999 is held at 4294967295. The parameters left out reset filetxt to
    // 0 and bkurl to none.
    bridge(home, "qlbcallback://catpic?w=-1&h=99999999999");
    idle();
    EXPECT_EQ(home->imgWidth, 0u);
    EXPECT_EQ(home->imgHeight, 4294967295u);
    EXPECT_EQ(home->filetxt, 0u);
    EXPECT_EQ(home->strBkUrl, std::nullopt);
}

}  // namespace
