// The console drives the application's life cycle, returning URLs and push.
#include <string>

#include "program/ProgramRunner.h"

namespace {

using namespace programtest;
using nlohmann::json;

TEST_F(ProgramTest, LifeCycleReturningUrlsAndPushReachTheState) {
    const ProgramRun run = runScriptOnSite("wait\n"
                                           "state\n"
                                           "background\n"
                                           "state\n"
                                           "background\n"
                                           "foreground\n"
                                           "wait\n"
                                           "device-token ab%20cd\n"
                                           "notification aps=hello\n"
                                           "action ACCEPT_IDENTIFIER k=v\n"
                                           "open-url unknown://x com.example.app\n"
                                           "resign\n"
                                           "activate\n"
                                           "state\n");
    ASSERT_EQ(run.status, 0) << run.err;
    // The second "background" in a row is refused with an error line, yet the run still ends with
    // status 0, so a console error does not end the run.
    EXPECT_NE(run.out.find("error: background: the application is in the background already"), std::string::npos);
    // Holds one entry for each "state" command in the script, so the three "state" lines give
    // three states in order.
    const auto states = run.states();
    ASSERT_EQ(states.size(), 3u) << run.out;

    // Active right after launch, with the watcher listening; background stops it.
    EXPECT_EQ(states[0]["application"]["state"], "active");
    EXPECT_EQ(states[0]["network"]["listening"], true);
    EXPECT_EQ(states[1]["application"]["state"], "background");
    EXPECT_EQ(states[1]["network"]["listening"], false);

    const json& last = states[2];
    EXPECT_EQ(last["application"]["state"], "active");
    EXPECT_EQ(last["application"]["badge"], 0);
    EXPECT_EQ(last["network"]["listening"], true);
    const json& push = last["push"];
    EXPECT_EQ(push["started"], true);
    EXPECT_EQ(push["accessKeySet"], true);
    ASSERT_EQ(push["devices"].size(), 1u);
    // The console percent-decodes the token argument, so "ab%20cd" reaches the push client as "ab
    // cd".
    EXPECT_EQ(push["devices"][0]["deviceToken"], "ab cd");
    // The device is registered under the same account that the push section reports at its top
    // level.
    EXPECT_EQ(push["devices"][0]["account"], push["account"]);
    // The "aps=hello" argument becomes the single object {"aps": "hello"}, and it is the only
    // notification received.
    EXPECT_EQ(push["notifications"], json::array({json{{"aps", "hello"}}}));
    const auto log = last["log"].dump();
    EXPECT_NE(log.find("notification action completed"), std::string::npos);
    EXPECT_NE(log.find("open-url answered"), std::string::npos);
    // accessKeySet reports only whether a key is present. Searching the whole dump for the field
    // followed by a string value catches the key at any depth of the state.
    EXPECT_EQ(last.dump().find("accessKey\":\""), std::string::npos);  // the key never appears
}

}  // namespace
