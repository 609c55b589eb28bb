#include <gtest/gtest.h>

#include "platform/social/QQClients.h"
#include "platform/social/StatisticsClient.h"
#include "platform/social/WeChatLibrary.h"

namespace platform::social {
namespace {

TEST(StatisticsClient, KeepsStartUpSettingsAndMasksTheKey) {
    StatisticsClient::reset();
    auto& stats = StatisticsClient::shared();
    stats.setCrashReportEnabled(false);
    stats.setChannelId("企业版");
    stats.setReportPolicy(ReportPolicy::OnceADay);
    stats.setDebugOutput(false);
    stats.setWifiOnly(true);
    stats.setSessionResumeInterval(1);
    stats.startWithAppKey("a1b2c3d4e5");

    const StatisticsSettings s = stats.settings();
    EXPECT_FALSE(s.crashReportEnabled);
    EXPECT_EQ(s.channelId, "企业版");
    EXPECT_EQ(s.reportPolicy, ReportPolicy::OnceADay);
    EXPECT_TRUE(s.wifiOnly);
    EXPECT_DOUBLE_EQ(s.sessionResumeInterval, 1);
    EXPECT_TRUE(s.started);
    EXPECT_EQ(s.appKey.length, 10u);

    std::string state;
    for (const auto& line : stats.stateLines()) state += line + "\n";
    EXPECT_EQ(state.find("a1b2"), std::string::npos);
    EXPECT_NE(state.find("once a day"), std::string::npos);
    EXPECT_NE(state.find("session resume interval: 1.0 s"), std::string::npos);

    StatisticsClient::reset();
    EXPECT_FALSE(StatisticsClient::shared().settings().started);
}

TEST(WeChatLibrary, DriverSetsAnswersAndCallsAreRecorded) {
    WeChatLibrary::reset();
    const auto library = WeChatLibrary::shared();
    EXPECT_TRUE(library->isInstalled());
    library->setInstalled(false);
    library->setSupportsApi(false);
    EXPECT_FALSE(library->isInstalled());
    EXPECT_FALSE(library->supportsApi());
    EXPECT_FALSE(library->openApp());
    EXPECT_EQ(library->calls(),
              (std::vector<std::string>{"isInstalled", "isInstalled", "supportsApi", "openApp"}));
    WeChatLibrary::reset();
    EXPECT_TRUE(WeChatLibrary::shared()->isInstalled());
}

TEST(QQClients, RecordHandedUrlsAndAnswerAsTheDriverSays) {
    struct Delegate : QQMessageDelegate {
        std::vector<std::string> seen;
        void onQQResponse(const QQMessage& response) override { seen.push_back(response.url); }
    };
    auto delegate = std::make_shared<Delegate>();
    QQMessageClient messages;
    EXPECT_TRUE(messages.handleOpenUrl("tencent1://a", delegate));
    EXPECT_TRUE(messages.handleOpenUrl("tencent1://b", {}));
    ASSERT_EQ(messages.handedUrls().size(), 2u);
    EXPECT_TRUE(messages.handedUrls()[0].withDelegate);
    EXPECT_FALSE(messages.handedUrls()[1].withDelegate);
    EXPECT_EQ(delegate->seen, std::vector<std::string>{"tencent1://a"});

    QQSessionClient session("1");
    EXPECT_TRUE(session.canHandleOpenUrl("tencent1://a"));
    session.setCanHandle(false);
    session.setHandleAnswer(false);
    EXPECT_FALSE(session.canHandleOpenUrl("tencent1://b"));
    EXPECT_FALSE(session.handleOpenUrl("tencent1://c"));
    EXPECT_EQ(session.askedUrls(), (std::vector<std::string>{"tencent1://a", "tencent1://b"}));
    EXPECT_EQ(session.handledUrls(), std::vector<std::string>{"tencent1://c"});
}

}  // namespace
}  // namespace platform::social
