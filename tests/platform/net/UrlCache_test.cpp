#include "platform/net/UrlCache.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <thread>

namespace platform::net {
namespace {

UrlRequest requestFor(const std::string& text) { return UrlRequest{*Url::parse(text)}; }

CachedUrlResponse answer(const std::string& text, std::string body, Headers headers = {}) {
    CachedUrlResponse cached;
    cached.response.url = *Url::parse(text);
    cached.response.statusCode = 200;
    cached.response.mimeType = "";
    cached.response.headers = std::move(headers);
    cached.data = std::move(body);
    return cached;
}

bool holds(UrlCache& cache, const std::string& text) { return cache.cachedResponseForRequest(requestFor(text)) != nullptr; }

class UrlCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/urlcache-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(root_); }
    std::filesystem::path directory() const { return root_ / "Cache"; }

    std::filesystem::path root_;
};

TEST_F(UrlCacheTest, MemoryEvictsLeastRecentlyUsedWithinCapacity) {
    // Each entry costs 300 body bytes plus its URL (12 bytes).
    UrlCache cache(1000, 0, std::nullopt);
    for (const char* url : {"http://h.t/a", "http://h.t/b", "http://h.t/c"})
        cache.storeCachedResponse(answer(url, std::string(300, 'x')), requestFor(url));
    EXPECT_TRUE(holds(cache, "http://h.t/a"));  // a becomes the most recently used
    cache.storeCachedResponse(answer("http://h.t/d", std::string(300, 'x')), requestFor("http://h.t/d"));

    EXPECT_FALSE(holds(cache, "http://h.t/b"));
    EXPECT_TRUE(holds(cache, "http://h.t/a"));
    EXPECT_TRUE(holds(cache, "http://h.t/c"));
    EXPECT_TRUE(holds(cache, "http://h.t/d"));
    EXPECT_LE(cache.currentMemoryUsage(), cache.memoryCapacity());
    EXPECT_EQ(cache.currentMemoryUsage(), 3u * (300 + 12));
    EXPECT_EQ(cache.currentDiskUsage(), 0u);
}

TEST_F(UrlCacheTest, ZeroCapacityOrOversizedEntryKeepsNothing) {
    UrlCache none(0, 0, std::nullopt);
    none.storeCachedResponse(answer("http://h.t/a", "x"), requestFor("http://h.t/a"));
    EXPECT_FALSE(holds(none, "http://h.t/a"));
    EXPECT_EQ(none.currentMemoryUsage(), 0u);

    UrlCache small(100, 0, std::nullopt);
    small.storeCachedResponse(answer("http://h.t/a", "x"), requestFor("http://h.t/a"));
    small.storeCachedResponse(answer("http://h.t/big", std::string(500, 'x')), requestFor("http://h.t/big"));
    EXPECT_FALSE(holds(small, "http://h.t/big"));
    EXPECT_TRUE(holds(small, "http://h.t/a"));
}

TEST_F(UrlCacheTest, RequestsThatMustNotBeAnsweredOrStored) {
    UrlCache cache(10000, 0, std::nullopt);
    cache.storeCachedResponse(answer("http://h.t/a", "body"), requestFor("http://h.t/a"));

    auto reload = requestFor("http://h.t/a");
    reload.cachePolicy = CachePolicy::ReloadIgnoringCache;
    EXPECT_EQ(cache.cachedResponseForRequest(reload), nullptr);
    auto post = requestFor("http://h.t/a");
    post.method = "POST";
    EXPECT_EQ(cache.cachedResponseForRequest(post), nullptr);

    cache.storeCachedResponse(answer("http://h.t/p", "body"), [] {
        auto request = requestFor("http://h.t/p");
        request.method = "POST";
        return request;
    }());
    auto refused = answer("http://h.t/n", "body");
    refused.storagePolicy = CachedUrlResponse::NotAllowed;
    cache.storeCachedResponse(refused, requestFor("http://h.t/n"));
    cache.storeCachedResponse(answer("http://h.t/s", "body", {{"cache-control", "no-store"}}), requestFor("http://h.t/s"));
    EXPECT_FALSE(holds(cache, "http://h.t/p"));
    EXPECT_FALSE(holds(cache, "http://h.t/n"));
    EXPECT_FALSE(holds(cache, "http://h.t/s"));

    cache.removeAll();
    EXPECT_FALSE(holds(cache, "http://h.t/a"));
    EXPECT_EQ(cache.currentMemoryUsage(), 0u);
}

TEST_F(UrlCacheTest, DiskStorePersistsAcrossInstances) {
    {
        UrlCache writer(10000, 10000, directory());
        auto cached = answer("http://h.t/page?q=1", std::string("bin\0ary", 7),
                             {{"Content-Type", "text/html; charset=utf-8"}, {"X-Two", "2"}});
        cached.response.mimeType = "text/html";
        cached.response.textEncodingName = "utf-8";
        cached.response.expectedContentLength = 7;
        writer.storeCachedResponse(cached, requestFor("http://h.t/page?q=1"));
        auto memoryOnly = answer("http://h.t/mem", "m");
        memoryOnly.storagePolicy = CachedUrlResponse::AllowedInMemoryOnly;
        writer.storeCachedResponse(memoryOnly, requestFor("http://h.t/mem"));
        EXPECT_GT(writer.currentDiskUsage(), 0u);
        EXPECT_TRUE(holds(writer, "http://h.t/mem"));
    }
    struct stat info{};
    ASSERT_EQ(::stat(directory().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    UrlCache reader(10000, 10000, directory());
    const auto found = reader.cachedResponseForRequest(requestFor("http://h.t/page?q=1"));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->data, std::string("bin\0ary", 7));
    EXPECT_EQ(found->response.url.absoluteString(), "http://h.t/page?q=1");
    EXPECT_EQ(found->response.statusCode, 200);
    EXPECT_EQ(found->response.mimeType, "text/html");
    EXPECT_EQ(found->response.textEncodingName, "utf-8");
    EXPECT_EQ(found->response.expectedContentLength, 7);
    EXPECT_EQ(found->response.headers, (Headers{{"Content-Type", "text/html; charset=utf-8"}, {"X-Two", "2"}}));
    EXPECT_FALSE(holds(reader, "http://h.t/mem"));
}

TEST_F(UrlCacheTest, DiskEvictsLeastRecentlyUsedRows) {
    // No memory part, so every lookup reaches the disk rows.
    {
        UrlCache cache(0, 1000, directory());
        for (const char* url : {"http://h.t/a", "http://h.t/b", "http://h.t/c"})
            cache.storeCachedResponse(answer(url, std::string(300, 'x')), requestFor(url));
        EXPECT_TRUE(holds(cache, "http://h.t/a"));
        cache.storeCachedResponse(answer("http://h.t/d", std::string(300, 'x')), requestFor("http://h.t/d"));
        EXPECT_LE(cache.currentDiskUsage(), 1000u);
    }
    UrlCache reopened(0, 1000, directory());
    EXPECT_FALSE(holds(reopened, "http://h.t/b"));
    EXPECT_TRUE(holds(reopened, "http://h.t/a"));
    EXPECT_TRUE(holds(reopened, "http://h.t/c"));
    EXPECT_TRUE(holds(reopened, "http://h.t/d"));

    // A smaller capacity on reopening trims the file at once.
    UrlCache trimmed(0, 400, directory());
    EXPECT_LE(trimmed.currentDiskUsage(), 400u);
}

TEST_F(UrlCacheTest, MaxAgeEntriesGoStaleOthersStayFresh) {
    auto now = std::make_shared<std::atomic<double>>(1000.0);
    const auto clock = [now] { return now->load(); };
    {
        UrlCache cache(10000, 10000, directory());
        cache.setClock(clock);
        cache.storeCachedResponse(answer("http://h.t/aged", "a", {{"Cache-Control", "public, max-age=10"}}),
                                  requestFor("http://h.t/aged"));
        cache.storeCachedResponse(answer("http://h.t/forever", "f"), requestFor("http://h.t/forever"));
        now->store(1009.5);
        EXPECT_TRUE(holds(cache, "http://h.t/aged"));
    }
    // The expiry survives on disk; once past it the entry is gone from both stores.
    UrlCache cache(10000, 10000, directory());
    cache.setClock(clock);
    EXPECT_TRUE(holds(cache, "http://h.t/aged"));
    now->store(1010.0);
    auto anyAge = requestFor("http://h.t/aged");
    anyAge.cachePolicy = CachePolicy::ReturnCacheElseLoad;
    EXPECT_NE(cache.cachedResponseForRequest(anyAge), nullptr);
    EXPECT_FALSE(holds(cache, "http://h.t/aged"));
    EXPECT_EQ(cache.cachedResponseForRequest(anyAge), nullptr);
    now->store(1e9);
    EXPECT_TRUE(holds(cache, "http://h.t/forever"));
    EXPECT_EQ(cache.currentMemoryUsage(), cache.currentDiskUsage());
}

TEST_F(UrlCacheTest, ConcurrentStoresAndLookups) {
    UrlCache cache(4000, 4000, directory());
    std::vector<std::thread> threads;
    std::atomic<int> hits{0};
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                const auto url = "http://h.t/" + std::to_string((t * 50 + i) % 20);
                cache.storeCachedResponse(answer(url, std::string(100, 'x')), requestFor(url));
                if (holds(cache, url)) ++hits;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_GT(hits.load(), 0);
    EXPECT_LE(cache.currentMemoryUsage(), 4000u);
    EXPECT_LE(cache.currentDiskUsage(), 4000u);
}

TEST(UrlCacheShared, DefaultAndReplacement) {
    UrlCache::setShared(nullptr);
    const auto fallback = UrlCache::shared();
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->memoryCapacity(), 4u * 1024 * 1024);
    EXPECT_EQ(fallback->diskCapacity(), 0u);
    EXPECT_EQ(UrlCache::shared(), fallback);

    const auto replacement = std::make_shared<UrlCache>(10, 0, std::nullopt);
    UrlCache::setShared(replacement);
    EXPECT_EQ(UrlCache::shared(), replacement);
    UrlCache::setShared(nullptr);
}

}  // namespace
}  // namespace platform::net
