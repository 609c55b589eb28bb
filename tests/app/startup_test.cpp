// Start-up: the order of its steps as the first page request sees it, the
// settings handed to the statistics and share clients, and a start on a device
// where no identifier can be made.
#include "support/TestDevice.h"

#include <span>

#include "app/Globals.h"
#include "platform/social/PushClient.h"
#include "platform/social/QQClients.h"
#include "platform/social/ShareServiceClient.h"
#include "platform/social/StatisticsClient.h"
#include "platform/social/WeChatLibrary.h"
#include "platform/store/Keychain.h"
#include "platform/store/UserDefaults.h"
#include "platform/store/Uuid.h"
#include "platform/ui/Application.h"
#include "platform/web/DeterministicEngine.h"
#include "services/TVKUser.h"

namespace {

namespace social = platform::social;
using testsupport::TestDevice;

class StartupTest : public TestDevice {
protected:
    // The User-Agent of the first request for `path`, "" when there was none.
    std::string agentOf(const std::string& path) const {
        for (const auto& request : server_->requests())
            if (request.path() == path) return request.header("User-Agent").value_or("");
        return "";
    }
};

TEST_F(StartupTest, SimulatorStartsWithTheTabsAndLoadsTheHomePage) {
    launch("iPhone Simulator");
    idle();
    auto tabs = delegate()->tabBarController;
    ASSERT_TRUE(tabs);
    EXPECT_EQ(tabs->selectedIndex(), 2);
    auto home = tabPage(2);
    ASSERT_TRUE(home);
    EXPECT_EQ(home->webView()->documentUrl(), site("/home/index.html"));
    EXPECT_GE(server_->requestCount("/home/index.html"), 1u);
    const std::string tail = ";qlb-iphone;{mac:" + gStrToken + "};{token:" + gStrToken + "};{extendID:pandori-enterprise}";
    EXPECT_EQ(gStrToken.size(), 36u);
    EXPECT_TRUE(agentOf("/home/index.html").ends_with(tail)) << agentOf("/home/index.html");
}

// The filter is in place before the first page set asks for its first page
// (the home page, which the tab selection loads while the set is being built):
// that very request, redirected to a host outside the list, is answered by the
// filter and never reaches the host.
TEST_F(StartupTest, TheFirstPageRequestIsAlreadyFiltered) {
    testsupport::Reply away;
    away.status = 302;
    away.headers = {{"Location", siteOnLocalhost("/page/outside.html")}};
    server_->route("/home/index.html", away);
    launch("iPhone Simulator");
    idle();
    EXPECT_GE(server_->requestCount("/home/index.html"), 1u);
    EXPECT_EQ(server_->requestCount("/page/outside.html"), 0u);
    EXPECT_EQ(tabPage(2)->webView()->documentBody(), " ");
}

// One row per value handed to the outside clients.
struct SettingRow {
    std::string name;
    bool same;
    std::string actual;
    std::string expected;
};

template <class Actual, class Expected>
SettingRow row(std::string name, const Actual& actual, const Expected& expected) {
    return {std::move(name), actual == expected, testing::PrintToString(actual), testing::PrintToString(expected)};
}

TEST_F(StartupTest, TheStatisticsAndShareClientsGetEverySetting) {
    // The clients keep only the length of a secret: each secret gets a length of
    // its own, so that one handed in the place of another shows.
    settingsChanges_ = {{"statisticsAppKey", std::string(7, '1')},
                        {"shareAppKey", std::string(13, '2')},
                        {"wechatAppSecret", std::string(33, '3')},
                        {"qzoneAppKey", std::string(31, '4')}};
    launch("iPhone");
    idle();
    const auto& settings = delegate()->settings();
    const auto stats = social::StatisticsClient::shared().settings();
    const auto share = social::ShareServiceClient::shared().registration();
    ASSERT_EQ(share.weChat.size(), 3u);
    ASSERT_TRUE(share.qq);
    ASSERT_TRUE(share.qZone);
    const auto wechatLibrary = social::WeChatLibrary::shared();
    const auto qqMessages = social::QQMessageClient::shared();

    std::vector<SettingRow> rows = {
        row("statistics crash log", stats.crashReportEnabled, false),
        row("statistics channel id", stats.channelId, std::optional<std::string>("企业版")),
        row("statistics report policy", stats.reportPolicy, social::ReportPolicy::OnceADay),
        row("statistics debug output", stats.debugOutput, false),
        row("statistics Wi-Fi only", stats.wifiOnly, true),
        row("statistics session resume interval", stats.sessionResumeInterval, 1.0),
        row("statistics started", stats.started, true),
        row("statistics key", stats.appKey.length, std::size_t{7}),
        row("share client registered", share.registered, true),
        row("share client key", share.appKey.length, std::size_t{13}),
        row("WeChat scenes in order",
            std::vector{share.weChat[0].scene, share.weChat[1].scene, share.weChat[2].scene},
            std::vector{social::WeChatScene::All, social::WeChatScene::Session, social::WeChatScene::Timeline}),
        row("QQ id", share.qq->appId, settings.qqAppId),
        row("QQ has no key", share.qq->appKey.set, false),
        row("QQ message client", share.qq->messageClient, qqMessages),
        row("QQ session client's id", share.qq->sessionClient ? share.qq->sessionClient->appId() : "none", settings.qqAppId),
        row("QZone id", share.qZone->appId, settings.qqAppId),
        row("QZone key", share.qZone->appKey.length, std::size_t{31}),
        row("QZone message client", share.qZone->messageClient, qqMessages),
        row("QZone session client", share.qZone->sessionClient, share.qq->sessionClient),
    };
    for (const auto& connection : share.weChat) {
        rows.push_back(row("WeChat id", connection.appId, settings.wechatAppId));
        rows.push_back(row("WeChat secret", connection.appSecret.length, std::size_t{33}));
        rows.push_back(row("WeChat library", connection.library, wechatLibrary));
    }
    for (const auto& r : rows) EXPECT_TRUE(r.same) << r.name << ": " << r.actual << " instead of " << r.expected;
}

// No identifier can be made (the random source fails) and none is stored:
// the start goes on, the agent's two identifier fields carry the text of a
// missing value, nothing is written, and the push client still starts.
TEST_F(StartupTest, WithoutAnIdentifierTheStartGoesOnAndTheAgentSaysNull) {
    struct Case {
        const char* name;
        bool keychainIsAFolder;
    };
    for (const Case& c : {Case{"first start", false}, Case{"keychain unusable", true}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        platform::store::setUuidRandomSource([](std::span<std::uint8_t>) { return false; });
        if (c.keychainIsAFolder) std::filesystem::create_directories(dataDir() / "Library" / "Keychain.json");
        launch("iPhone Simulator");
        idle();

        EXPECT_EQ(gStrToken, "");
        const std::string agent =
            platform::web::DeterministicEngine::baseUserAgent() + ";qlb-iphone;{mac:(null)};{token:(null)};{extendID:pandori-enterprise}";
        EXPECT_EQ(platform::store::UserDefaults::standard().stringForKey("UserAgent"), agent);
        EXPECT_EQ(agentOf("/home/index.html"), agent);
        ASSERT_TRUE(tabPage(2));
        EXPECT_EQ(tabPage(2)->webView()->documentUrl(), site("/home/index.html"));
        EXPECT_TRUE(delegate()->window->isKeyAndVisible());
        EXPECT_FALSE(platform::store::Keychain::shared()->read(kDeviceIdService, kDeviceIdAccount));

        const auto push = social::PushClient::shared().record();
        EXPECT_TRUE(push.started);
        EXPECT_TRUE(push.launchOptions);
        auto& application = platform::ui::Application::shared();
        application.delegate()->didRegisterForRemoteNotifications(application, "token");
        const auto registered = social::PushClient::shared().record();
        ASSERT_EQ(registered.devices.size(), 1u);
        EXPECT_EQ(registered.devices[0].account, "");
    }
}

}  // namespace
