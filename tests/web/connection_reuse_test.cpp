// Page loads of the client keep their connection to the site open between loads.
#include "support/TestDevice.h"

namespace {

using testsupport::LoopbackServer;

class PageConnectionTest : public testsupport::TestDevice {};

TEST_F(PageConnectionTest, TenPageLoadsFromTheSiteRideOneConnection) {
    server_ = std::make_unique<LoopbackServer>(LoopbackServer::Options{.keepAlive = true});
    testsupport::serveTestSite(*server_);
    const auto home = launchToHome();
    ASSERT_NE(home, nullptr);
    const auto connections = server_->connectionCount();
    const auto requests = server_->requests().size();
    for (int i = 0; i < 10; ++i) {
        home->refreshPage();
        idle();
    }
    EXPECT_EQ(server_->requests().size(), requests + 10);
    // The launch's activation fetches run in parallel and may open connections of
    // their own; the ten page loads add none.
    EXPECT_EQ(server_->connectionCount(), connections);
}

}  // namespace
