// The program itself on the WebKit engine, which it loads only when a run asks
// for it: a page's own script reaches the bridge through the real binary.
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

}  // namespace
