// The console drives the settings screen and the QQ log-in of the real program.
#include <string>

#include "program/ProgramRunner.h"

namespace {

using namespace programtest;
using nlohmann::json;

TEST_F(ProgramTest, SettingsRowsAndQQAnswersReachTheState) {
    // The two early qq-login lines come before qq-start, so each is expected to end in one of the
    // error lines checked at the end rather than change the state; the two "state" commands split
    // the run into before and after the log-in.
    const ProgramRun run = runScriptOnSite("wait\n"
                                           "qq-login fail\n"
                                           "qq-logout\n"
                                           "qq-login fail\n"
                                           "notification-types 0 4\n"
                                           "bridge top qlbcallback://setmyapp\n"
                                           "wait\n"
                                           "settings-row 3\n"
                                           "wait\n"
                                           "state\n"
                                           "advance 1\n"
                                           "qq-start\n"
                                           "qq-login ok TOKEN OPENID 3600\n"
                                           "qq-userinfo 0 nickname=%E5%B0%8F%E6%98%8E figureurl_qq_1=http%3A%2F%2Fq%2F1.png\n"
                                           "state\n"
                                           "settings-row 99\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto states = run.states();
    // Exactly two "state" commands are in the script; on a mismatch the console output is printed
    // to show what happened instead.
    ASSERT_EQ(states.size(), 2u) << run.out;

    // Index 1 of tab 2's stack is the screen the setmyapp bridge call put above the tab's first
    // page.
    const json settings = states[0]["tabs"][2]["stack"][1];
    EXPECT_EQ(settings["kind"], "settings");
    // The panel raised by settings-row 3 is still showing at the first state, and is checked gone
    // in the second.
    EXPECT_EQ(settings["panels"], json::array({"清除完成"}));
    EXPECT_EQ(settings["labels"]["labelMessage"], "未开启");  // system 8 on reads the user types
    EXPECT_EQ(states[0]["tabBarHidden"], true);

    const json qq = states[1]["qq"];
    // After advance 1 the panel from settings-row 3 has gone.
    EXPECT_TRUE(states[1]["tabs"][2]["stack"][1]["panels"].empty());
    EXPECT_EQ(qq["saved"]["tokenSet"], true);
    EXPECT_EQ(qq["saved"]["openId"], "OPENID");
    // The nickname and picture address arrive percent-escaped in qq-userinfo and are stored
    // decoded.
    EXPECT_EQ(qq["saved"]["nickName"], "小明");
    EXPECT_EQ(qq["saved"]["figureUrl"], "http://q/1.png");
    EXPECT_EQ(qq["session"]["valid"], true);
    EXPECT_EQ(qq["windowPanels"], json::array({"登录成功"}));
    // The token's presence is reported only as tokenSet; its text must never appear in the console
    // output.
    EXPECT_EQ(run.out.find("TOKEN"), std::string::npos);

    // Row 99 does not exist, so it yields an error line while the run still ends with status 0.
    EXPECT_NE(run.out.find("error: settings-row: the settings screen has no such row"), std::string::npos);
    EXPECT_NE(run.out.find("error: qq-login: no QQ session client has been made"), std::string::npos);
    EXPECT_NE(run.out.find("error: qq-login: no QQ log-in was started"), std::string::npos);
}

}  // namespace
