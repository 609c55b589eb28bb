/*
 * Unit tests for QLBShare, run against a recording share client, log, application and WeChat
 * library, each reset in SetUp together with a per-process data directory. Tests set the held
 * share info or call a direct share operation, then inspect the client's last handed share: its
 * target, its record fields and its picture attachment. The picture is either a file (the bundled
 * default or a fetched temp.png) or an address passed through. Panel presses, log-in results and
 * share results are checked through log lines. A loopback server serves pictures, and its request
 * counts show whether a fetch took place.
 */
#include "services/QLBShare.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "support/http/LoopbackServer.h"
#include "platform/core/Log.h"
#include "platform/image/Image.h"
#include "platform/social/ShareServiceClient.h"
#include "platform/store/AppDirectories.h"
#include "platform/store/AtomicFile.h"
#include "platform/store/Bundle.h"
#include "platform/ui/Application.h"
#include "services/SiteAddress.h"
#include "services/SystemVersion.h"

namespace services {
namespace {

namespace fs = std::filesystem;
using platform::social::Attachment;
using platform::social::HandedShare;
using platform::social::ShareServiceClient;

// Fallback text and link for empty values; the site root matches the host that SetUp sets.
const std::string kDefaultText = "快来使用Pandori吧！Pandori为100万人提供创富机会！";
const std::string kSiteRoot = "http://m.pandori.example";

// Builds width×height RGBA pixels, 4 bytes each and all 0x7F, and encodes them as PNG; 8×5 gives
// 160 raw bytes before encoding.
std::string pngBytes(int width, int height) {
    platform::image::Image image{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4, 0x7F)};
    return *platform::image::encodePng(image);
}

class ShareTest : public ::testing::Test {
protected:
    // Every shared singleton is reset so handed shares and log lines never carry over between
    // tests. The system version "7.0" is what the sheet is built with unless a test changes it.
    void SetUp() override {
        platform::Log::reset();
        platform::ui::Application::reset();
        ShareServiceClient::reset();
        platform::social::WeChatLibrary::reset();
        QLBShare::resetShared();
        gStrSysVersion = "7.0";
        setMobileSiteHost("m.pandori.example");
        platform::store::Bundle::setMain(platform::store::Bundle(PANDORI_RESOURCES_DIR));
        // The directory name includes the process id, and any leftover from an earlier run is
        // removed before the directories are prepared.
        dataDir_ = fs::temp_directory_path() / ("share-test-" + std::to_string(::getpid()));
        fs::remove_all(dataDir_);
        std::string error;
        auto dirs = platform::store::AppDirectories::prepare(dataDir_, &error);
        ASSERT_TRUE(dirs) << error;
        platform::store::AppDirectories::setCurrent(*dirs);
    }
    void TearDown() override { fs::remove_all(dataDir_); }

    static std::shared_ptr<QLBShare> share() { return QLBShare::sharedHandler(); }
    // Flags a failure when nothing was handed, but still returns an empty HandedShare so the
    // caller's checks can run.
    static HandedShare lastShare() {
        const auto handed = ShareServiceClient::shared().lastShare();
        EXPECT_TRUE(handed);
        return handed.value_or(HandedShare{});
    }
    static std::size_t shareCount() { return ShareServiceClient::shared().handedShares().size(); }
    static std::vector<std::string> logLines() { return platform::Log::shared().lines(); }
    static std::string defaultPicture() {
        return platform::store::Bundle::main().pathForResource("weixin_thumb@2x", "png")->string();
    }
    fs::path tempPng() const { return platform::store::AppDirectories::current().temporary() / "temp.png"; }

    // Besides the kind and path, the attachment's hash must equal the hash of the file's current
    // bytes, so a later overwrite of that file would be caught.
    static void expectFilePicture(const HandedShare& handed, const std::string& path) {
        ASSERT_TRUE(handed.record.image);
        EXPECT_EQ(handed.record.image->kind, Attachment::Kind::File);
        EXPECT_EQ(handed.record.image->source, path);
        const auto file = platform::store::readWholeFile(path);
        ASSERT_EQ(file.status, platform::store::ReadStatus::Ok) << path;
        EXPECT_EQ(handed.record.image->contentHash, platform::social::contentHash(file.bytes));
    }
    static void expectAddressPicture(const HandedShare& handed, const std::string& address) {
        ASSERT_TRUE(handed.record.image);
        EXPECT_EQ(handed.record.image->kind, Attachment::Kind::Url);
        EXPECT_EQ(handed.record.image->source, address);
    }

    fs::path dataDir_;
};

TEST_F(ShareTest, StartsWithTheDefaults) {
    const ShareInfo info = share()->shareInfo();
    // The held info starts as the default picture, the default text, the site root and the title
    // "Pandori".
    EXPECT_EQ(info, (ShareInfo{defaultPicture(), kDefaultText, kSiteRoot, "Pandori"}));
}

// setShareInfo stores "null" and "" exactly as given. Only a panel press swaps them for defaults
// and writes them back, with the missing link becoming the site root and the log showing "0".
TEST_F(ShareTest, PanelShareFillsEmptyValuesAndWritesThemBack) {
    share()->setShareInfo("null", "", std::nullopt, "My title");
    EXPECT_EQ(share()->shareInfo(), (ShareInfo{"null", "", std::nullopt, "My title"}));

    share()->buttonPressed(0);

    const HandedShare handed = lastShare();
    EXPECT_EQ(handed.target, ShareTargetWeixinSession);
    expectFilePicture(handed, defaultPicture());
    EXPECT_EQ(handed.record.content, kDefaultText);
    EXPECT_EQ(handed.record.defaultContent, kDefaultText);
    EXPECT_EQ(handed.record.description, kDefaultText);
    EXPECT_EQ(handed.record.url, kSiteRoot);
    EXPECT_EQ(handed.record.title, "My title");
    EXPECT_EQ(handed.record.mediaType, platform::social::MediaTypeNews);
    EXPECT_FALSE(handed.withAuthOptions);
    EXPECT_FALSE(handed.statusBarTips);
    EXPECT_EQ(share()->shareInfo(), (ShareInfo{defaultPicture(), kDefaultText, kSiteRoot, "My title"}));
    EXPECT_EQ(logLines(), std::vector<std::string>{"0"});
}

TEST_F(ShareTest, PanelButtonsPickTargetPictureAndTitle) {
    // The two WeChat buttons get the default picture as a file, since only http(s) addresses are
    // fetched. The two QQ buttons pass the address through unchanged. Button 1 uses the text as
    // its title.
    const std::string picture = "file:///no/such/picture.png";  // not fetched: only http(s) is
    struct Case {
        int index;
        int target;
        Attachment::Kind kind;
        std::string title;
    } const cases[] = {
        {0, ShareTargetWeixinSession, Attachment::Kind::File, "Title"},
        {1, ShareTargetWeixinTimeline, Attachment::Kind::File, "Text"},
        {2, ShareTargetQQSpace, Attachment::Kind::Url, "Title"},
        {3, ShareTargetQQ, Attachment::Kind::Url, "Title"},
    };
    for (const auto& c : cases) {
        platform::Log::reset();
        share()->setShareInfo(picture, "Text", "http://127.0.0.1/page", "Title");
        share()->buttonPressed(c.index);
        const HandedShare handed = lastShare();
        EXPECT_EQ(handed.target, c.target) << c.index;
        EXPECT_EQ(handed.record.title, c.title) << c.index;
        EXPECT_EQ(handed.record.url, "http://127.0.0.1/page");
        if (c.kind == Attachment::Kind::File) expectFilePicture(handed, defaultPicture());
        else expectAddressPicture(handed, picture);
        EXPECT_EQ(logLines(), std::vector<std::string>{std::to_string(c.index)});
    }
}

// Out-of-range indices hand nothing over, change nothing and log nothing.
TEST_F(ShareTest, PanelIndexOutsideTheButtonsDoesNothing) {
    share()->setShareInfo("null", "", std::nullopt, "t");
    for (const int index : {4, -1, 100}) share()->buttonPressed(index);
    EXPECT_EQ(shareCount(), 0u);
    EXPECT_EQ(share()->shareInfo(), (ShareInfo{"null", "", std::nullopt, "t"}));
    EXPECT_TRUE(logLines().empty());
}

// Only the exact lower-case "null" counts as empty: "NULL", " null" and "Null" pass through
// literally, while the picture "null" becomes the default.
TEST_F(ShareTest, OnlyExactNullCountsAsEmpty) {
    share()->shareToWeixin("NULL", "null", " null", "Null");
    const HandedShare handed = lastShare();
    EXPECT_EQ(handed.record.content, "NULL");
    EXPECT_EQ(handed.record.url, " null");
    EXPECT_EQ(handed.record.title, "Null");
    expectFilePicture(handed, defaultPicture());
}

// Each operation is called through a member pointer with the same arguments. Only the pics
// operation yields media type 1; friends and pics use the text as their title.
TEST_F(ShareTest, DirectSharesRouteByOperation) {
    using Share = void (QLBShare::*)(const platform::OptString&, const platform::OptString&,
                                     const platform::OptString&, const platform::OptString&);
    struct Case {
        const char* name;
        Share operation;
        int target;
        std::string title;
        int mediaType;
    } const cases[] = {
        {"weixin", &QLBShare::shareToWeixin, ShareTargetWeixinSession, "Title", 2},
        {"friends", &QLBShare::shareToFriends, ShareTargetWeixinTimeline, "Text", 2},
        {"qq", &QLBShare::shareToQQ, ShareTargetQQ, "Title", 2},
        {"qzone", &QLBShare::shareToQQSpace, ShareTargetQQSpace, "Title", 2},
        {"pics", &QLBShare::sharePicsToFriends, ShareTargetWeixinTimeline, "Text", 1},
    };
    for (const auto& c : cases) {
        ((*share()).*c.operation)("Text", std::nullopt, "http://127.0.0.1/l", "Title");
        const HandedShare handed = lastShare();
        EXPECT_EQ(handed.target, c.target) << c.name;
        EXPECT_EQ(handed.record.title, c.title) << c.name;
        EXPECT_EQ(handed.record.mediaType, c.mediaType) << c.name;
        EXPECT_EQ(handed.record.content, "Text");
        EXPECT_EQ(handed.record.description, "Text");
        EXPECT_EQ(handed.record.url, "http://127.0.0.1/l");
    }
}

// The direct share's empty link falls back to the site root, yet the held info stays untouched, so
// the following press of button 3 still uses the held values.
TEST_F(ShareTest, DirectSharesLeaveTheHeldInfoAlone) {
    share()->setShareInfo("null", "Held text", "http://127.0.0.1/held", "Held");
    share()->shareToWeixin("Direct text", "", "", "Direct");
    EXPECT_EQ(lastShare().record.title, "Direct");
    EXPECT_EQ(lastShare().record.url, kSiteRoot);
    EXPECT_EQ(share()->shareInfo(), (ShareInfo{"null", "Held text", "http://127.0.0.1/held", "Held"}));

    share()->buttonPressed(3);
    EXPECT_EQ(lastShare().record.title, "Held");
    EXPECT_EQ(lastShare().record.content, "Held text");
}

// QQ targets take the picture as an address, even the default file path, and the server sees no
// request at all.
TEST_F(ShareTest, QQSharesPassTheDefaultPicturePathAsAnAddressWithoutFetching) {
    testsupport::LoopbackServer server;
    share()->shareToQQ("t", "", "", "");
    expectAddressPicture(lastShare(), defaultPicture());
    share()->shareToQQSpace("t", server.url("/pic.png"), "", "");
    expectAddressPicture(lastShare(), server.url("/pic.png"));
    EXPECT_TRUE(server.requests().empty());
}

// Fetched exactly once and saved as temp.png in the temporary folder; the saved file must decode
// to the same 8×5 size.
TEST_F(ShareTest, FetchedPictureIsSharedAsTempPng) {
    testsupport::LoopbackServer server;
    server.route("/pic.png", {.contentType = "image/png", .body = pngBytes(8, 5)});
    share()->shareToWeixin("t", server.url("/pic.png"), "", "");

    EXPECT_EQ(server.requestCount("/pic.png"), 1u);
    expectFilePicture(lastShare(), tempPng().string());
    const auto image = platform::image::decode(platform::store::readWholeFile(tempPng()).bytes);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 8);
    EXPECT_EQ(image->height, 5);
}

// Failures tried: bytes that are no image, a 404 carrying a valid PNG, a garbage response, an ftp
// scheme, text that is no URL, and a bare path. Each falls back to the default picture and leaves
// the temp.png from the first share byte-identical.
TEST_F(ShareTest, PictureFailuresTakeTheDefaultAndKeepTheEarlierTempPng) {
    testsupport::LoopbackServer server;
    server.route("/pic.png", {.contentType = "image/png", .body = pngBytes(4, 4)});
    server.route("/junk", {.contentType = "image/png", .body = "these bytes are no picture"});
    server.route("/missing.png", {.status = 404, .contentType = "image/png", .body = pngBytes(2, 2)});
    server.route("/garbage", {.behaviour = testsupport::Behaviour::Garbage});
    share()->shareToWeixin("t", server.url("/pic.png"), "", "");
    const std::string earlier = platform::store::readWholeFile(tempPng()).bytes;
    ASSERT_FALSE(earlier.empty());

    for (const std::string& picture : {server.url("/junk"), server.url("/missing.png"), server.url("/garbage"),
                                      std::string("ftp://127.0.0.1/pic.png"), std::string("not a url"),
                                      std::string("/etc/hostname")}) {
        share()->shareToFriends("t", picture, "", "");
        expectFilePicture(lastShare(), defaultPicture());
        EXPECT_EQ(platform::store::readWholeFile(tempPng()).bytes, earlier) << picture;
    }
}

TEST_F(ShareTest, FailedTempPngWriteTakesTheDefaultPicture) {
    testsupport::LoopbackServer server;
    server.route("/pic.png", {.contentType = "image/png", .body = pngBytes(4, 4)});
    fs::create_directories(tempPng());  // a folder in the way: the rename cannot replace it
    share()->sharePicsToFriends("t", server.url("/pic.png"), "", "");
    // The fetch still happens once before the write into temp.png fails.
    EXPECT_EQ(server.requestCount("/pic.png"), 1u);
    expectFilePicture(lastShare(), defaultPicture());
}

// Success logs one line. A failure logs its code and description, with "(null)" when no
// description is given. Cancel and begin log nothing.
TEST_F(ShareTest, ShareResultsAreLogged) {
    struct Case {
        int state;
        int code;
        std::optional<std::string> description;
        std::vector<std::string> lines;
    } const cases[] = {
        {platform::social::ShareStateSuccess, 0, std::nullopt, {"分享成功"}},
        {platform::social::ShareStateFail, -22, "WeChat is not installed",
         {"分享失败,错误码:-22,错误描述:WeChat is not installed"}},
        {platform::social::ShareStateFail, 7, std::nullopt, {"分享失败,错误码:7,错误描述:(null)"}},
        {platform::social::ShareStateCancel, 0, std::nullopt, {}},
        {platform::social::ShareStateBegin, 0, std::nullopt, {}},
    };
    for (const auto& c : cases) {
        // Each round first hands a share so the result has something to answer, then clears the
        // log before reporting.
        share()->shareToQQ("t", "", "", "");
        platform::Log::reset();
        ASSERT_TRUE(ShareServiceClient::shared().reportShareResult(c.state, c.code, c.description));
        EXPECT_EQ(logLines(), c.lines) << c.state;
    }
}

// Starting a WeChat log-in asks for user info on the session target. Success passes the data and
// logs success, failure logs without calling the handler, and a null handler still logs success.
TEST_F(ShareTest, LoginCallsTheHandlerOnlyOnSuccess) {
    std::vector<WeixinLoginData> received;
    share()->loginWeixinWithCompletionHandler([&received](WeixinLoginData data) { received.push_back(data); });
    EXPECT_EQ(ShareServiceClient::shared().userInfoRequests(), std::vector<int>{ShareTargetWeixinSession});
    ShareServiceClient::shared().reportLogin(true, {{"nickname", "Ann"}, {"openid", "o1"}, {"unionid", "u1"}});
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], (WeixinLoginData{{"nickname", "Ann"}, {"openid", "o1"}, {"unionid", "u1"}}));
    EXPECT_EQ(logLines(), std::vector<std::string>{"登录成功"});

    platform::Log::reset();
    share()->loginWeixinWithCompletionHandler([&received](WeixinLoginData data) { received.push_back(data); });
    ShareServiceClient::shared().reportLogin(false);
    EXPECT_EQ(received.size(), 1u);
    EXPECT_EQ(logLines(), std::vector<std::string>{"登录失败"});

    platform::Log::reset();
    share()->loginWeixinWithCompletionHandler(nullptr);
    ShareServiceClient::shared().reportLogin(true, {{"openid", "o2"}});
    EXPECT_EQ(logLines(), std::vector<std::string>{"登录成功"});
}

TEST_F(ShareTest, LogoutDropsTheWeChatAuthorisation) {
    share()->logoutWeixin();
    EXPECT_EQ(ShareServiceClient::shared().cancelledAuths(), std::vector<int>{ShareTargetWeixinSession});
}

// API support is queried only when WeChat is installed; otherwise the answer is false after a
// single call.
TEST_F(ShareTest, SupportWeixinAsksForApiSupportOnlyWhenInstalled) {
    struct Case {
        bool installed, supports, expected;
        std::vector<std::string> calls;
    } const cases[] = {
        {true, true, true, {"isInstalled", "supportsApi"}},
        {true, false, false, {"isInstalled", "supportsApi"}},
        {false, true, false, {"isInstalled"}},
    };
    for (const auto& c : cases) {
        platform::social::WeChatLibrary::reset();
        const auto library = platform::social::WeChatLibrary::shared();
        library->setInstalled(c.installed);
        library->setSupportsApi(c.supports);
        EXPECT_EQ(share()->supportWeixin(), c.expected);
        EXPECT_EQ(library->calls(), c.calls);
    }
}

// Four buttons with fixed titles and images, shown in the given view. Button 1 shares with the
// text as title; cancel hands nothing more and logs "分享取消".
TEST_F(ShareTest, PanelIsASheetDrivingTheShares) {
    const auto view = std::make_shared<platform::ui::View>();
    share()->setShareInfo("", "Text", "", "Title");
    share()->showSharePannel(view);
    auto sheet = platform::ui::Application::shared().topOverlay<platform::ui::ShareSheet>();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->title(), "分享到社交平台");
    EXPECT_EQ(sheet->cancelTitle(), "取消");
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"微信好友", "weixin"}, {"微信朋友圈", "friends"}, {"QQ空间", "space"}, {"QQ", "qq"}};
    ASSERT_EQ(sheet->buttons().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(sheet->buttons()[i].title, expected[i].first);
        EXPECT_EQ(sheet->buttons()[i].image, expected[i].second);
    }
    EXPECT_EQ(sheet->shownIn(), view);

    EXPECT_TRUE(sheet->pressButton(1));
    EXPECT_EQ(lastShare().target, ShareTargetWeixinTimeline);
    EXPECT_EQ(lastShare().record.title, "Text");

    share()->showSharePannel(view);
    sheet = platform::ui::Application::shared().topOverlay<platform::ui::ShareSheet>();
    platform::Log::reset();
    EXPECT_TRUE(sheet->pressCancel());
    EXPECT_EQ(shareCount(), 1u);
    EXPECT_EQ(logLines(), std::vector<std::string>{"分享取消"});
}

// The application is reset each round so the sheet read back is the new one. Built under 5.1.1,
// the sheet does not close on an outside tap; under 6.0 and 8.1.2 it does. No share is handed and
// nothing is logged.
TEST_F(ShareTest, SheetTakesTheSystemVersionWhenBuilt) {
    const auto view = std::make_shared<platform::ui::View>();
    for (const auto& [version, closes] : {std::pair{"5.1.1", false}, std::pair{"6.0", true}, std::pair{"8.1.2", true}}) {
        platform::ui::Application::reset();
        gStrSysVersion = version;
        share()->showSharePannel(view);
        const auto sheet = platform::ui::Application::shared().topOverlay<platform::ui::ShareSheet>();
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->tapOutside(), closes) << version;
    }
    EXPECT_EQ(shareCount(), 0u);
    EXPECT_TRUE(logLines().empty());
}

}  // namespace
}  // namespace services
