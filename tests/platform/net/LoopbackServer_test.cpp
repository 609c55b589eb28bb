/*
 * Checks the loopback HTTP test server through the real loader. It covers routing by path with the
 * query ignored, 404 for unrouted paths until a default reply is set, and the recorded requests
 * with their per-path counts. It also covers a timed stall that answers late, and a prompt stop
 * while a stalled connection is still open, which the waiting load sees as a lost connection.
 */
#include "support/http/LoopbackServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "platform/net/Errors.h"
#include "platform/net/UrlLoader.h"
#include "platform/runloop/GlobalQueue.h"
#include "platform/runloop/RunLoop.h"

namespace testsupport {
namespace {

using platform::net::LoadResult;
using platform::net::Url;
using platform::net::UrlLoader;
using platform::net::UrlRequest;

// Loads synchronously, with a 5-second timeout unless told otherwise.
LoadResult get(const LoopbackServer& server, const std::string& path, double timeout = 5) {
    UrlRequest request(*Url::parse(server.url(path)));
    request.timeoutSeconds = timeout;
    return UrlLoader::loadSync(request, {});
}

class LoopbackServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The old queue's workers finish with the old run loop before it goes.
        platform::GlobalQueue::reset();
        // A real clock, since these tests measure actual delays.
        platform::RunLoop::reset(std::make_shared<platform::RealClock>());
    }
};

TEST_F(LoopbackServerTest, RoutesIgnoreTheQueryAndDefaultReplaces404) {
    LoopbackServer server;
    EXPECT_EQ(server.baseUrl(), "http://127.0.0.1:" + std::to_string(server.port()));
    server.route("/a", Reply{.status = 200, .contentType = "text/plain", .body = "A"});
    EXPECT_EQ(get(server, "/a?x=1").data, "A");
    EXPECT_EQ(get(server, "/b").response->statusCode, 404);
    server.setDefault(Reply{.status = 200, .body = "fallback"});
    EXPECT_EQ(get(server, "/b").data, "fallback");

    EXPECT_EQ(server.requestCount("/a"), 1u);
    // /b was requested twice, answered once with 404 and once by the default.
    EXPECT_EQ(server.requestCount("/b"), 2u);
    const auto first = server.requests().front();
    EXPECT_EQ(first.target, "/a?x=1");
    EXPECT_EQ(first.path(), "/a");
    EXPECT_TRUE(first.header("HOST").has_value());
}

TEST_F(LoopbackServerTest, TimedStallAnswersLate) {
    LoopbackServer server;
    server.route("/late", Reply{.body = "eventually", .behaviour = Behaviour::Stall, .stallSeconds = 0.3});
    const auto start = std::chrono::steady_clock::now();
    const auto result = get(server, "/late");
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    EXPECT_EQ(result.data, "eventually");
}

TEST_F(LoopbackServerTest, StopsPromptlyWithAStalledConnectionOpen) {
    std::promise<LoadResult> done;
    auto server = std::make_unique<LoopbackServer>();
    server->route("/hang", Reply{.behaviour = Behaviour::Stall});
    UrlLoader::loadAsync(UrlRequest(*Url::parse(server->url("/hang"))), {},
                         [&](LoadResult result) { done.set_value(std::move(result)); });
    ASSERT_TRUE(server->waitForRequests(1, 5));
    // Exactly one request arrived, and no second one follows within 50 ms.
    EXPECT_FALSE(server->waitForRequests(2, 0.05));

    const auto start = std::chrono::steady_clock::now();
    // Destroying the server must not wait for the stalled reply; it has to take under a second.
    server.reset();
    const auto stopping = std::chrono::steady_clock::now() - start;
    EXPECT_LT(stopping, std::chrono::seconds(1));
    // Runs the main loop so the load's completion can reach the promise before the future is read.
    EXPECT_TRUE(platform::RunLoop::main().runUntilIdle(5));
    EXPECT_EQ(done.get_future().get().errorCode, platform::net::kNetworkConnectionLost);
}

}  // namespace
}  // namespace testsupport
