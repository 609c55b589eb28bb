/*
 * Exercises UrlLoader end to end against a LoopbackServer on the local machine: each test routes
 * paths to canned replies or misbehaviours, loads through loadSync or loadAsync, then checks the
 * LoadResult together with what the server recorded. The fixture resets the global queue and then
 * the main run loop before every test, so async completions from one test cannot spill into the
 * next. Later tests cover redirects, UrlCache in memory and on disk, file URLs and the fetch
 * helpers. A second suite, run once over http and once over https, checks how kept-alive
 * connections are reused.
 */
#include "platform/net/UrlLoader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "platform/net/Errors.h"
#include "platform/runloop/GlobalQueue.h"
#include "platform/runloop/RunLoop.h"
#include "support/http/LoopbackServer.h"

namespace platform::net {
namespace {

using testsupport::Behaviour;
using testsupport::Reply;

// Elapsed steady-clock time in seconds, used to bound how long the time-out and cancel paths take.
double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// gtest builds a new fixture per test, so server_ is a fresh LoopbackServer whose recorded
// requests and counts start empty.
class UrlLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The old queue's workers finish with the old run loop before it goes.
        platform::GlobalQueue::reset();
        // The new main run loop uses a RealClock, so the stalls and time-outs below are measured
        // in real seconds.
        platform::RunLoop::reset(std::make_shared<platform::RealClock>());
    }

    // Builds a request with default settings for a path on this test's server; the parse result is
    // dereferenced, so server_.url must yield parseable text.
    UrlRequest request(const std::string& path) const { return UrlRequest(*Url::parse(server_.url(path))); }
    // Blocking load with default options unless a test passes its own size cap, redirect limit or
    // cache.
    LoadResult load(const std::string& path, const UrlLoader::LoadOptions& options = {}) const {
        return UrlLoader::loadSync(request(path), options);
    }
    // Blocking load with an explicit method and body, used for the POST and PUT cases.
    LoadResult send(const std::string& path, std::string method, std::string body) const {
        auto withBody = request(path);
        withBody.method = std::move(method);
        withBody.body = std::move(body);
        return UrlLoader::loadSync(withBody, {});
    }

    testsupport::LoopbackServer server_;
};

// The Content-Type "text/html; charset=UTF-8" is split into mimeType "text/html" and a lower-cased
// textEncodingName "utf-8". The five-byte body gives expectedContentLength 5, the lookup of
// "x-extra" shows header names match without regard to case, and the response URL keeps the query.
TEST_F(UrlLoaderTest, OkAnswerCarriesHeadBodyAndContentType) {
    server_.route("/page", Reply{200, "text/html; charset=UTF-8", "hello", {{"X-Extra", "yes"}}});
    const auto result = load("/page?x=1");
    ASSERT_TRUE(result.ok()) << result.errorDescription;
    EXPECT_FALSE(result.fromCache);
    EXPECT_EQ(result.data, "hello");
    EXPECT_EQ(result.response->statusCode, 200);
    EXPECT_EQ(result.response->mimeType, "text/html");
    EXPECT_EQ(result.response->textEncodingName, "utf-8");
    EXPECT_EQ(result.response->expectedContentLength, 5);
    EXPECT_EQ(result.response->header("x-extra"), "yes");
    EXPECT_EQ(result.response->url.absoluteString(), server_.url("/page?x=1"));
}

// ok() reports transport success, not HTTP success, so 404 and 500 still come back as responses.
// An unrouted path gets the server's own 404 with body "not found", and an empty Content-Type
// leaves mimeType as application/octet-stream with no encoding.
TEST_F(UrlLoaderTest, HttpErrorStatusesAreResponses) {
    server_.route("/broken", Reply{500, "", "oops"});
    const auto missing = load("/nowhere");
    ASSERT_TRUE(missing.ok());
    EXPECT_EQ(missing.response->statusCode, 404);
    EXPECT_EQ(missing.data, "not found");
    const auto broken = load("/broken");
    ASSERT_TRUE(broken.ok());
    EXPECT_EQ(broken.response->statusCode, 500);
    EXPECT_EQ(broken.response->mimeType, "application/octet-stream");
    EXPECT_FALSE(broken.response->textEncodingName.has_value());
}

// Checks what reaches the wire: the query stays in the target, the header set as User-Agent is
// found as user-agent, and the POST body goes out without an Expect header. Two loads give exactly
// two recorded requests, in order.
TEST_F(UrlLoaderTest, MethodHeadersAndBodyReachTheServer) {
    server_.route("/submit", Reply{201, "text/plain", "made"});
    auto post = request("/submit?kind=a");
    post.method = "POST";
    post.body = "field=value";
    post.setHeader("User-Agent", "TestAgent/1.0");
    post.setHeader("Content-Type", "application/x-www-form-urlencoded");
    const auto posted = UrlLoader::loadSync(post, {});
    ASSERT_TRUE(posted.ok()) << posted.errorDescription;
    EXPECT_EQ(posted.response->statusCode, 201);

    ASSERT_TRUE(send("/submit", "PUT", "replacement").ok());

    const auto seen = server_.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].target, "/submit?kind=a");
    EXPECT_EQ(seen[0].header("user-agent"), "TestAgent/1.0");
    EXPECT_EQ(seen[0].body, "field=value");
    EXPECT_FALSE(seen[0].header("Expect").has_value());
    EXPECT_EQ(seen[1].method, "PUT");
    EXPECT_EQ(seen[1].body, "replacement");
}

// A CR LF or NUL in a header value, a newline in a header name, and a method holding a blank and a
// path each end in kBadUrl. The server records no request at all, so the check runs before any
// connection is made.
TEST_F(UrlLoaderTest, UnsafeRequestsAreRefusedBeforeSending) {
    const Headers unsafe[] = {
        {{"X-Bad", "a\r\nInjected: 1"}},
        {{"X-Bad\n", "a"}},
        {{"X-Bad", std::string("a\0b", 3)}},
    };
    for (const auto& headers : unsafe) {
        auto bad = request("/page");
        bad.headers = headers;
        EXPECT_EQ(UrlLoader::loadSync(bad, {}).errorCode, kBadUrl);
    }
    auto badMethod = request("/page");
    badMethod.method = "GET /other";
    EXPECT_EQ(UrlLoader::loadSync(badMethod, {}).errorCode, kBadUrl);
    EXPECT_TRUE(server_.requests().empty());
}

// These URLs parse without trouble but use ftp, mailto or qlbcallback, and each load ends in
// kUnsupportedUrl instead of being sent.
TEST_F(UrlLoaderTest, OtherSchemesAreUnsupported) {
    for (const char* text : {"ftp://127.0.0.1/file", "mailto:someone@example.test", "qlbcallback://cmd?x=1"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(UrlLoader::loadSync(UrlRequest(*Url::parse(text)), {}).errorCode, kUnsupportedUrl);
    }
}

// A Stall reply never answers, so only the 0.3 second timeoutSeconds can end the load with
// kTimedOut. The 2 second bound leaves room for scheduling yet fails a loader that ignores the
// per-request time-out.
TEST_F(UrlLoaderTest, StalledServerTimesOutQuickly) {
    server_.route("/slow", Reply{.behaviour = Behaviour::Stall});
    auto slow = request("/slow");
    slow.timeoutSeconds = 0.3;
    const auto start = std::chrono::steady_clock::now();
    const auto result = UrlLoader::loadSync(slow, {});
    EXPECT_EQ(result.errorCode, kTimedOut) << result.errorDescription;
    EXPECT_LT(secondsSince(start), 2.0);
}

// The inner scope opens a LoopbackServer only to learn a port and then destroys it, so connecting
// to that port is refused. The server's Garbage reply must map to kBadServerResponse, and Close to
// kNetworkConnectionLost.
TEST_F(UrlLoaderTest, TransportFailuresMapOntoErrorCodes) {
    int closedPort = 0;
    {
        testsupport::LoopbackServer gone;
        closedPort = gone.port();
    }
    const auto refused = UrlLoader::loadSync(
        UrlRequest(*Url::parse("http://127.0.0.1:" + std::to_string(closedPort) + "/")), {});
    EXPECT_EQ(refused.errorCode, kCannotConnectToHost) << refused.errorDescription;

    server_.route("/garbage", Reply{.behaviour = Behaviour::Garbage});
    const auto garbage = load("/garbage");
    EXPECT_FALSE(garbage.ok());
    EXPECT_EQ(garbage.errorCode, kBadServerResponse) << garbage.errorDescription;

    server_.route("/close", Reply{.behaviour = Behaviour::Close});
    const auto closed = load("/close");
    EXPECT_EQ(closed.errorCode, kNetworkConnectionLost) << closed.errorDescription;
}

// The cap is inclusive. With maxBytes 9999 the 10000-byte body fails with
// kDataLengthExceedsMaximum and data is left empty, not truncated. With maxBytes 10000 exactly
// 10000 bytes come back.
TEST_F(UrlLoaderTest, BodiesOverTheSizeCapFail) {
    server_.route("/big", Reply{200, "application/octet-stream", std::string(10000, 'b')});
    UrlLoader::LoadOptions options;
    options.maxBytes = 9999;
    const auto tooBig = load("/big", options);
    EXPECT_EQ(tooBig.errorCode, kDataLengthExceedsMaximum) << tooBig.errorDescription;
    EXPECT_TRUE(tooBig.data.empty());

    options.maxBytes = 10000;
    const auto exact = load("/big", options);
    ASSERT_TRUE(exact.ok()) << exact.errorDescription;
    EXPECT_EQ(exact.data.size(), 10000u);
}

// The callback records isMainThread() at the moment it runs, and onMain must be false.
// runUntilIdle must report success before the future is read, so a lost callback fails the test
// instead of hanging it.
TEST_F(UrlLoaderTest, AsyncLoadCompletesOnAWorkerThread) {
    server_.route("/page", Reply{200, "text/plain", "async"});
    std::promise<std::pair<LoadResult, bool>> done;
    UrlLoader::loadAsync(request("/page"), {}, [&](LoadResult result) {
        done.set_value({std::move(result), platform::RunLoop::main().isMainThread()});
    });
    EXPECT_TRUE(platform::RunLoop::main().runUntilIdle(10));
    auto [result, onMain] = done.get_future().get();
    EXPECT_TRUE(result.ok());
    EXPECT_EQ(result.data, "async");
    EXPECT_FALSE(onMain);
}

// waitForRequests makes sure the request is already on the wire before cancel, so a live transfer
// is what gets cancelled, not a queued one. The callback must then run exactly once, with
// kCancelled, within one second.
TEST_F(UrlLoaderTest, CancelEndsAStalledLoadWithCancelledOnce) {
    server_.route("/slow", Reply{.behaviour = Behaviour::Stall});
    std::atomic<int> calls{0};
    std::atomic<int> code{0};
    const auto handle = UrlLoader::loadAsync(request("/slow"), {}, [&](LoadResult result) {
        code = result.errorCode;
        ++calls;
    });
    ASSERT_TRUE(server_.waitForRequests(1, 5));
    const auto start = std::chrono::steady_clock::now();
    handle->cancel();
    EXPECT_TRUE(platform::RunLoop::main().runUntilIdle(5));
    EXPECT_LT(secondsSince(start), 1.0);
    EXPECT_EQ(calls.load(), 1);
    EXPECT_EQ(code.load(), kCancelled);
}

TEST_F(UrlLoaderTest, LoadsAreNotHeldUpByStalledOnes) {
    server_.route("/stall", Reply{.behaviour = Behaviour::Stall});
    server_.route("/page", Reply{200, "text/plain", "quick"});
    // More stalled loads than the global queue has workers.
    std::vector<std::shared_ptr<LoadHandle>> stalled;
    // Stalled loads are started with no callback; their handles are kept so they can be cancelled
    // at the end.
    for (int i = 0; i < 70; ++i) stalled.push_back(UrlLoader::loadAsync(request("/stall"), {}, nullptr));
    ASSERT_TRUE(server_.waitForRequests(70, 10));

    std::promise<LoadResult> asyncDone;
    UrlLoader::loadAsync(request("/page"), {}, [&](LoadResult result) { asyncDone.set_value(std::move(result)); });
    auto asyncResult = asyncDone.get_future();
    // The ten second wait bounds the test if the quick load does get held up behind the stalled
    // ones.
    ASSERT_EQ(asyncResult.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(asyncResult.get().data, "quick");
    EXPECT_EQ(load("/page").data, "quick");

    // Cancelling every stalled load and draining the run loop keeps these transfers from outliving
    // the test.
    for (const auto& handle : stalled) handle->cancel();
    EXPECT_TRUE(platform::RunLoop::main().runUntilIdle(10));
}

// The relative Location "new?from=old" resolves against /old to /new?from=old. A 303 after a POST
// is followed with GET and no body; seen[3] is that follow-up, because /old, /new and /form come
// before it. With maxRedirects 3, the self-redirecting /loop is requested four times (the first
// request plus three redirects) before kTooManyRedirects. A redirect to ftp gives
// kRedirectToNonExistentLocation.
TEST_F(UrlLoaderTest, RedirectsAreFollowedWithinLimits) {
    server_.route("/old", Reply{302, "", "", {{"Location", "new?from=old"}}});
    server_.route("/new", Reply{200, "text/plain", "arrived"});
    server_.route("/form", Reply{303, "", "", {{"Location", "/new"}}});
    server_.route("/loop", Reply{301, "", "", {{"Location", "/loop"}}});
    server_.route("/elsewhere", Reply{302, "", "", {{"Location", "ftp://127.0.0.1/x"}}});

    const auto moved = load("/old");
    ASSERT_TRUE(moved.ok()) << moved.errorDescription;
    EXPECT_EQ(moved.data, "arrived");
    EXPECT_EQ(moved.response->url.absoluteString(), server_.url("/new?from=old"));

    ASSERT_TRUE(send("/form", "POST", "x=1").ok());
    const auto seen = server_.requests();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[3].method, "GET");
    EXPECT_EQ(seen[3].body, "");

    UrlLoader::LoadOptions options;
    options.maxRedirects = 3;
    EXPECT_EQ(load("/loop", options).errorCode, kTooManyRedirects);
    EXPECT_EQ(server_.requestCount("/loop"), 4u);
    EXPECT_EQ(load("/elsewhere").errorCode, kRedirectToNonExistentLocation);
}

// A cache that answers every request itself, as a domain filter would.
class AnsweringCache : public UrlCache {
public:
    // The base is built with zero for both numeric arguments and no directory; the override below
    // answers without looking at any stored entry.
    AnsweringCache() : UrlCache(0, 0, std::nullopt) {}
    // Answers any request with a 200 and a fixed body, copying the request's URL so the response
    // names what the caller asked for.
    std::shared_ptr<const CachedUrlResponse> cachedResponseForRequest(const UrlRequest& request) override {
        auto cached = std::make_shared<CachedUrlResponse>();
        cached->response.url = request.url;
        cached->response.statusCode = 200;
        cached->data = "from the filter";
        return cached;
    }
};

// fromCache is set and the server records nothing, so the cache is asked before any connection is
// opened.
TEST_F(UrlLoaderTest, CacheIsConsultedBeforeTheNetwork) {
    UrlLoader::LoadOptions options;
    options.cache = std::make_shared<AnsweringCache>();
    const auto result = load("/page", options);
    ASSERT_TRUE(result.ok());
    EXPECT_TRUE(result.fromCache);
    EXPECT_EQ(result.data, "from the filter");
    EXPECT_TRUE(server_.requests().empty());
}

// Only /fresh is served from the cache. no-store, a missing Cache-Control, max-age=0 and a 500
// with max-age=60 are each fetched twice. So /fresh counts one request and every other path two.
// ReloadIgnoringCache then goes to the network, raising /fresh to two requests, and a POST to the
// same URL is not served from the cache.
TEST_F(UrlLoaderTest, OnlyFreshStorableAnswersAreServedFromCache) {
    server_.route("/fresh", Reply{200, "text/plain", "keep", {{"Cache-Control", "public, max-age=60"}}});
    server_.route("/nostore", Reply{200, "text/plain", "no", {{"Cache-Control", "max-age=60, no-store"}}});
    server_.route("/plain", Reply{200, "text/plain", "plain"});
    server_.route("/zero", Reply{200, "text/plain", "zero", {{"Cache-Control", "max-age=0"}}});
    server_.route("/error", Reply{500, "text/plain", "err", {{"Cache-Control", "max-age=60"}}});

    UrlLoader::LoadOptions options;
    options.cache = std::make_shared<UrlCache>(100000, 0, std::nullopt);
    for (const char* path : {"/fresh", "/nostore", "/plain", "/zero", "/error"}) {
        SCOPED_TRACE(path);
        const auto first = load(path, options);
        const auto second = load(path, options);
        ASSERT_TRUE(first.ok() && second.ok());
        EXPECT_FALSE(first.fromCache);
        EXPECT_EQ(second.data, first.data);
        const bool cacheable = std::string(path) == "/fresh";
        EXPECT_EQ(second.fromCache, cacheable);
        EXPECT_EQ(server_.requestCount(path), cacheable ? 1u : 2u);
    }

    auto reload = request("/fresh");
    reload.cachePolicy = CachePolicy::ReloadIgnoringCache;
    EXPECT_FALSE(UrlLoader::loadSync(reload, options).fromCache);
    EXPECT_EQ(server_.requestCount("/fresh"), 2u);
    auto post = request("/fresh");
    post.method = "POST";
    EXPECT_FALSE(UrlLoader::loadSync(post, options).fromCache);
}

TEST_F(UrlLoaderTest, ALoadStartedBeforeTheCacheIsClearedNeverStoresItsAnswer) {
    char pattern[] = "/tmp/urlloader-XXXXXX";
    // mkdtemp replaces the X's in place, so pattern then names the new directory; the cache lives
    // in its Cache subdirectory.
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::filesystem::path directory = std::filesystem::path(pattern) / "Cache";
    // This reply stalls for a while and then answers, so the load stays in flight long enough for
    // the cache to be cleared during it.
    server_.route("/slow", Reply{200, "text/plain", "slow", {{"Cache-Control", "max-age=60"}}, Behaviour::Stall, 0.3});
    server_.route("/later", Reply{200, "text/plain", "later", {{"Cache-Control", "max-age=60"}}});
    {
        UrlLoader::LoadOptions options;
        options.cache = std::make_shared<UrlCache>(100000, 100000, directory);
        // Runs the load on its own thread, so this thread can clear the cache while the load is
        // still waiting.
        auto inFlight = std::async(std::launch::async, [&] { return load("/slow", options); });
        ASSERT_TRUE(server_.waitForRequest("/slow", 5));
        options.cache->removeAll();
        ASSERT_TRUE(inFlight.get().ok());
        // Right after the late answer arrives, the in-memory cache still has no entry for /slow.
        EXPECT_FALSE(options.cache->cachedResponseForRequest(request("/slow")));
        EXPECT_FALSE(load("/later", options).fromCache);  // begun after the clear: stored as always
        // Writes what the cache holds to the directory, so the new UrlCache below can find /later
        // there.
        options.cache->flush();
    }
    // After a restart, nothing from before the clear comes back from the disk.
    UrlLoader::LoadOptions options;
    // A new UrlCache on the same directory stands in for a restart: /slow must miss, while /later
    // is served from disk.
    options.cache = std::make_shared<UrlCache>(100000, 100000, directory);
    EXPECT_FALSE(load("/slow", options).fromCache);
    EXPECT_TRUE(load("/later", options).fromCache);
    std::filesystem::remove_all(pattern);
}

// The MIME type comes from the file extension, and case does not matter: pic.PNG gives image/png.
// Both jpeg and jpg give image/jpeg, and an unknown .bin gives application/octet-stream. The blank
// in "a b.jpg" is written as %20 in the URL, so the loader must percent-decode the path before
// opening the file.
TEST_F(UrlLoaderTest, FileUrlsReadLocalFiles) {
    char pattern[] = "/tmp/urlloader-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::filesystem::path root = pattern;
    const std::pair<const char*, const char*> files[] = {
        {"page.html", "text/html"}, {"pic.PNG", "image/png"}, {"photo.jpeg", "image/jpeg"},
        {"a b.jpg", "image/jpeg"},  {"blob.bin", "application/octet-stream"},
    };
    for (const auto& [name, mime] : files) {
        std::ofstream(root / name) << "content";
        std::string path = (root / name).string();
        // Only the first blank is replaced; no name in the list has more than one.
        if (const auto blank = path.find(' '); blank != std::string::npos) path.replace(blank, 1, "%20");
        SCOPED_TRACE(path);
        const auto result = UrlLoader::loadSync(UrlRequest(*Url::parse("file://" + path)), {});
        ASSERT_TRUE(result.ok()) << result.errorDescription;
        EXPECT_EQ(result.response->statusCode, 200);
        EXPECT_EQ(result.response->mimeType, mime);
        EXPECT_EQ(result.data, "content");
    }
    // A path with no file behind it ends in kFileDoesNotExist, not a 404 response.
    const auto missing = UrlLoader::loadSync(UrlRequest(*Url::parse("file://" + (root / "none.html").string())), {});
    EXPECT_EQ(missing.errorCode, kFileDoesNotExist);
    std::filesystem::remove_all(root);
}

// fetchText and fetchData return the body for a 200 answer. fetchText gives nothing for the
// octet-stream reply, and fetchData gives nothing for the unrouted path's 404.
TEST_F(UrlLoaderTest, FetchHelpersAcceptOnlyStatus200) {
    server_.route("/text", Reply{200, "text/plain", "caf\xc3\xa9"});
    server_.route("/binary", Reply{200, "application/octet-stream", "\xff\xfe"});
    const auto at = [&](const char* path) { return *Url::parse(server_.url(path)); };
    EXPECT_EQ(UrlLoader::fetchText(at("/text"), 5), "caf\xc3\xa9");
    EXPECT_EQ(UrlLoader::fetchData(at("/binary"), 5), "\xff\xfe");
    EXPECT_FALSE(UrlLoader::fetchText(at("/binary"), 5).has_value());
    EXPECT_FALSE(UrlLoader::fetchData(at("/missing"), 5).has_value());
}

}  // namespace
}  // namespace platform::net

namespace platform::net {
namespace {

// Sequential loads ride one kept-alive connection, over http and over https; time-outs
// and certificate checks stay per request.
class ConnectionReuseTest : public ::testing::TestWithParam<bool> {
protected:
    // When the parameter is true, a test certificate is made in the temporary directory, served
    // over TLS, and named in options_.trustedCertificates, so loads that pass options_ trust it.
    // keepAlive lets the server hold connections open, so reuse shows up in connectionCount.
    void SetUp() override {
        char pattern[] = "/tmp/reuse-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        directory_ = pattern;
        testsupport::LoopbackServer::Options options{.keepAlive = true};
        if (GetParam()) {
            const auto identity = testsupport::makeTestCertificate(directory_);
            options.tls = identity;
            options_.trustedCertificates = identity.certificateFile;
        }
        server_ = std::make_unique<testsupport::LoopbackServer>(options);
    }
    // The server is destroyed before its directory, which holds the certificate files in the https
    // case.
    void TearDown() override {
        server_.reset();
        std::filesystem::remove_all(directory_);
    }

    std::string directory_;
    UrlLoader::LoadOptions options_;
    std::unique_ptr<testsupport::LoopbackServer> server_;
};

// Ten sequential loads with different queries must ride one connection: ten requests are recorded,
// but connectionCount stays at 1.
TEST_P(ConnectionReuseTest, TenPageLoadsUseOneConnection) {
    server_->route("/page", Reply{200, "text/html", std::string(5000, 'p')});
    for (int i = 0; i < 10; ++i) {
        const auto result = UrlLoader::loadSync(UrlRequest(*Url::parse(server_->url("/page?n=" + std::to_string(i)))), options_);
        ASSERT_TRUE(result.ok()) << result.errorDescription;
        EXPECT_EQ(result.data.size(), 5000u);
    }
    EXPECT_EQ(server_->requests().size(), 10u);
    EXPECT_EQ(server_->connectionCount(), 1u);
}

// A time-out must stay with the load that set it: the next load, which may reuse the pooled
// connection, still succeeds. In the https case, a load with default options fails with
// kSecureConnectionFailed, so trust given to earlier requests does not carry over to a reused
// connection.
TEST_P(ConnectionReuseTest, TimeOutAndTrustStayPerRequest) {
    server_->route("/slow", Reply{200, "text/plain", "late", {}, Behaviour::Stall, 5});
    server_->route("/page", Reply{200, "text/plain", "ok"});
    UrlRequest slow(*Url::parse(server_->url("/slow")));
    slow.timeoutSeconds = 0.3;
    EXPECT_EQ(UrlLoader::loadSync(slow, options_).errorCode, kTimedOut);
    const auto next = UrlLoader::loadSync(UrlRequest(*Url::parse(server_->url("/page"))), options_);
    ASSERT_TRUE(next.ok()) << next.errorDescription;
    EXPECT_EQ(next.data, "ok");
    if (GetParam()) {
        // The test certificate is trusted only by requests that name it.
        EXPECT_EQ(UrlLoader::loadSync(UrlRequest(*Url::parse(server_->url("/page"))), {}).errorCode,
                  kSecureConnectionFailed);
    }
}

// The slow load holds the first connection, and the page load made while it stalls opens a second
// one. When the slow load's handle returns last with its connection closed, the final page load
// must take the handle whose connection is still open. connectionCount stays at 2 instead of
// growing to 3.
TEST_P(ConnectionReuseTest, AHandleBackFromATimedOutLoadIsNotPreferredToOneWithAnOpenConnection) {
    server_->route("/slow", Reply{200, "text/plain", "late", {}, Behaviour::Stall, 5});
    server_->route("/page", Reply{200, "text/plain", "ok"});
    const UrlRequest page(*Url::parse(server_->url("/page")));
    std::thread slowLoad([&] {
        UrlRequest slow(*Url::parse(server_->url("/slow")));
        slow.timeoutSeconds = 1.0;
        EXPECT_EQ(UrlLoader::loadSync(slow, options_).errorCode, kTimedOut);
    });
    ASSERT_TRUE(server_->waitForRequest("/slow", 5.0));
    // A second connection while the first stalls; it stays open after this load.
    ASSERT_TRUE(UrlLoader::loadSync(page, options_).ok());
    // The timed-out load's handle comes back last, with its connection closed.
    slowLoad.join();
    ASSERT_TRUE(UrlLoader::loadSync(page, options_).ok());
    EXPECT_EQ(server_->connectionCount(), 2u);
}

// Each case first loads /page, so an open connection is pooled, then sends to /drop on it. POST,
// PUT, DELETE, and a GET or HEAD marked sendAtMostOnce must each appear on the wire once and end
// in kNetworkConnectionLost. A plain GET is counted twice.
TEST_P(ConnectionReuseTest, ARequestThatMustGoOutOnceIsSentOnceWhenTheServerDropsTheConnection) {
    server_->route("/page", Reply{200, "text/plain", "ok"});
    // The server takes the request, then closes the connection without answering.
    server_->route("/drop", Reply{.behaviour = Behaviour::Close});
    struct Case {
        std::string method;
        bool sendAtMostOnce;
        long timesOnTheWire;
    };
    // A plain GET shows that the dropped connection does make libcurl send again.
    for (const auto& [method, sendAtMostOnce, timesOnTheWire] :
         {Case{"POST", false, 1}, Case{"PUT", false, 1}, Case{"DELETE", false, 1}, Case{"GET", true, 1},
          Case{"HEAD", true, 1}, Case{"GET", false, 2}}) {
        // The target names the method and flag so each case's requests can be counted apart;
        // std::to_string(true) gives "1", so GET with sendAtMostOnce becomes "/drop?GET1".
        const auto target = "/drop?" + method + std::to_string(sendAtMostOnce);
        // An open connection is waiting in the pool.
        ASSERT_TRUE(UrlLoader::loadSync(UrlRequest(*Url::parse(server_->url("/page"))), options_).ok());
        UrlRequest request(*Url::parse(server_->url(target)));
        request.method = method;
        request.sendAtMostOnce = sendAtMostOnce;
        // Only the methods other than GET and HEAD carry a body.
        if (method != "GET" && method != "HEAD") request.body = "order=1";
        EXPECT_EQ(UrlLoader::loadSync(request, options_).errorCode, kNetworkConnectionLost) << target;
        const auto requests = server_->requests();
        EXPECT_EQ(std::count_if(requests.begin(), requests.end(), [&](const auto& r) { return r.target == target; }),
                  timesOnTheWire)
            << target;
    }
}

// Twenty-four stalled loads each hold their own connection. The three page loads after them share
// one more, so connectionCount 25 shows the connection kept for the next load was not pushed out
// by the stalled ones. The stalled loads are cancelled and the run loop drained at the end.
TEST_P(ConnectionReuseTest, StalledLoadsNeverPushOutTheConnectionKeptForTheNext) {
    server_->route("/stall", Reply{.behaviour = Behaviour::Stall});
    server_->route("/page", Reply{200, "text/plain", "ok"});
    // More stalled loads, each on a connection of its own, than connections kept idle.
    std::vector<std::shared_ptr<LoadHandle>> stalled;
    for (int i = 0; i < 24; ++i) stalled.push_back(UrlLoader::loadAsync(UrlRequest(*Url::parse(server_->url("/stall"))), options_, nullptr));
    ASSERT_TRUE(server_->waitForRequests(24, 10));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(UrlLoader::loadSync(UrlRequest(*Url::parse(server_->url("/page"))), options_).ok());
    EXPECT_EQ(server_->connectionCount(), 25u);
    for (const auto& handle : stalled) handle->cancel();
    EXPECT_TRUE(platform::RunLoop::main().runUntilIdle(10));
}

// Runs every ConnectionReuseTest twice, naming the instances Http and Https after the bool
// parameter.
INSTANTIATE_TEST_SUITE_P(Schemes, ConnectionReuseTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Https" : "Http"; });

}  // namespace
}  // namespace platform::net
