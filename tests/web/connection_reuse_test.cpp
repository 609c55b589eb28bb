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
    const auto launchRequests = server_->requests();
    ASSERT_FALSE(launchRequests.empty());
    for (int i = 0; i < 10; ++i) {
        home->refreshPage();
        idle();
    }
    const auto requests = server_->requests();
    ASSERT_EQ(requests.size(), launchRequests.size() + 10);
    // Judged by the connections that carried requests: a load the launch cancelled
    // while connecting may leave a connection the server accepts late and that
    // never carries one.
    std::set<std::size_t> launchConnections;
    for (const auto& request : launchRequests) launchConnections.insert(request.connection);
    std::set<std::size_t> pageConnections;
    for (auto request = requests.begin() + static_cast<std::ptrdiff_t>(launchRequests.size()); request != requests.end();
         ++request)
        pageConnections.insert(request->connection);
    ASSERT_EQ(pageConnections.size(), 1u);
    EXPECT_TRUE(launchConnections.contains(*pageConnections.begin()));
}

}  // namespace
