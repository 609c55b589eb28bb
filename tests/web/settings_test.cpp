// The settings screen opened by "setmyapp" on a started client: its frame and
// labels, each row, and the timed panels, also when the screen is left while
// its tasks run.
#include <gtest/gtest.h>

#include "platform/device/DeviceInfo.h"
#include "platform/net/UrlCache.h"
#include "platform/social/FeedbackScreen.h"
#include "platform/store/Bundle.h"
#include "platform/ui/Alerts.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressPanels.h"
#include "support/TestDevice.h"
#include "web/FilteredWebCache.h"
#include "web/RootTabBar.h"
#include "web/SettingsViewController.h"

namespace {

namespace ui = platform::ui;

std::string updateDescription(const std::string& version) {
    return "<?xml version=\"1.0\"?><root><update><version value=\"" + version +
           "\"/><url value=\"http://d.example/app\"/><title>新版本</title><text>A&amp;B</text></update></root>";
}

class SettingsTest : public testsupport::TestDevice {
protected:
    // Starts with the tabs and lets the home page open the settings screen.
    // The launch's own activation fetches the shipped test description first; the
    // description a test serves is in place only for the screen's check.
    std::shared_ptr<SettingsViewController> open() {
        const auto home = launchToHome();
        launchFetches_ = server_->requestCount("/update/iphone.xml");
        if (!pendingUpdates_.empty()) server_->routeInTurn("/update/iphone.xml", std::move(pendingUpdates_));
        bridge(home, "qlbcallback://setmyapp");
        idle();
        return std::dynamic_pointer_cast<SettingsViewController>(navigation()->topViewController());
    }
    std::shared_ptr<ui::NavigationController> navigation() const { return delegate()->navTabItems[2]; }
    static std::string label(const std::weak_ptr<ui::Label>& outlet) {
        const auto locked = outlet.lock();
        return locked ? locked->text() : "(no label)";
    }
    static std::string panelText(const std::shared_ptr<SettingsViewController>& screen) {
        const auto panel = ui::topPanel(*screen->view());
        return panel ? panel->labelText() : "";
    }
    static void tap(const std::shared_ptr<SettingsViewController>& screen, int row, int section = 0) {
        ASSERT_TRUE(screen->tableView()->tapRow({section, row}));
    }
    // Taps the screen's own back button and lets go of the screen.
    void leave(std::shared_ptr<SettingsViewController>& screen) {
        ASSERT_TRUE(pressLeftItem(*screen, 0));
        screen.reset();
    }
    void serveUpdate(testsupport::Reply reply) { pendingUpdates_ = {std::move(reply)}; }
    // One answer per try, in turn.
    void serveUpdateInTurn(std::vector<testsupport::Reply> replies) { pendingUpdates_ = std::move(replies); }
    // Fetches of the description made since the screen opened.
    std::size_t checkFetches() const { return server_->requestCount("/update/iphone.xml") - launchFetches_; }
    std::vector<testsupport::Reply> pendingUpdates_;
    std::size_t launchFetches_ = 0;
    static std::size_t alertCount() { return ui::Application::shared().overlays().size(); }
};

TEST_F(SettingsTest, SetmyappPushesTheScreenWithItsFrameAndLabels) {
    ui::Application::shared().setCurrentUserNotificationTypes(7);
    auto screen = open();
    ASSERT_TRUE(screen);
    EXPECT_EQ(navigation()->viewControllers().size(), 2u);
    EXPECT_TRUE(navigation()->lastTransitionAnimated());
    EXPECT_EQ(screen->navigationItem().title, "设置");
    EXPECT_TRUE(screen->navigationItem().hidesBackButton);
    EXPECT_EQ(leftItemImages(*screen), std::vector<std::string>{"back.png"});
    EXPECT_EQ(screen->navigationItem().leftItems[0]->customView->frame(), (platform::Rect{0, 0, 44, 30}));
    EXPECT_EQ(screen->tableView()->contentInset, (ui::EdgeInsets{-20, 0, 0, 0}));
    EXPECT_EQ(label(screen->labelCurVer), "当前版本: " + platform::store::Bundle::main().version());
    EXPECT_EQ(label(screen->labelMessage), "已开启");
    EXPECT_TRUE(web::rootTabBarController()->tabBarHidden());

    leave(screen);
    EXPECT_EQ(navigation()->viewControllers().size(), 1u);
    EXPECT_FALSE(navigation()->lastTransitionAnimated());
}

struct SystemCase {
    std::string name;
    std::string systemVersion;
    unsigned userTypes, remoteTypes;
    double insetTop;
    std::string pushLabel;
};

class SettingsSystemTable : public SettingsTest, public ::testing::WithParamInterface<SystemCase> {};

TEST_P(SettingsSystemTable, InsetAndPushStateFollowTheSystemVersion) {
    platform::device::DeviceInfo::current().systemVersion = GetParam().systemVersion;
    ui::Application::shared().setCurrentUserNotificationTypes(GetParam().userTypes);
    ui::Application::shared().setEnabledRemoteNotificationTypes(GetParam().remoteTypes);
    const auto screen = open();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->tableView()->contentInset.top, GetParam().insetTop);
    EXPECT_EQ(label(screen->labelMessage), GetParam().pushLabel);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, SettingsSystemTable,
    ::testing::Values(SystemCase{"Seven1ReadsRemoteTypes", "7.1", 0, 7, -20, "已开启"},
                      SystemCase{"Eight0ReadsUserSettings", "8.0", 0, 7, -20, "未开启"},
                      SystemCase{"Eight0UserSettingsOn", "8.0", 4, 0, -20, "已开启"},
                      SystemCase{"Six1HasNoInset", "6.1", 7, 0, 0, "未开启"}),
    [](const auto& info) { return info.param.name; });

TEST_F(SettingsTest, RowsZeroAndOneOnlyDeselect) {
    const auto screen = open();
    for (const int row : {0, 1}) {
        tap(screen, row);
        EXPECT_FALSE(screen->tableView()->selectedRow());
    }
    idle();
    EXPECT_EQ(navigation()->viewControllers().size(), 2u);
    EXPECT_EQ(alertCount(), 0u);
    EXPECT_FALSE(ui::topPanel(*screen->view()));
}

TEST_F(SettingsTest, RowFourOpensTheAboutPage) {
    const auto screen = open();
    tap(screen, 4);
    EXPECT_FALSE(screen->tableView()->selectedRow());
    const auto about = std::dynamic_pointer_cast<QLBWebViewController>(navigation()->topViewController());
    ASSERT_TRUE(about);
    EXPECT_FALSE(navigation()->lastTransitionAnimated());
    EXPECT_EQ(about->url, site("/news/detail.html?id=11"));
    EXPECT_EQ(about->strTitle, "关于Pandori");
    EXPECT_EQ(about->nTitlePos, TitlePosBackShare);
    EXPECT_FALSE(about->mbHome);
    EXPECT_FALSE(about->pareView);
    idle();
    EXPECT_EQ(server_->requestCount("/news/detail.html"), 1u);
}

// Only the row decides: the same rows in another section act alike.
TEST_F(SettingsTest, TheSectionOfASelectionIsNeverRead) {
    const auto screen = open();
    auto& sections = screen->tableView()->sections;
    sections.resize(3, sections.front());
    tap(screen, 2, 2);
    EXPECT_EQ(panelText(screen), "正在检查...");
    tap(screen, 4, 1);
    const auto about = std::dynamic_pointer_cast<QLBWebViewController>(navigation()->topViewController());
    ASSERT_TRUE(about);
    EXPECT_EQ(about->url, site("/news/detail.html?id=11"));
    idle();
}

TEST_F(SettingsTest, RowFiveOpensTheFeedbackScreen) {
    const auto screen = open();
    tap(screen, 5);
    const auto feedback = std::dynamic_pointer_cast<platform::social::FeedbackScreen>(navigation()->topViewController());
    ASSERT_TRUE(feedback);
    EXPECT_TRUE(navigation()->lastTransitionAnimated());
    EXPECT_EQ(feedback->layoutName(), platform::social::FeedbackScreen::kLayoutName);
    EXPECT_TRUE(feedback->appKey().set);
    EXPECT_EQ(feedback->appKey().length, 24u);
}

TEST_F(SettingsTest, ANewerVersionShowsTheAlertAndHidesTheCheckingPanelAtOnce) {
    serveUpdate({.body = updateDescription("9.9")});
    const auto screen = open();
    tap(screen, 2);
    EXPECT_EQ(panelText(screen), "正在检查...");
    EXPECT_EQ(ui::topPanel(*screen->view())->mode, ui::ProgressPanel::Mode::Ring);
    idle();
    EXPECT_EQ(checkFetches(), 1u);
    const auto alert = ui::Application::shared().topOverlay<ui::HandlerAlert>();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "新版本");
    EXPECT_FALSE(ui::topPanel(*screen->view()));
}

// The description has one address: with the https scheme set, the screen's
// check goes out over TLS like the activation's, never in the clear (the test
// site speaks plain HTTP only, so no fetch of it may arrive there).
TEST_F(SettingsTest, TheUpdateCheckTakesTheConfiguredScheme) {
    // A TLS hello to the plain site waits for an answer that never comes.
    settingsChanges_ = {{"updateScheme", "https"}, {"fetchTimeoutSeconds", 0.3}};
    const auto screen = open();
    ASSERT_TRUE(screen);
    tap(screen, 2);
    idle();
    EXPECT_EQ(server_->requestCount("/update/iphone.xml"), 0u);
    EXPECT_EQ(panelText(screen), "当前应用已是最新版本");
}

// Nothing arrives twice, then a newer version: the third try brings the alert.
// The test clock never moves, so no try may wait on a timer before it goes out.
TEST_F(SettingsTest, TwoFailedFetchesThenANewerVersionShowTheAlert) {
    serveUpdateInTurn({{.behaviour = testsupport::Behaviour::Close}, {.status = 503}, {.body = updateDescription("9.9")}});
    const auto screen = open();
    tap(screen, 2);
    idle();
    EXPECT_EQ(checkFetches(), 3u);
    const auto alert = ui::Application::shared().topOverlay<ui::HandlerAlert>();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "新版本");
}

// Each try is one request on the wire, also when the kept-alive connection it would
// reuse turns out dead (libcurl would otherwise send that try again by itself).
TEST_F(SettingsTest, EachTryIsOneRequestWhenKeptAliveConnectionsDrop) {
    server_ = std::make_unique<testsupport::LoopbackServer>(testsupport::LoopbackServer::Options{.keepAlive = true});
    testsupport::serveTestSite(*server_);
    serveUpdate({.behaviour = testsupport::Behaviour::Close});
    const auto screen = open();
    tap(screen, 2);
    idle();
    EXPECT_EQ(checkFetches(), 3u);
    EXPECT_EQ(panelText(screen), "当前应用已是最新版本");
}

// A try waits as long as a background fetch may, but never above 10 s.
TEST(SettingsUpdateTry, TimeOutIsTheFetchTimeOutCappedAtTenSeconds) {
    for (const auto& [setting, expected] : {std::pair{30.0, 10.0}, {10.5, 10.0}, {10.0, 10.0}, {0.3, 0.3}})
        EXPECT_EQ(SettingsViewController::updateTryTimeoutSeconds(setting), expected) << setting;
}

struct NotNewerCase {
    std::string name;
    testsupport::Reply reply;
    std::size_t fetches;
};

class SettingsNotNewerTable : public SettingsTest, public ::testing::WithParamInterface<NotNewerCase> {};

TEST_P(SettingsNotNewerTable, ReadsUpToDateAndHidesAfterOneAndAHalfSeconds) {
    serveUpdate(GetParam().reply);
    const auto screen = open();
    tap(screen, 2);
    idle();
    EXPECT_EQ(checkFetches(), GetParam().fetches);
    EXPECT_EQ(alertCount(), 0u);
    EXPECT_EQ(panelText(screen), "当前应用已是最新版本");
    advance(1.4);
    EXPECT_TRUE(ui::topPanel(*screen->view()));
    advance(0.1);
    EXPECT_FALSE(ui::topPanel(*screen->view()));
}

INSTANTIATE_TEST_SUITE_P(
    Settings, SettingsNotNewerTable,
    ::testing::Values(NotNewerCase{"SameVersion", {.body = updateDescription("1.0.0")}, 1},
                      NotNewerCase{"OlderByTextOrder", {.body = updateDescription("0.9")}, 1},
                      NotNewerCase{"ThreeFailedFetches", {.behaviour = testsupport::Behaviour::Close}, 3},
                      NotNewerCase{"ThreeNotFoundAnswers", {.status = 404}, 3}),
    [](const auto& info) { return info.param.name; });

TEST_F(SettingsTest, LeavingBeforeTheUpdateCheckEndsDropsItsResult) {
    serveUpdate({.body = updateDescription("9.9"), .behaviour = testsupport::Behaviour::Stall, .stallSeconds = 0.3});
    auto screen = open();
    tap(screen, 2);
    const std::weak_ptr<ui::ProgressPanel> panel = ui::topPanel(*screen->view());
    std::weak_ptr<SettingsViewController> weak = screen;
    leave(screen);
    EXPECT_TRUE(weak.expired());
    idle();
    EXPECT_EQ(checkFetches(), 1u);
    EXPECT_EQ(alertCount(), 0u);
    EXPECT_TRUE(panel.expired());
}

TEST_F(SettingsTest, ClearCacheEmptiesTheCacheAndHidesItsPanelAfterOneSecond) {
    auto screen = open();
    const auto old = platform::net::UrlCache::shared();
    platform::net::CachedUrlResponse answer;
    answer.data = "stored";
    old->storeCachedResponse(answer, platform::net::UrlRequest(*platform::net::Url::parse(site("/page/a.html"))));
    ASSERT_GT(old->currentMemoryUsage(), 0u);

    tap(screen, 3);
    // "正在清除..." at first; the background task may already have changed it.
    ASSERT_TRUE(ui::topPanel(*screen->view()));
    EXPECT_EQ(ui::topPanel(*screen->view())->mode, ui::ProgressPanel::Mode::Ring);
    idle();
    EXPECT_EQ(old->currentMemoryUsage(), 0u);
    const auto fresh = platform::net::UrlCache::shared();
    EXPECT_TRUE(std::dynamic_pointer_cast<FilteredWebCache>(fresh));
    EXPECT_EQ(fresh->memoryCapacity(), 0u);
    EXPECT_EQ(fresh->diskCapacity(), 0u);
    EXPECT_EQ(panelText(screen), "清除完成");
    advance(0.9);
    EXPECT_TRUE(ui::topPanel(*screen->view()));
    advance(0.1);
    EXPECT_FALSE(ui::topPanel(*screen->view()));
}

TEST_F(SettingsTest, ClearingTheCacheAndLeavingAtOnceStillResetsIt) {
    auto screen = open();
    const auto old = platform::net::UrlCache::shared();
    tap(screen, 3);
    leave(screen);
    idle();
    EXPECT_NE(platform::net::UrlCache::shared(), old);
    EXPECT_EQ(platform::net::UrlCache::shared()->memoryCapacity(), 0u);
    advance(2);
    EXPECT_EQ(navigation()->viewControllers().size(), 1u);
}

TEST_F(SettingsTest, AMissingStoryboardOpensNothing) {
    const auto home = launchToHome();
    platform::store::Bundle::setMain(platform::store::Bundle(dataDir()));
    bridge(home, "qlbcallback://setmyapp");
    idle();
    EXPECT_EQ(navigation()->viewControllers().size(), 1u);
    EXPECT_TRUE(logged("storyboard settings cannot be read"));
}

}  // namespace
