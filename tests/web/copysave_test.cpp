// "sharecopy": pasteboard, download panel, album saves and the final alert.
#include "support/TestDevice.h"

#include "platform/image/Image.h"
#include "platform/media/PhotoAlbum.h"
#include "platform/social/WeChatLibrary.h"
#include "platform/ui/Alerts.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Pasteboard.h"
#include "web/PercentCoding.h"

namespace {

using testsupport::Reply;
using testsupport::TestDevice;

// kFirstLabel is the panel's text before any counting, and kDoneLabel is its last text.
const std::string kFirstLabel = "正在下载保存图片，请稍候...";
const std::string kDoneLabel = "下载完成，已保存到相册";

// The per-picture label. counter(2, 3) is the text for the second of three entries.
std::string counter(int i, int n) {
    return "正在下载保存图片(" + std::to_string(i) + "/" + std::to_string(n) + ")，请稍候...";
}

// Every byte starts at 255. The first byte of each pixel is then set to its byte offset mod 251,
// so the picture is not uniform. Offset 252, for example, gives 1.
platform::image::Image picture(int width, int height) {
    platform::image::Image image{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4, 255)};
    for (std::size_t i = 0; i < image.rgba.size(); i += 4) image.rgba[i] = static_cast<std::uint8_t>(i % 251);
    return image;
}

class CopySaveTest : public TestDevice {
protected:
    void SetUp() override {
        TestDevice::SetUp();
        // Both pictures are routed before launch, so any test can list them.
        server_->route("/pic/a.png", Reply{200, "image/png", *platform::image::encodePng(picture(40, 30))});
        server_->route("/pic/b.jpg", Reply{200, "image/jpeg", *platform::image::encodeJpeg(picture(64, 48), 0.8)});
        home = launchToHome();
        ASSERT_TRUE(home);
    }

    // Sends "sharecopy" with the list (none: no tolpic) and returns the panel labels it set once all work is done.
    std::vector<std::string> shareCopy(const std::shared_ptr<QLBWebViewController>& page, const std::optional<std::string>& tolpic) {
        // The label history builds up across runs. Counting it first lets the return value hold
        // only this run's labels.
        const auto before = page->mDownloadPicHUD()->labelHistory().size();
        // copytxt is always the same escaped text. tolpic is left out entirely when there is no
        // list and sent empty when the list is "".
        bridge(page, "qlbcallback://sharecopy?copytxt=" + web::addPercentEscapes("新品 上架") +
                         (tolpic ? "&tolpic=" + web::addPercentEscapes(*tolpic) : ""));
        idle();
        const auto history = page->mDownloadPicHUD()->labelHistory();
        return {history.begin() + static_cast<std::ptrdiff_t>(before), history.end()};
    }

    static std::vector<std::string> album() { return platform::media::PhotoAlbum::current().contents(); }
    static std::shared_ptr<platform::ui::HandlerAlert> finalAlert() {
        return platform::ui::Application::shared().topOverlay<platform::ui::HandlerAlert>();
    }

    std::shared_ptr<QLBWebViewController> home;
};

TEST_F(CopySaveTest, ThreePicturesOneFailingAreCountedAndTheOthersSaved) {
    bridge(home, "qlbcallback://sharecopy?copytxt=" + web::addPercentEscapes("新品 上架") + "&tolpic=" +
                     web::addPercentEscapes(site("/pic/a.png") + "," + site("/pic/missing.png") + "," + site("/pic/b.jpg")));
    // The text is on the pasteboard and the panel shows before any download.
    EXPECT_EQ(platform::ui::Pasteboard::general().string(), "新品 上架");
    EXPECT_TRUE(home->mDownloadPicHUD()->shown());
    idle();

    // Every entry gets a counter label, the missing one included, before the panel ends on
    // kDoneLabel and hides.
    EXPECT_EQ(home->mDownloadPicHUD()->labelHistory(),
              (std::vector<std::string>{kFirstLabel, counter(1, 3), counter(2, 3), counter(3, 3), kDoneLabel}));
    EXPECT_FALSE(home->mDownloadPicHUD()->shown());
    EXPECT_EQ(home->mDownloadPicHUD()->labelText(), kDoneLabel);
    const auto saved = album();
    ASSERT_EQ(saved.size(), 2u);
    // Both saved entries end in .jpg, including the one served as PNG.
    EXPECT_EQ(std::count_if(saved.begin(), saved.end(), [](const std::string& n) { return n.ends_with(".jpg"); }), 2);
    // The downloads ran one after another, in list order.
    std::vector<std::string> fetched;
    for (const auto& request : server_->requests())
        if (request.path().starts_with("/pic/")) fetched.push_back(request.path());
    EXPECT_EQ(fetched, (std::vector<std::string>{"/pic/a.png", "/pic/missing.png", "/pic/b.jpg"}));

    const auto alert = finalAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "提示");
    EXPECT_EQ(alert->message(), "图片已存入相册，且商品描述已复制至剪切板，发布时可手动粘贴");
    EXPECT_EQ(alert->buttons(), (std::vector<std::string>{"发布到微信", "取消"}));
    EXPECT_EQ(alert->buttonKinds(),
              (std::vector{platform::ui::AlertButtonKind::Default, platform::ui::AlertButtonKind::Cancel}));
}

// The kind-wide look does not exist before the first alert. Showing the alert sets it, and the
// alert carries its own full look.
TEST_F(CopySaveTest, TheAlertSetsItsKindsLookAndItsOwn) {
    namespace ui = platform::ui;
    ASSERT_FALSE(ui::Application::shared().alertKindLook());
    shareCopy(home, "");
    const auto kindLook = ui::Application::shared().alertKindLook();
    ASSERT_TRUE(kindLook);
    EXPECT_EQ(kindLook->shadowRadius, 20);
    EXPECT_EQ(kindLook->background, (ui::Colour{1, 1, 1, 1}));

    const auto alert = finalAlert();
    ASSERT_TRUE(alert);
    const auto& look = alert->appearance();
    EXPECT_EQ(look.shadowRadius, 20);
    EXPECT_EQ(look.background, (ui::Colour{1, 1, 1, 1}));
    EXPECT_EQ(look.titleColour, (ui::Colour{0, 0, 0, 1}));
    EXPECT_EQ(look.titleFontSize, 18);
    EXPECT_EQ(look.messageColour, (ui::Colour{96.0 / 255, 96.0 / 255, 96.0 / 255, 1}));
    EXPECT_EQ(look.messageFontSize, 12);
    EXPECT_EQ(look.buttonFontSize, 14);
    EXPECT_EQ(look.cornerRadius, 10);
    EXPECT_EQ(look.transitionStyle, 3);
    // Later alerts of the kind start from its look.
    EXPECT_EQ(ui::HandlerAlert("x", "y").appearance().shadowRadius, 20);
}

// The slow route stalls for 2 seconds, which keeps the second download open while the label is
// checked.
TEST_F(CopySaveTest, EachCounterTextIsSetBeforeItsDownloadStarts) {
    Reply slow{200, "image/png", *platform::image::encodePng(picture(20, 20))};
    slow.behaviour = Reply::Stall;
    slow.stallSeconds = 2;
    server_->route("/pic/slow.png", slow);
    bridge(home, "qlbcallback://sharecopy?copytxt=x&tolpic=" +
                     web::addPercentEscapes(site("/pic/a.png") + "," + site("/pic/slow.png")));
    // While the second picture is still being fetched, the panel already counts it.
    ASSERT_TRUE(server_->waitForRequest("/pic/slow.png", 20));
    // The second counter is already showing while its request is still stalled.
    EXPECT_EQ(home->mDownloadPicHUD()->labelText(), counter(2, 2));
    idle();
    EXPECT_EQ(home->mDownloadPicHUD()->labelText(), kDoneLabel);
}

TEST_F(CopySaveTest, AlertButtonsOpenWeChatOrLogTheCancel) {
    const auto wechat = platform::social::WeChatLibrary::shared();
    const auto opened = [&] {
        const auto calls = wechat->calls();
        return std::count(calls.begin(), calls.end(), "openApp");
    };
    shareCopy(home, "");
    // Button 1 is the cancel button. It only logs, and it does not open the app.
    ASSERT_TRUE(platform::ui::pressAlertButton(1));
    EXPECT_TRUE(logged("cancle Clicked"));
    EXPECT_EQ(opened(), 0);

    shareCopy(home, "");
    ASSERT_TRUE(platform::ui::pressAlertButton(0));
    EXPECT_EQ(opened(), 1);
    // The log count stays at 1 from the first run, so the default button logs nothing.
    EXPECT_EQ(logCount("cancle Clicked"), 1u);
    EXPECT_FALSE(finalAlert());
}

// Entries follow the list. No list gives 0 counters. "" gives one empty entry. A trailing comma
// adds an empty second entry. The five bad addresses give 5 counters and nothing saved.
TEST_F(CopySaveTest, ListShapesAndBadAddressesCountEveryEntryAndSkipTheUnusable) {
    // Every address that is no http(s) address, cannot be fetched or is no picture is skipped alike.
    const std::string bad = "not an address,ftp://127.0.0.1/a.png,file:///etc/hosts,http://127.0.0.1:1/a.png," +
                            site("/home/index.html");
    const struct {
        const char* name;
        std::optional<std::string> tolpic;
        int entries;
        std::size_t saved;
    } cases[] = {
        {"none", std::nullopt, 0, 0},
        {"empty", "", 1, 0},
        {"trailing comma", site("/pic/a.png") + ",", 2, 1},
        {"bad inputs", bad, 5, 0},
    };
    std::size_t alerts = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto albumBefore = album().size();
        std::vector<std::string> expected;
        for (int i = 1; i <= c.entries; ++i) expected.push_back(counter(i, c.entries));
        expected.push_back(kDoneLabel);
        EXPECT_EQ(shareCopy(home, c.tolpic), expected);
        EXPECT_EQ(album().size() - albumBefore, c.saved);
        // Alerts are never dismissed here, so the overlays grow by one per run.
        EXPECT_EQ(platform::ui::Application::shared().overlays().size(), ++alerts) << "one alert per run";
    }
}

TEST_F(CopySaveTest, LeavingThePageDoesNotStopTheDownloads) {
    Reply slow{200, "image/png", *platform::image::encodePng(picture(20, 20))};
    slow.behaviour = Reply::Stall;
    slow.stallSeconds = 0.3;
    server_->route("/pic/slow.png", slow);
    bridge(home, "qlbcallback://newopen?url=" + site("/page/product.html") + "&share=1");
    idle();
    auto product = tabPage(2);
    ASSERT_NE(product, home);
    // The download and the goBack are sent back to back, so the page is popped while the stalled
    // download is still running.
    bridge(product, "qlbcallback://sharecopy?copytxt=x&tolpic=" + site("/pic/slow.png"));
    bridge(product, "qlbcallback://goBack");
    std::weak_ptr<QLBWebViewController> left = product;
    product.reset();
    // The test's reference is gone and the page has left its tab, yet the running task still holds
    // it.
    EXPECT_FALSE(left.expired()) << "the task keeps the page";
    idle();
    EXPECT_EQ(album().size(), 1u);
    EXPECT_TRUE(finalAlert());
    advance(5);  // the progress bar's fades hold the page until they have run
    EXPECT_TRUE(left.expired()) << "the task lets the page go when done";
}

}  // namespace
