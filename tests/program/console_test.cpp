// The console as a person and a driver meet it: greeting and prompt on a
// terminal only, the failed-load log line, the screen drawn by "show" with
// page text escaped, and the state's load counts, blank answers, bar flags,
// share picture kinds and clock.
#include <string>

#include "program/ProgramRunner.h"

namespace {

using namespace programtest;
using nlohmann::json;

TEST_F(ProgramTest, TerminalGetsGreetingAndPromptsPipeGetsOnlyAnswers) {
    if (!terminalAvailable()) GTEST_SKIP() << "no pseudo-terminal here";
    const ProgramRun typed = runProgram(args(site_.baseUrl()), "log\nquit\n", 60, Input::Terminal);
    ASSERT_EQ(typed.status, 0) << typed.err;
    const auto lines = typed.outLines();
    ASSERT_GE(lines.size(), 2u) << typed.out;
    EXPECT_NE(lines[0].find("help"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("quit"), std::string::npos) << lines[0];
    // The prompt follows the greeting; lines typed ahead run without a prompt between them.
    EXPECT_TRUE(lines[1].starts_with("pandori> ")) << typed.out;

    const ProgramRun piped = runOnSite("log\n");
    ASSERT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(piped.out.find("pandori> "), std::string::npos) << piped.out;
    EXPECT_EQ(piped.out.find("help"), std::string::npos) << piped.out;
}

TEST_F(ProgramTest, EmptyLogSaysSoAndEveryFailedLoadLogsAddressWithoutQueryAndMeaning) {
    // The launch page's start writes nothing to the log.
    auto launchArgs = args(site_.baseUrl());
    launchArgs[5] = "iPhone";
    EXPECT_EQ(runProgram(launchArgs, "wait\nlog\n").out, "(the log is empty)\n");

    const ProgramRun run = runOnSite(
        "wait\n"
        "fail tab:2 -1001\n"
        "navigate tab:2 http://127.0.0.1:1/gone.html?token=secret#part\n"
        "wait\n"
        "state\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const json log = run.lastState()["log"];
    const auto logged = [&](const std::string& line) {
        return std::count(log.begin(), log.end(), json(line)) == 1;
    };
    EXPECT_TRUE(logged("page load failed: " + site_.url("/home/index.html") + " (-1001 the request timed out)")) << log.dump();
    EXPECT_TRUE(logged("page load failed: http://127.0.0.1:1/gone.html (-1004 could not connect to the server)")) << log.dump();
    EXPECT_EQ(run.out.find("secret"), std::string::npos);
}

TEST_F(ProgramTest, ShowDrawsTheScreenTopToBottomWithPageTextEscaped) {
    site_.route("/a.html", {.body = "<html>A</html>"});
    const std::string page = "http%3A%2F%2F127.0.0.1%3A" + std::to_string(site_.port()) + "%2Fa.html";
    const ProgramRun run = runOnSite(
        "wait\n"
        "bridge top qlbcallback://newopen?url=" + page + "&title=Evil%0Afake%20line%1B%5B2J&share=1\n"
        "wait\n"
        "bridge top qlbcallback://copytxt?txt=x%0D%0Ay\n"
        "show\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string& screen = run.out;
    // No raw control characters reach the terminal.
    for (const char c : screen) EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << int(c);
    EXPECT_NE(screen.find("\"Evil\\nfake line\\e[2J\""), std::string::npos) << screen;
    EXPECT_NE(screen.find("pasteboard: \"x\\r\\ny\""), std::string::npos) << screen;

    // Top to bottom: status bar, navigation bar, the page, tab bar, alert, pasteboard, log, other tabs.
    std::size_t last = 0;
    for (const std::string& part : std::vector<std::string>{"status bar:", "navigation bar: [back.png]", "page: tab:2/1 (top of 2)",
                                   "  document: " + site_.url("/a.html"), "tab bar (hidden): ", "*首页*", "alert: ",
                                   "pasteboard: ", "log", "tab 0 "}) {
        const auto at = screen.find(part, last);
        ASSERT_NE(at, std::string::npos) << part << "\n" << screen;
        last = at;
    }
    EXPECT_LT(std::count(screen.begin(), screen.end(), '\n'), 30) << screen;
}

TEST_F(ProgramTest, StateCountsContainerLoadsAndReloadsAndMarksBlankAnswers) {
    const ProgramRun run = runOnSite(
        "wait\n"
        "state\n"
        "navigate tab:2 " + site_.url("/user/index.html") + "\n"   // the page's own navigation
        "wait\n"
        "pull tab:2\n"
        "wait\n"
        "state\n"
        "link tab:2 http://blocked.example/x\n"                    // followed link: the container loads it
        "wait\n"
        "state\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto states = run.states();
    ASSERT_EQ(states.size(), 3u) << run.out;
    const auto home = [&](std::size_t i) { return states[i]["tabs"][2]["stack"][0]; };
    const auto started = home(0)["loadRequests"].get<int>();
    EXPECT_GE(started, 1);
    EXPECT_EQ(home(0)["reloads"], 0);
    EXPECT_EQ(home(0)["blankAnswer"], false);
    EXPECT_EQ(home(1)["loadRequests"], started);
    EXPECT_EQ(home(1)["reloads"], 1);
    EXPECT_EQ(home(2)["loadRequests"], started + 1);
    EXPECT_EQ(home(2)["document"], "http://blocked.example/x");
    EXPECT_EQ(home(2)["blankAnswer"], true);
    // Pages whose view is not built have no web view to count.
    EXPECT_TRUE(states[0]["tabs"][0]["stack"][0]["loadRequests"].is_null());
    for (const auto& tab : states[0]["tabs"]) EXPECT_EQ(tab["navigationBarHidden"], false);
    EXPECT_EQ(states[0]["clockKind"], "manual");
    EXPECT_EQ(states[0]["clock"], 0.0);
}

TEST_F(ProgramTest, ShareRecordsSayWhetherThePictureIsAFileOrAnAddress) {
    const ProgramRun run = runOnSite(
        "wait\n"
        "bridge top qlbcallback://sharepyq?txt=t&thumb=http%3A%2F%2F127.0.0.1%3A1%2Fp.png&link=l&title=x\n"
        "wait\n"
        "state\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const json records = run.lastState()["shareClient"]["records"];
    ASSERT_EQ(records.size(), 1u) << run.out;
    EXPECT_EQ(records[0]["pictureKind"], "file") << records.dump();
}

}  // namespace
