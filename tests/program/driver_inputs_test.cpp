// What the driver hands the client reaches it as given: script answers, binary
// device tokens; and loads the client replaces itself are no failures.
#include <algorithm>
#include <string>

#include "program/ProgramRunner.h"

namespace {

using namespace programtest;
using nlohmann::json;

std::size_t countContaining(const json& log, const std::string& part) {
    return static_cast<std::size_t>(std::count_if(log.begin(), log.end(), [&](const json& line) {
        return line.get<std::string>().find(part) != std::string::npos;
    }));
}

TEST_F(ProgramTest, AnsweredScriptIsTheOneThePageRuns) {
    const ProgramRun run = runScriptOnSite("wait\n"
                                           "answer-script top javascript:SetNetwork(\"2\") = yes\n"
                                           "answer-script tab:2   a = b = c\n"
                                           "network wifi\n"
                                           "state\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const json state = run.lastState();
    EXPECT_EQ(countContaining(state["log"], "SetNetwork=yes"), 1u) << state["log"].dump();
}

TEST_F(ProgramTest, DeviceTokenIsDeliveredAsBytes) {
    const ProgramRun run = runScriptOnSite("wait\n"
                                           "device-token %01%AB%00%FF\n"
                                           "device-token %0\n"
                                           "state\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const json devices = run.lastState()["push"]["devices"];
    ASSERT_EQ(devices.size(), 1u) << run.out;
    EXPECT_EQ(devices[0]["deviceTokenHex"], "01ab00ff");
    EXPECT_NE(run.out.find("error: device-token: a \"%\" in the token lacks two hexadecimal digits"), std::string::npos);
}

TEST_F(ProgramTest, LoadsTheClientReplacesAreNoFailuresButOtherCancellationsAre) {
    const ProgramRun run = runScriptOnSite("wait\n"
                                           "tap-tab 0\n"
                                           "wait\n"
                                           "tap-tab 4\n"
                                           "wait\n"
                                           "state\n"
                                           "fail tab:4 -999\n"
                                           "state\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto states = run.states();
    ASSERT_EQ(states.size(), 2u) << run.out;
    EXPECT_EQ(countContaining(states[0]["log"], "page load failed"), 0u) << states[0]["log"].dump();
    EXPECT_EQ(countContaining(states[1]["log"], "page load failed: " + site_.url("/share/index.html") + " (-999 cancelled)"), 1u)
        << states[1]["log"].dump();
}

}  // namespace
