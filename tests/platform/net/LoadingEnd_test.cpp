// The end of a process that started the loading system: nothing of the TLS library under
// it is torn down while the loading system still sets it up or ends its transfers.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/net/TransferThread.h"
#include "platform/net/UrlLoader.h"
#include "support/http/LoopbackServer.h"

namespace platform::net {
namespace {

TEST(LoadingEnd, AProcessThatStartedTheLoadingSystemEndsCleanly) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The end comes at a different point of the loading system's set-up each time.
    for (int run = 0; run < 30; ++run) {
        EXPECT_EXIT(
            {
                TransferThread::shared();
                std::this_thread::sleep_for(std::chrono::microseconds(100 * run));
                std::exit(0);
            },
            ::testing::ExitedWithCode(0), "")
            << "ended " << 100 * run << " us after the start";
    }
}

TEST(LoadingEnd, AProcessThatLoadedEndsCleanly) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            bool loaded = false;
            {
                testsupport::LoopbackServer server;
                server.route("/page", testsupport::Reply{200, "text/plain", "hello", {}});
                loaded = UrlLoader::loadSync(UrlRequest(*Url::parse(server.url("/page"))), {}).ok();
            }
            std::exit(loaded ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace platform::net
