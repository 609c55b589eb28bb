// Activation, background and foreground: the update check and alert, the
// domain-list refresh against the loopback server answering, failing and
// stalling, the network watcher and the icon badge.
#include <thread>

#include "platform/runloop/RunLoop.h"
#include "platform/ui/Alerts.h"
#include "platform/ui/Application.h"
#include "services/TVKReachabilityWatcher.h"
#include "services/UpdateInfo.h"
#include "support/TestDevice.h"
#include "web/DomainList.h"

namespace {

using testsupport::Reply;
namespace ui = platform::ui;
using Entries = std::vector<std::string>;

// This is the list in place before any fetched list is taken; BadAnswers expects it unchanged
// after every bad answer.
const Entries kServedList{"127.0.0.1", "maps.example", "qq.example", "qlogo.example", "pay.example"};

// A plain-text reply, with status 200 unless another is given.
Reply text(std::string body, int status = 200) {
    Reply reply;
    reply.status = status;
    reply.contentType = "text/plain; charset=utf-8";
    reply.body = std::move(body);
    return reply;
}

// What a Wi-Fi log-in page answers for every address.
Reply portalPage() {
    Reply reply;
    reply.contentType = "text/html; charset=utf-8";
    reply.body = "<html><body>127.0.0.1 Wi-Fi log-in</body></html>";
    return reply;
}

// An update description offering `version` under the title "新版", which the alert shows.
std::string offering(const std::string& version) {
    return "<info><update><version value=\"" + version + "\"/><title>新版</title></update></info>";
}

class ActivationTest : public testsupport::TestDevice {
protected:
    static ui::Application& application() { return ui::Application::shared(); }
    static Entries domainList() { return web::domainListEntries(); }
    // Counts UpdateAlert overlays, so a second alert on top of the first would count as 2.
    static std::size_t updateAlerts() {
        std::size_t count = 0;
        for (const auto& overlay : application().overlays()) count += std::dynamic_pointer_cast<UpdateAlert>(overlay) != nullptr;
        return count;
    }
    std::size_t fetches(const char* path) const { return server_->requestCount(path); }
    // An interruption and return: resign, become active again, then idle.
    void reactivate() {
        ASSERT_TRUE(application().resignActive());
        ASSERT_TRUE(application().becomeActive());
        idle();
    }
};

TEST_F(ActivationTest, LaunchActivatesFetchesBothDocumentsAndListens) {
    server_->route("/iphone/domain.txt", text("127.0.0.1& spaced &&x.example"));
    launch();
    idle();
    EXPECT_EQ(application().state(), ui::ApplicationState::Active);
    // Launch fetches each document once; each reactivation asks once more.
    EXPECT_EQ(fetches("/update/iphone.xml"), 1u);
    EXPECT_EQ(fetches("/iphone/domain.txt"), 1u);
    // Split at every "&": blanks stay, empty pieces stay.
    EXPECT_EQ(domainList(), (Entries{"127.0.0.1", " spaced ", "", "x.example"}));
    EXPECT_TRUE(TVKReachabilityWatcher::sharedWatcher()->listening());
    EXPECT_EQ(updateAlerts(), 0u);

    reactivate();
    EXPECT_EQ(fetches("/update/iphone.xml"), 2u);
    EXPECT_EQ(fetches("/iphone/domain.txt"), 2u);
}

// With a separate update host, the list comes only from that host and the description only from
// the main site, as the zero counts check.
TEST_F(ActivationTest, TheDescriptionComesFromTheMainHostAndTheListFromTheUpdateHost) {
    auto& updateHost = separateUpdateHost();
    updateHost.route("/iphone/domain.txt", text("127.0.0.1&update-host.example"));
    server_->route("/update/iphone.xml", text(offering("1.0.1")));
    launch();
    idle();
    EXPECT_EQ(domainList(), (Entries{"127.0.0.1", "update-host.example"}));
    EXPECT_EQ(updateAlerts(), 1u);
    EXPECT_EQ(fetches("/iphone/domain.txt"), 0u);
    EXPECT_EQ(updateHost.requestCount("/update/iphone.xml"), 0u);
}

TEST_F(ActivationTest, NewerVersionShowsOneAlertUntilDismissedAndAgainOnTheNextActivation) {
    server_->route("/update/iphone.xml", text(offering("1.0.1")));
    launch();
    idle();
    ASSERT_EQ(updateAlerts(), 1u);
    EXPECT_EQ(application().topOverlay<UpdateAlert>()->title(), "新版");

    reactivate();
    EXPECT_EQ(updateAlerts(), 1u);  // one already showing: no second
    // Pressing button 1 removes the alert, which lets the next activation show one again.
    ASSERT_TRUE(ui::pressAlertButton(1));
    EXPECT_EQ(updateAlerts(), 0u);
    reactivate();
    EXPECT_EQ(updateAlerts(), 1u);
}

TEST_F(ActivationTest, OlderOfferedVersionAsTextShowsNothing) {
    server_->route("/update/iphone.xml", text(offering("1.0")));  // "1.0" < "1.0.0"
    launch();
    idle();
    EXPECT_EQ(updateAlerts(), 0u);
}

TEST_F(ActivationTest, EmptyDomainListGivesOneEmptyEntry) {
    server_->route("/iphone/domain.txt", text(""));
    launch();
    idle();
    // An empty body still splits into one piece: the empty entry.
    EXPECT_EQ(domainList(), Entries{""});
}

struct BadAnswer {
    const char* name;
    Reply domainList;
    Reply update;
};

// A reply whose only set field is a behaviour such as Close, Garbage or Stall.
Reply behaving(Reply::Behaviour behaviour) {
    Reply reply;
    reply.behaviour = behaviour;
    return reply;
}

class BadAnswers : public ActivationTest, public testing::WithParamInterface<BadAnswer> {};

// Any answer but a 2xx one within the cap counts as none: the list stays, no alert.
TEST_P(BadAnswers, LeaveEverythingUnchanged) {
    // Both routes are set before launch so the first activation meets the bad answers.
    server_->route("/iphone/domain.txt", GetParam().domainList);
    server_->route("/update/iphone.xml", GetParam().update);
    launch();
    idle();
    EXPECT_EQ(fetches("/iphone/domain.txt"), 1u);
    EXPECT_EQ(fetches("/update/iphone.xml"), 1u);  // one try each
    EXPECT_EQ(domainList(), kServedList);
    EXPECT_EQ(updateAlerts(), 0u);
    // The pages still load from the unchanged list.
    ASSERT_TRUE(tabPage(2));
    EXPECT_EQ(tabPage(2)->webView()->documentUrl(), site("/home/index.html"));
}

// Builds `depth` empty <a> elements nested under the update and closed in order; its version 9
// would offer an update if the document were taken.
std::string nestedDescription(int depth) {
    std::string doc = "<info><update><version value=\"9\"/>";
    for (int i = 0; i < depth; ++i) doc += "<a>";
    for (int i = 0; i < depth; ++i) doc += "</a>";
    return doc + "</update></info>";
}

// Each case pairs a bad list answer with a bad description answer. Where the description does name
// version 9, taking it would show an alert. OverTheCaps sends 64 * 1024 + 1 = 65537 bytes of list,
// one past its cap, and a 10 * 1024 * 1024-byte description.
INSTANTIATE_TEST_SUITE_P(
    Loopback, BadAnswers,
    testing::Values(
        BadAnswer{"ServerErrorPages", text("a.example&b.example", 500), text(offering("9"), 503)},
        BadAnswer{"NotFoundPages", text("<html>not found</html>", 404), text(offering("9"), 404)},
        BadAnswer{"ConnectionsClosed", behaving(Reply::Close), behaving(Reply::Close)},
        BadAnswer{"CaptivePortalPages", portalPage(), portalPage()},
        BadAnswer{"GarbageBytes", behaving(Reply::Garbage), behaving(Reply::Garbage)},
        BadAnswer{"OverTheCaps", text(std::string(64 * 1024 + 1, 'a')), text(std::string(10 * 1024 * 1024, '<'))},
        BadAnswer{"ListNotUtf8DescriptionNotXml", text("ok.example&\xff\xfe"), text("version=9")},
        BadAnswer{"DescriptionTruncated", text("127.0.0.1&maps.example&qq.example&qlogo.example&pay.example"),
                  text(offering("9").substr(0, 30))},
        BadAnswer{"DescriptionNestedTenThousandDeep",
                  text("127.0.0.1&maps.example&qq.example&qlogo.example&pay.example"), text(nestedDescription(10000))},
        BadAnswer{"DescriptionWithDoctype", text("127.0.0.1&maps.example&qq.example&qlogo.example&pay.example"),
                  text("<!DOCTYPE info [<!ENTITY v \"9\">]>" + offering("9"))}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ActivationTest, ListJustWithinItsCapIsTaken) {
    std::string list = "127.0.0.1&";
    list += std::string(64 * 1024 - list.size(), 'a');
    server_->route("/iphone/domain.txt", text(list));
    launch();
    idle();
    EXPECT_EQ(domainList().size(), 2u);
}

TEST_F(ActivationTest, StalledHostsTimeOutWithoutBlockingPagesOrTheOtherFetch) {
    // A 0.5 s limit per fetch keeps the stalled description fetch short.
    settingsChanges_["fetchTimeoutSeconds"] = 0.5;
    Reply stalled = behaving(Reply::Stall);  // never answers
    server_->route("/update/iphone.xml", stalled);
    server_->route("/iphone/domain.txt", text("127.0.0.1&fresh.example"));
    launch();
    // Pages and the list do not wait for the stalled update host.
    idle();
    EXPECT_EQ(domainList(), (Entries{"127.0.0.1", "fresh.example"}));
    EXPECT_EQ(tabPage(2)->webView()->documentUrl(), site("/home/index.html"));
    EXPECT_EQ(updateAlerts(), 0u);
    EXPECT_EQ(platform::RunLoop::main().backgroundWork(), 0u);  // the stalled fetch ended at its time-out
}

TEST_F(ActivationTest, OverlappingActivationsLeaveTheListThatArrivedLast) {
    launch();
    idle();
    Reply slow = text("127.0.0.1&slow.example");
    slow.behaviour = Reply::Stall;
    // This answer is held back 0.5 s before it goes out.
    slow.stallSeconds = 0.5;
    server_->route("/iphone/domain.txt", slow);
    ASSERT_TRUE(application().resignActive());
    ASSERT_TRUE(application().becomeActive());
    // The reactivation's first new request has reached the server.
    ASSERT_TRUE(server_->waitForRequests(server_->requests().size() + 1, 5));
    // Wait until the slow request itself is in.
    while (fetches("/iphone/domain.txt") < 2) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The next activation gets the quick list, which arrives while the slow one is still held.
    server_->route("/iphone/domain.txt", text("127.0.0.1&quick.example"));
    reactivate();
    // The slow answer lands after the quick one and is the one left in place.
    EXPECT_EQ(domainList(), (Entries{"127.0.0.1", "slow.example"}));
}

// A badge of 5 survives an interruption and a trip to the background; only the return to the
// foreground clears it.
TEST_F(ActivationTest, BackgroundStopsTheWatcherAndForegroundClearsTheBadgeAndActivates) {
    launch();
    idle();
    auto watcher = TVKReachabilityWatcher::sharedWatcher();
    application().setBadgeNumber(5);
    reactivate();  // an interruption is no return to the foreground
    EXPECT_EQ(application().badgeNumber(), 5);
    ASSERT_TRUE(application().enterBackground());
    EXPECT_FALSE(watcher->listening());
    EXPECT_EQ(application().badgeNumber(), 5);
    ASSERT_TRUE(application().enterForeground());
    idle();
    EXPECT_EQ(application().badgeNumber(), 0);
    EXPECT_TRUE(watcher->listening());
    // Three list fetches: launch, the reactivation above and this return to the foreground.
    EXPECT_EQ(fetches("/iphone/domain.txt"), 3u);

    // Returning with the badge already at 0 keeps it at 0.
    ASSERT_TRUE(application().enterBackground());
    ASSERT_TRUE(application().enterForeground());
    EXPECT_EQ(application().badgeNumber(), 0);
}

// Each endpoint takes its own scheme setting. With https the fetch goes out over
// TLS, which the plain test site never takes for a request.
struct SchemeCase {
    const char* name;
    const char* setting;
    std::size_t descriptionFetches;
    std::size_t listFetches;
};

class SchemeSettings : public ActivationTest, public testing::WithParamInterface<SchemeCase> {};

TEST_P(SchemeSettings, EachEndpointFollowsItsOwnScheme) {
    // The TLS fetch stalls on the plain site until its time-out; the plain fetch must
    // still finish well within it on a slow (sanitized, loaded) machine.
    settingsChanges_ = {{GetParam().setting, "https"}, {"fetchTimeoutSeconds", 2.0}};
    // The list answer is there in both cases, so listFetches alone decides whether fresh.example
    // arrives.
    server_->route("/iphone/domain.txt", text("127.0.0.1&fresh.example"));
    launch();
    idle();
    EXPECT_EQ(fetches("/update/iphone.xml"), GetParam().descriptionFetches);
    EXPECT_EQ(fetches("/iphone/domain.txt"), GetParam().listFetches);
    // A list that was not fetched leaves kServedList, whose last entry is "pay.example".
    EXPECT_EQ(domainList().back(), GetParam().listFetches ? "fresh.example" : "pay.example");
}

// Setting one endpoint to https leaves only that endpoint unfetched on the plain site, as the
// counts show.
INSTANTIATE_TEST_SUITE_P(Loopback, SchemeSettings,
                         testing::Values(SchemeCase{"DomainList", "domainListScheme", 1, 0},
                                         SchemeCase{"UpdateDescription", "updateScheme", 0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// After launch the app is active, so it cannot become active or enter the foreground again. Once
// in the background, it cannot resign, become active or enter the background again.
TEST_F(ActivationTest, ImpossibleLifeCycleStepsAreRefused) {
    launch();
    idle();
    EXPECT_FALSE(application().becomeActive());
    EXPECT_FALSE(application().enterForeground());
    ASSERT_TRUE(application().enterBackground());
    EXPECT_FALSE(application().resignActive());
    EXPECT_FALSE(application().becomeActive());
    EXPECT_FALSE(application().enterBackground());
    idle();
    // None of the refused steps fetched anything: the only list fetch is the launch one.
    EXPECT_EQ(fetches("/iphone/domain.txt"), 1u);
}

}  // namespace
