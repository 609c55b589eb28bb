// The network-status watcher: the status it keeps for the pages and the
// notification it re-posts for every report it hears.
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "services/TVKReachabilityWatcher.h"
#include "support/TestDevice.h"

namespace {

using platform::device::NetworkStatus;
using platform::device::SimulatedNetwork;

// Uses the shared watcher and counts the change notifications it posts, along with what the
// observer saw at each post.
class WatcherTest : public testsupport::TestDevice {
protected:
    void SetUp() override {
        TestDevice::SetUp();
        watcher_ = TVKReachabilityWatcher::sharedWatcher();
        // Registered with this as the observer so that TearDown removes it before the fixture and
        // its counters go away.
        platform::NotificationCenter::defaultCenter().addObserver(
            this, kNetworkReachabilityChangedNotificationToWebView, [this](const std::string&, const void* sender) {
                ++posted_;
                // Records whether any post carried a sender; the tests expect none to.
                postedWithSender_ = postedWithSender_ || sender != nullptr;
                // Observers read the new status when told.
                seenStatus_ = TVKReachabilityWatcher::sharedWatcher()->netstatus();
            });
    }
    void TearDown() override {
        platform::NotificationCenter::defaultCenter().removeObserver(this);
        TestDevice::TearDown();
    }

    // Runs the main loop until idle after each simulated report, so its handling is finished
    // before any check.
    void report(NetworkStatus status) {
        SimulatedNetwork::report(status);
        idle();
    }
    // Counts exact matches, unlike TestDevice::logCount, which counts lines containing the text;
    // inside this fixture this version hides that one.
    std::size_t logCount(const std::string& line) const {
        const auto lines = logLines();
        return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
    }

    std::shared_ptr<TVKReachabilityWatcher> watcher_;
    int posted_ = 0;
    bool postedWithSender_ = false;
    std::optional<std::string> seenStatus_;
};

// Until a report arrives, internetActive is true and netstatus is empty. Starting to listen
// reports nothing by itself and posts nothing.
TEST_F(WatcherTest, BeforeTheFirstReportTheInternetCountsAsActiveWithoutStatus) {
    EXPECT_TRUE(watcher_->internetActive());
    EXPECT_FALSE(watcher_->netstatus());
    watcher_->startListening();
    idle();
    EXPECT_TRUE(watcher_->internetActive());
    EXPECT_FALSE(watcher_->netstatus());
    EXPECT_EQ(posted_, 0);
}

TEST_F(WatcherTest, EachReportSetsTheStatusLogsAndPosts) {
    struct Row {
        NetworkStatus status;
        const char* log;
        bool active;
        const char* netstatus;
    };
    // netstatus is 0 for NotReachable, 1 for WWAN and 2 for WiFi. The rows alternate so that every
    // step changes the status.
    const Row rows[] = {
        {NetworkStatus::ReachableViaWiFi, "The internet is working via WIFI.", true, "2"},
        {NetworkStatus::NotReachable, "The internet is down.", false, "0"},
        {NetworkStatus::ReachableViaWWAN, "The internet is working via WWAN.", true, "1"},
        {NetworkStatus::NotReachable, "The internet is down.", false, "0"},
        {NetworkStatus::ReachableViaWiFi, "The internet is working via WIFI.", true, "2"},
    };
    watcher_->startListening();
    int expectedPosts = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.log);
        // Clears the log so each row counts only its own line.
        platform::Log::reset();
        report(row.status);
        EXPECT_EQ(logCount(row.log), 1u);
        EXPECT_EQ(watcher_->internetActive(), row.active);
        EXPECT_EQ(watcher_->netstatus(), row.netstatus);
        // The observer read the new status inside its callback, which shows the status is set
        // before the post goes out.
        EXPECT_EQ(seenStatus_, row.netstatus);
        EXPECT_EQ(posted_, ++expectedPosts);
    }
    EXPECT_FALSE(postedWithSender_);
}

// A second startListening does not start another monitor, so one report gives one log line and one
// post.
TEST_F(WatcherTest, ListeningTwiceHandlesEachChangeOnce) {
    watcher_->startListening();
    watcher_->startListening();
    report(NetworkStatus::ReachableViaWWAN);
    EXPECT_EQ(logCount("The internet is working via WWAN."), 1u);
    EXPECT_EQ(posted_, 1);
    EXPECT_EQ(SimulatedNetwork::startedMonitors(), 1u);
}

// After stopListening, reports change nothing: status, post count and log all stay as they were.
TEST_F(WatcherTest, ChangesWhileNotListeningAreNotHandled) {
    watcher_->startListening();
    report(NetworkStatus::ReachableViaWiFi);
    watcher_->stopListening();
    report(NetworkStatus::NotReachable);
    EXPECT_EQ(watcher_->netstatus(), "2");
    EXPECT_TRUE(watcher_->internetActive());
    EXPECT_EQ(posted_, 1);
    EXPECT_EQ(logCount("The internet is down."), 0u);

    // Listening again does not read the status: it changes when the monitor reports.
    watcher_->startListening();
    idle();
    EXPECT_EQ(watcher_->netstatus(), "2");
    report(NetworkStatus::NotReachable);
    EXPECT_EQ(watcher_->netstatus(), "0");
    EXPECT_EQ(posted_, 2);
}

// The watcher posts and logs on every report, even when the status has not changed.
TEST_F(WatcherTest, ARepeatedStatusStillPosts) {
    watcher_->startListening();
    report(NetworkStatus::ReachableViaWiFi);
    report(NetworkStatus::ReachableViaWiFi);
    EXPECT_EQ(posted_, 2);
    EXPECT_EQ(logCount("The internet is working via WIFI."), 2u);
}

}  // namespace
