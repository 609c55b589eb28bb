// Page loads of the client keep their connection to the site open between loads.
#include <set>

#include "support/TestDevice.h"

namespace {

using testsupport::LoopbackServer;

class PageConnectionTest : public testsupport::TestDevice {};

TEST_F(PageConnectionTest, TenPageLoadsFromTheSiteRideOneConnection) {
    server_ = std::make_unique<LoopbackServer>(LoopbackServer::Options{.keepAlive = true});
    testsupport::serveTestSite(*server_);
    const auto home = launchToHome();
    ASSERT_NE(home, nullptr);
    // The launch's loads run in parallel and open connections of their own.
    const auto connections = server_->connectionCount();
    const auto launchRequests = server_->requests().size();
    for (int i = 0; i < 10; ++i) {
        home->refreshPage();
        idle();
    }
    const auto requests = server_->requests();
    ASSERT_EQ(requests.size(), launchRequests + 10);
    // The ten page loads add no connection and share one.
    EXPECT_EQ(server_->connectionCount(), connections);
    std::set<std::size_t> pageConnections;
    for (auto request = requests.begin() + static_cast<std::ptrdiff_t>(launchRequests); request != requests.end(); ++request)
        pageConnections.insert(request->connection);
    EXPECT_EQ(pageConnections.size(), 1u);
}

}  // namespace
