// Bad settings, options and console input get a clear, safe outcome: a bad
// start exits with status 2 and one line naming the problem; a bad command
// prints one "error:" line and changes nothing.
#include <string>

#include "program/ProgramRunner.h"

namespace {

using namespace programtest;
using nlohmann::json;

TEST_F(ProgramTest, BadSettingsAndOptionsExitWithStatusTwoAndAOneLineReason) {
    const std::string data = dataDir().string();
    // A folder to hand to --script, which must be refused rather than read as an empty script.
    fs::create_directory(root_ / "folder");
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string reason;
    };
    const std::vector<Case> cases{
        {"host with line break", {"--settings", settingsWith({{"siteHost", "m.site\r\nX-Evil: 1"}}).string()}, "\"siteHost\""},
        {"host with blank", {"--settings", settingsWith({{"mainHost", "www site"}}).string()}, "\"mainHost\""},
        {"host with path", {"--settings", settingsWith({{"updateHost", "u.site/x"}}).string()}, "\"updateHost\""},
        {"host with port 0", {"--settings", settingsWith({{"siteHost", "m.site:0"}}).string()}, "\"siteHost\""},
        {"site on port 0", {"--site", "http://127.0.0.1:0"}, "port"},
        {"site with path", {"--site", "http://127.0.0.1:8080/shop"}, "path"},
        {"site with query", {"--site", "http://127.0.0.1:8080?x=1"}, "query"},
        {"site with user", {"--site", "http://me@127.0.0.1:8080"}, "user"},
        {"site without value", {"--site", "--data", data}, "--site needs a value"},
        {"script that is a folder", {"--script", (root_ / "folder").string()}, "folder"},
        {"script that is missing", {"--script", (root_ / "missing.txt").string()}, "missing.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto arguments = c.arguments;
        // The "--site needs a value" case already ends with --data, which takes --site's place as
        // its value; the other cases get --data and --manual-clock appended.
        if (arguments.front() != "--site" || c.reason != "--site needs a value")
            arguments.insert(arguments.end(), {"--data", data, "--manual-clock"});
        const ProgramRun run = runProgram(arguments, "state\n");
        // Every refusal exits with status 2, prints nothing on stdout, and writes exactly one
        // stderr line starting "pandori: " that names the cause.
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(run.err.starts_with("pandori: ")) << run.err;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
    // The script folder was never run as an empty script.
    EXPECT_FALSE(fs::exists(dataDir()));
}

TEST_F(ProgramTest, OutOfRangeConsoleInputIsRefusedAndChangesNothing) {
    // The real clock: a huge "advance" must not block.
    auto arguments = args(site_.baseUrl());
    // Dropping the last argument leaves the program on its real clock.
    arguments.pop_back();
    // Six commands are refused: both "advance" values, both "progress" values, the "-0" page index
    // and "+1". "tap-tab 0" succeeds, so seven lines come out.
    const ProgramRun run = runProgram(arguments,
                                      "wait\n"
                                      "advance 1e300\n"
                                      "advance 86401\n"
                                      "progress top -5\n"
                                      "progress top 1.5\n"
                                      "tap-tab 0\n"
                                      "bridge tab:2/-0 qlbcallback://gotomenu?index=1\n"
                                      "select-tab +1\n"
                                      "state\n",
                                      30);
    ASSERT_EQ(run.status, 0) << run.err;
    const auto lines = run.outLines();
    ASSERT_EQ(lines.size(), 7u) << run.out;
    for (std::size_t i = 0; i < 6; ++i) EXPECT_TRUE(lines[i].starts_with("error: ")) << lines[i];
    const json state = json::parse(lines[6]);
    EXPECT_EQ(state["selectedTab"], 0);
    // Both "advance" commands were refused, so the real clock stays below the 30-second run limit.
    EXPECT_LT(state["clock"].get<double>(), 25);
    // Neither "progress" value was taken, so the value stays 1.0.
    EXPECT_EQ(state["tabs"][2]["stack"][0]["progress"]["value"], 1.0);
}

}  // namespace
