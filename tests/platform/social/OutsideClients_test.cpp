/*
 * Checks fakes of outside SDKs. StatisticsClient is a process-wide instance whose settings print
 * as one console line each, with the app key shown only as set or not and its length.
 * WeChatLibrary is a shared fake whose answers the test driver sets and which records each query
 * by name. QQMessageClient and QQSessionClient record the URLs handed to them and answer as told.
 * The static reset() calls restore defaults, because shared state outlives a single test.
 */
#include <gtest/gtest.h>

#include "platform/social/QQClients.h"
#include "platform/social/StatisticsClient.h"
#include "platform/social/WeChatLibrary.h"

namespace platform::social {
namespace {

// The console's view of the client: every setting on a line of its own, the
// key only as whether it is set and its length.
TEST(StatisticsClient, StateLinesShowEverySettingAndNeverTheKey) {
    // Reset first: shared() returns the same instance across tests, so earlier settings would leak
    // in.
    StatisticsClient::reset();
    auto& stats = StatisticsClient::shared();
    // Defaults: crash log on, batch policy, a 30 s resume interval, and not started.
    EXPECT_EQ(stats.stateLines(), (std::vector<std::string>{
                                      "crash log: on", "channel id: (null)", "report policy: batch", "debug output: off",
                                      "wifi only: off", "session resume interval: 30.0 s", "started: no, key not set"}));
    stats.setCrashReportEnabled(false);
    stats.setChannelId("企业版");
    stats.setReportPolicy(ReportPolicy::OnceADay);
    stats.setDebugOutput(true);
    stats.setWifiOnly(true);
    // An interval of 1 prints with one decimal, as "1.0 s".
    stats.setSessionResumeInterval(1);
    // A ten-character key shows only as "key set (10 chars)", never its text.
    stats.startWithAppKey("a1b2c3d4e5");
    EXPECT_EQ(stats.stateLines(), (std::vector<std::string>{
                                      "crash log: off", "channel id: 企业版", "report policy: once a day", "debug output: on",
                                      "wifi only: on", "session resume interval: 1.0 s", "started: yes, key set (10 chars)"}));

    StatisticsClient::reset();
    // After reset, the shared instance is a fresh, unstarted one.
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
    // isInstalled appears twice because it was queried at two points; the setters are not
    // recorded.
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
    // An empty delegate is still accepted; the record just marks withDelegate false.
    EXPECT_TRUE(messages.handleOpenUrl("tencent1://b", {}));
    ASSERT_EQ(messages.handedUrls().size(), 2u);
    EXPECT_TRUE(messages.handedUrls()[0].withDelegate);
    EXPECT_FALSE(messages.handedUrls()[1].withDelegate);
    // Only the URL handed with a delegate reaches it, as a response carrying that same URL.
    EXPECT_EQ(delegate->seen, std::vector<std::string>{"tencent1://a"});

    QQSessionClient session("1");
    EXPECT_TRUE(session.canHandleOpenUrl("tencent1://a"));
    session.setCanHandle(false);
    session.setHandleAnswer(false);
    EXPECT_FALSE(session.canHandleOpenUrl("tencent1://b"));
    EXPECT_FALSE(session.handleOpenUrl("tencent1://c"));
    // canHandleOpenUrl is recorded even after setCanHandle(false) changes the answer.
    EXPECT_EQ(session.askedUrls(), (std::vector<std::string>{"tencent1://a", "tencent1://b"}));
    // handleOpenUrl is recorded even though setHandleAnswer(false) makes it return false.
    EXPECT_EQ(session.handledUrls(), std::vector<std::string>{"tencent1://c"});
}

}  // namespace
}  // namespace platform::social
