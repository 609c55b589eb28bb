// The share service as pages reach it on the running client: panel shares from
// a page's share button, pictures from the page's site, and reported results.
#include "support/TestDevice.h"

#include "platform/social/ShareServiceClient.h"
#include "platform/store/Bundle.h"
#include "platform/ui/ShareSheet.h"
#include "services/QLBShare.h"
#include "services/SiteAddress.h"

namespace {

using platform::social::ShareServiceClient;
using testsupport::TestDevice;

// SetUp opens the item page in tab 2 through the bridge with share=1, then re-reads tab 2 and
// requires the back-and-share title layout, so the first right item is the share button.
class ShareFlowTest : public TestDevice {
protected:
    void SetUp() override {
        TestDevice::SetUp();
        launch();
        idle();
        bridge(tabPage(2), "qlbcallback://newopen?url=" + site("/page/item.html") + "&share=1");
        idle();
        page = tabPage(2);
        ASSERT_EQ(page->nTitlePos, TitlePosBackShare);
    }

    // Presses the page's first right item and returns the share sheet now on top, or null when
    // none opened.
    std::shared_ptr<platform::ui::ShareSheet> openPanel() {
        EXPECT_TRUE(pressRightItem(*page, 0));
        return platform::ui::Application::shared().topOverlay<platform::ui::ShareSheet>();
    }
    static ShareServiceClient& client() { return ShareServiceClient::shared(); }
    static std::string defaultPicture() {
        return platform::store::Bundle::main().pathForResource("weixin_thumb@2x", "png")->string();
    }

    std::shared_ptr<QLBWebViewController> page;
};

// The page sets a "null" thumb and empty text. Pressing button 0 hands a share with target 22 and
// must write the defaults back into the held info: the default picture, the default text, and the
// site root for the missing link. The log line "0" is the pressed index.
TEST_F(ShareFlowTest, PanelShareWritesTheDefaultsIntoTheHeldInfo) {
    bridge(page, "qlbcallback://setshareinfo?thumb=null&txt=&title=%E6%A0%87%E9%A2%98");
    idle();
    auto sheet = openPanel();
    ASSERT_TRUE(sheet);
    std::vector<std::string> titles;
    for (const auto& button : sheet->buttons()) titles.push_back(button.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"微信好友", "微信朋友圈", "QQ空间", "QQ"}));
    EXPECT_EQ(sheet->cancelTitle(), "取消");
    ASSERT_TRUE(sheet->pressButton(0));
    const auto share = client().lastShare();
    ASSERT_TRUE(share);
    EXPECT_EQ(share->target, 22);
    EXPECT_EQ(share->record.image->source, defaultPicture());
    EXPECT_EQ(share->record.url, services::mobileSiteRoot());
    EXPECT_EQ(share->record.title, "标题");
    const auto& held = services::QLBShare::sharedHandler()->shareInfo();
    EXPECT_EQ(held.strShareImg, defaultPicture());
    EXPECT_EQ(held.strShareText, services::QLBShare::defaultShareInfo().strShareText);
    EXPECT_EQ(held.strShareLink, services::mobileSiteRoot());
    EXPECT_EQ(held.strShareTitle, "标题");
    EXPECT_TRUE(logged("0"));
}

// A page that is no image, an ftp address and a file address all fall back to the readable default
// picture. For the two non-http ones the server must see no new request.
TEST_F(ShareFlowTest, PicturesThatAreNoImageOrNoWebAddressTakeTheDefault) {
    for (const std::string& thumb : {site("/page/not-a-picture.html"), std::string("ftp://127.0.0.1/a.png"),
                                    std::string("file:///etc/hosts")}) {
        SCOPED_TRACE(thumb);
        const auto requests = server_->requests().size();
        bridge(page, "qlbcallback://shareweixin?txt=t&thumb=" + thumb);
        idle();
        const auto share = client().lastShare();
        ASSERT_TRUE(share);
        EXPECT_EQ(share->record.image->source, defaultPicture());
        EXPECT_TRUE(share->record.image->readable);
        if (!thumb.starts_with("http")) {
            EXPECT_EQ(server_->requests().size(), requests);
        }
    }
}

// Three shares wait, then three results are reported. Only one success line and one failure line
// appear, so the third report logs neither. The shares leave pending, and tab 2 keeps the same
// page.
TEST_F(ShareFlowTest, ReportedResultsAreOnlyLogged) {
    for (int i = 0; i < 3; ++i) bridge(page, "qlbcallback://shareqqfriend?txt=t");
    idle();
    ASSERT_EQ(client().pendingShareCount(), 3u);
    ASSERT_TRUE(client().reportShareResult(1));
    ASSERT_TRUE(client().reportShareResult(2, -22, "not installed"));
    ASSERT_TRUE(client().reportShareResult(3));
    idle();
    EXPECT_EQ(logCount("分享成功"), 1u);
    EXPECT_TRUE(logged("分享失败,错误码:-22,错误描述:not installed"));
    EXPECT_EQ(logCount("分享失败"), 1u);
    EXPECT_EQ(client().pendingShareCount(), 0u);
    EXPECT_EQ(tabPage(2), page);
}

TEST_F(ShareFlowTest, CancelAndOutOfRangeButtonsShareNothing) {
    auto sheet = openPanel();
    ASSERT_TRUE(sheet);
    // Index 4 is past the four buttons. Cancel closes the sheet, and direct presses of 4 and -1
    // hand nothing over.
    EXPECT_FALSE(sheet->pressButton(4));
    ASSERT_TRUE(sheet->pressCancel());
    services::QLBShare::sharedHandler()->buttonPressed(4);
    services::QLBShare::sharedHandler()->buttonPressed(-1);
    EXPECT_TRUE(client().handedShares().empty());
    EXPECT_FALSE(platform::ui::Application::shared().topOverlay<platform::ui::ShareSheet>());
}

TEST_F(ShareFlowTest, AClientThatNeverAnswersKeepsABoundedBacklog) {
    // Eight more shares than kMaxPending with no answers: the pending queue must stay at most
    // kMaxPending and the kept history at most kKeptHistory.
    for (std::size_t i = 0; i < ShareServiceClient::kMaxPending + 8; ++i) bridge(page, "qlbcallback://shareqqzone?txt=t");
    idle();
    EXPECT_LE(client().pendingShareCount(), ShareServiceClient::kMaxPending);
    EXPECT_LE(client().handedShares().size(), ShareServiceClient::kKeptHistory);
}

}  // namespace
