#include "support/TestDevice.h"

#include "app/Globals.h"
#include "platform/store/UserDefaults.h"

namespace {

using testsupport::TestDevice;

class StartupTest : public TestDevice {};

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
    std::string agent;
    for (const auto& request : server_->requests())
        if (request.path() == "/home/index.html") agent = request.header("User-Agent").value_or("");
    const std::string tail = ";qlb-iphone;{mac:" + gStrToken + "};{token:" + gStrToken + "};{extendID:pandori-enterprise}";
    EXPECT_EQ(gStrToken.size(), 36u);
    EXPECT_TRUE(agent.ends_with(tail)) << agent;
}

}  // namespace
