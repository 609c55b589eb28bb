// The program itself on the WebKit engine, which it loads only when a run asks
// for it: a page's own script reaches the bridge through the real binary.
#include <chrono>

#include "program/ProgramRunner.h"

namespace {

using namespace programtest;

TEST_F(ProgramTest, WithTheWebKitEngineThePagesOwnScriptReachesTheBridge) {
    site_.route("/home/index.html",
                {.body = "<html><body><script>onload = function() {"
                         " location.href = 'qlbcallback://copytxt?txt=' + encodeURIComponent('from the page'); };"
                         "</script></body></html>"});
    const std::vector<std::string> arguments{"--site", site_.baseUrl(), "--data", dataDir().string(), "--model",
                                             "iPhone Simulator", "--engine", "webkit"};
    const ProgramRun run = runProgram(arguments, "wait\nwait\nstate\n", 120);
    ASSERT_EQ(run.status, 0) << run.err;
    const auto state = run.lastState();
    ASSERT_TRUE(state.is_object()) << run.out << run.err;
    EXPECT_EQ(state["tabs"][2]["stack"][0]["document"], site_.url("/home/index.html"));
    EXPECT_EQ(state["pasteboard"], "from the page");
}

TEST_F(ProgramTest, QuitKeepsItsBoundWhileAPageLoopsAsItLoads) {
    site_.route("/home/index.html", {.body = "<html><body><script>for (;;) {}</script></body></html>"});
    const std::vector<std::string> arguments{"--site", site_.baseUrl(), "--data", dataDir().string(), "--model",
                                             "iPhone Simulator", "--engine", "webkit"};
    ProgramSession session(arguments);
    ASSERT_TRUE(session.started());
    // The clock starts once the program answers and the looping page is being loaded,
    // so the engine's start-up on a busy machine does not count against the bound.
    session.send("state\n");
    ASSERT_FALSE(session.nextState(60).is_null());
    ASSERT_TRUE(site_.waitForRequest("/home/index.html", 30));
    const auto start = std::chrono::steady_clock::now();
    session.send("quit\n");
    const ProgramRun run = session.finish(120);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(run.status, 0) << run.err;
    // The bound the help gives from "quit" to the end.
    EXPECT_LT(seconds, 30.0);
}

// What each page shows, as both engines report it: the pages' scripts are left
// out (only WebKit runs them).
json shownPages(const json& state) {
    json pages = json::array();
    for (const auto& tab : state["tabs"])
        for (const auto& page : tab["stack"]) {
            json shown;
            for (const char* key : {"document", "mainDocument", "blankAnswer", "historyLength", "loadRequests", "reloads", "url"})
                shown[key] = page[key];
            pages.push_back(shown);
        }
    return pages;
}

TEST_F(ProgramTest, BothEnginesGiveTheSameStateForTheSameSite) {
    site_.route("/page/next.html", {.body = "<html><body>next</body></html>"});
    // A port nothing listens on: the load fails and the offline page shows.
    const int closedPort = LoopbackServer().port();
    const std::string refused = "http://127.0.0.1:" + std::to_string(closedPort) + "/x";
    const std::string commands = "wait\n"
                                 "tap-tab 0\n"
                                 "wait\n"
                                 "bridge tab:2 qlbcallback://newopen?url=" + site_.url("/page/next.html") + "&share=0\n"
                                 "wait\n"
                                 "bridge tab:0 qlbcallback://newopen?url=http://blocked.example/x&share=0\n"
                                 "wait\n"
                                 "tap-tab 1\n"
                                 "wait\n"
                                 "bridge tab:1 qlbcallback://newopen?url=" + refused + "&share=0\n"
                                 "wait\n"
                                 "state\n";
    const std::vector<std::string> common{"--site", site_.baseUrl(), "--model", "iPhone Simulator"};
    auto run = [&](const std::string& data, std::vector<std::string> extra) {
        auto arguments = common;
        arguments.insert(arguments.end(), {"--data", dataDir(data).string()});
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return runProgram(arguments, commands, 120);
    };
    const ProgramRun deterministic = run("deterministic", {});
    const ProgramRun webkit = run("webkit", {"--engine", "webkit"});
    ASSERT_EQ(deterministic.status, 0) << deterministic.err;
    ASSERT_EQ(webkit.status, 0) << webkit.err;
    const json expected = shownPages(deterministic.lastState());
    ASSERT_EQ(expected.size(), 8u) << deterministic.out;
    EXPECT_EQ(shownPages(webkit.lastState()), expected);
}

}  // namespace
