/*
 * Tests the URL cache: a memory store in front of an optional SQLite file in its own folder, where
 * each answer costs its body plus its URL in bytes. The tests cover which requests may be answered
 * or stored, least-recently-used eviction in memory and on disk, and persistence and trimming
 * across reopenings. They cover the size limit for disk rows, falling back to memory with one log
 * line when the file or folder is damaged or replaced by a link, and rebuilding a file of an older
 * layout. They also cover lookups that skip the file, clearing under concurrent load, max-age
 * expiry under an injected clock, and the shared instance.
 */
#include "platform/net/UrlCache.h"

#include "platform/net/DiskCache.h"

#include "platform/core/Log.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace platform::net {
namespace {

// Dereferences the parse result; every address used here parses.
UrlRequest requestFor(const std::string& text) { return UrlRequest{*Url::parse(text)}; }

// A 200 answer with an empty MIME type; headers and body are moved in.
CachedUrlResponse answer(const std::string& text, std::string body, Headers headers = {}) {
    CachedUrlResponse cached;
    cached.response.url = *Url::parse(text);
    cached.response.statusCode = 200;
    cached.response.mimeType = "";
    cached.response.headers = std::move(headers);
    cached.data = std::move(body);
    return cached;
}

// Long enough to be written into its row in place rather than bound whole.
std::string longBody() {
    // Builds "0,1,2,..." until it has at least 300000 bytes; every call gives the same text, so a
    // read-back compares equal to a fresh call.
    std::string body;
    for (int i = 0; body.size() < 300000; ++i) body += std::to_string(i) + ',';
    return body;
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
    // Not created here; the cache makes it, and a test below checks that it ends with mode 0700.
    std::filesystem::path directory() const { return root_ / "Cache"; }

    std::filesystem::path root_;
};

TEST_F(UrlCacheTest, MemoryEvictsLeastRecentlyUsedWithinCapacity) {
    // Each entry costs 300 body bytes plus its URL (12 bytes).
    UrlCache cache(1000, 0, std::nullopt);
    // Three entries use 3 × 312 = 936 bytes; a fourth would make 1248, over 1000, so one must go.
    for (const char* url : {"http://h.t/a", "http://h.t/b", "http://h.t/c"})
        cache.storeCachedResponse(answer(url, std::string(300, 'x')), requestFor(url));
    EXPECT_TRUE(holds(cache, "http://h.t/a"));  // a becomes the most recently used
    cache.storeCachedResponse(answer("http://h.t/d", std::string(300, 'x')), requestFor("http://h.t/d"));

    // b is the one evicted, because after the lookup of a it is the least recently used.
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
    // 500 body bytes plus the 14-byte URL exceed the whole capacity of 100, so the answer is
    // refused without evicting a.
    small.storeCachedResponse(answer("http://h.t/big", std::string(500, 'x')), requestFor("http://h.t/big"));
    EXPECT_FALSE(holds(small, "http://h.t/big"));
    EXPECT_TRUE(holds(small, "http://h.t/a"));
}

TEST_F(UrlCacheTest, RequestsThatMustNotBeAnsweredOrStored) {
    UrlCache cache(10000, 0, std::nullopt);
    cache.storeCachedResponse(answer("http://h.t/a", "body"), requestFor("http://h.t/a"));

    auto reload = requestFor("http://h.t/a");
    // A reload that ignores the cache and a POST are never answered from it, even though a is
    // stored.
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
    // Refused for three reasons: a POST request, a storage policy that forbids it, and a no-store
    // header.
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
        UrlCache writer(10000, 4000000, directory());
        // The body holds a NUL byte, so the disk round trip must keep binary data at its full
        // length of 7.
        auto cached = answer("http://h.t/page?q=1", std::string("bin\0ary", 7),
                             {{"Content-Type", "text/html; charset=utf-8"}, {"X-Two", "2"}});
        cached.response.mimeType = "text/html";
        cached.response.textEncodingName = "utf-8";
        cached.response.expectedContentLength = 7;
        writer.storeCachedResponse(cached, requestFor("http://h.t/page?q=1"));
        auto memoryOnly = answer("http://h.t/mem", "m");
        // Kept in memory only, so the reader below, whose memory part starts empty, does not find
        // it.
        memoryOnly.storagePolicy = CachedUrlResponse::AllowedInMemoryOnly;
        writer.storeCachedResponse(memoryOnly, requestFor("http://h.t/mem"));
        writer.storeCachedResponse(answer("http://h.t/long", longBody()), requestFor("http://h.t/long"));
        EXPECT_GT(writer.currentDiskUsage(), 0u);
        EXPECT_TRUE(holds(writer, "http://h.t/mem"));
    }
    struct stat info{};
    ASSERT_EQ(::stat(directory().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    UrlCache reader(10000, 4000000, directory());
    const auto long_ = reader.cachedResponseForRequest(requestFor("http://h.t/long"));
    ASSERT_NE(long_, nullptr);
    EXPECT_EQ(long_->data, longBody());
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

TEST_F(UrlCacheTest, DiskEvictsLeastRecentlyUsedRowsAcrossRestarts) {
    // No memory part, so every lookup reaches the disk rows. Each answer costs 100 + 12 bytes:
    // eight fit in 1000, and 112 is within the per-answer limit of an eighth of the store.
    const auto url = [](int i) { return "http://h.t/" + std::to_string(i); };
    const auto put = [&](UrlCache& cache, int i) {
        cache.storeCachedResponse(answer(url(i), std::string(100, 'x')), requestFor(url(i)));
    };
    {
        UrlCache cache(0, 1000, directory());
        for (int i = 0; i < 8; ++i) put(cache, i);
        // 0 is now the most recently used, so storing 8 and 9 evicts 1 and 2, leaving eight
        // answers of 112 bytes each.
        EXPECT_TRUE(holds(cache, url(0)));  // 0 becomes the most recently used
        put(cache, 8);
        put(cache, 9);
        EXPECT_EQ(cache.currentDiskUsage(), 8u * 112);
    }
    // The order, last uses included, comes back from the file.
    {
        UrlCache reopened(0, 1000, directory());
        for (int i : {1, 2}) EXPECT_FALSE(holds(reopened, url(i))) << i;
        put(reopened, 10);  // evicts 3, the oldest left: 0 was used after it
        for (int i : {0, 4, 5, 6, 7, 8, 9, 10}) EXPECT_TRUE(holds(reopened, url(i))) << i;
        EXPECT_FALSE(holds(reopened, url(3)));
    }
    // A smaller capacity on reopening trims the file at once, to the last used: 8, 9 and 10.
    UrlCache trimmed(0, 400, directory());
    // The lookups above ended with 8, 9 and 10; URL 10 has one more digit, so 112 + 112 + 113 =
    // 337 fits in 400, and a fourth answer would not.
    EXPECT_EQ(trimmed.currentDiskUsage(), 112u + 112u + 113u);
    for (int i : {8, 9, 10}) EXPECT_TRUE(holds(trimmed, url(i))) << i;
}

TEST_F(UrlCacheTest, LargeAnswersStayOutOfTheDiskStore) {
    {
        // An eighth of 8000 is 1000, the per-answer disk limit.
        UrlCache cache(100000, 8000, directory());
        // 1001 + 14 = 1015 bytes is over that limit, so memory keeps this answer but the disk does
        // not; the small one costs 900 + 16 = 916, the disk usage expected.
        cache.storeCachedResponse(answer("http://h.t/big", std::string(1001, 'x')), requestFor("http://h.t/big"));
        cache.storeCachedResponse(answer("http://h.t/small", std::string(900, 'x')), requestFor("http://h.t/small"));
        EXPECT_TRUE(holds(cache, "http://h.t/big"));
        EXPECT_EQ(cache.currentDiskUsage(), 916u);
        // The boundary lies at 100000, which is the memory capacity here.
        EXPECT_TRUE(cache.keepsAnswersOf(100000));
        EXPECT_FALSE(cache.keepsAnswersOf(100001));
    }
    // With no memory part only disk rows can answer: the small answer survived, and the big one
    // was never written.
    UrlCache reopened(0, 8000, directory());
    EXPECT_FALSE(holds(reopened, "http://h.t/big"));
    EXPECT_TRUE(holds(reopened, "http://h.t/small"));
}

// How a disk store becomes unusable; each must leave a working memory cache and one log line.
// A link in the place of the file or of its folder is never followed: the database it
// leads to stays as it was.
enum class Damage { Corrupt, ReadOnly, RemovedWhileRunning, LinkedFile, LinkedFolder, Fifo };

// Reads the file as raw bytes, so any change to a linked-to database shows up.
std::string contentsOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class UrlCacheDamageTest : public UrlCacheTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(UrlCacheDamageTest, FallsBackToMemoryWithOneLogLine) {
    const auto file = directory() / "url-cache.sqlite3";
    {
        UrlCache first(10000, 10000, directory());
        first.storeCachedResponse(answer("http://h.t/old", "old"), requestFor("http://h.t/old"));
    }
    if (GetParam() == Damage::Corrupt) {
        // The write-ahead file goes first, so none of its rows are left beside the overwritten
        // database.
        std::filesystem::remove(directory() / "url-cache.sqlite3-wal");
        // Replaces the database's contents with 8192 filler bytes.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << std::string(8192, '\x5a');
    }
    const auto theirs = root_ / "Theirs";
    if (GetParam() == Damage::LinkedFile) {
        std::filesystem::create_directory(theirs);
        // Moves the real database into another folder and leaves a link in its place.
        std::filesystem::rename(file, theirs / "other.sqlite3");
        std::filesystem::create_symlink(theirs / "other.sqlite3", file);
    }
    if (GetParam() == Damage::LinkedFolder) {
        std::filesystem::rename(directory(), theirs);
        std::filesystem::create_directory_symlink(theirs, directory());
    }
    const auto theirFiles = [&] {
        std::vector<std::string> files;
        if (std::filesystem::exists(theirs))
            for (const auto& entry : std::filesystem::directory_iterator(theirs))
                files.push_back(entry.path().filename().string() + ":" + contentsOf(entry.path()));
        std::sort(files.begin(), files.end());
        return files;
    };
    // A snapshot of the linked-to folder, compared again after the cache has run.
    const auto theirsBefore = theirFiles();
    if (GetParam() == Damage::Fifo) {
        std::filesystem::remove(file);
        ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    }
    if (GetParam() == Damage::ReadOnly) {
        // Root can write to read-only files, so this case could not fail as intended.
        if (::geteuid() == 0) GTEST_SKIP() << "root writes read-only files";
        std::filesystem::permissions(file, std::filesystem::perms::owner_read);
        std::filesystem::permissions(directory(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    }
    platform::Log::reset();
    {
        UrlCache cache(10000, 10000, directory());
        if (GetParam() == Damage::RemovedWhileRunning) {
            EXPECT_TRUE(holds(cache, "http://h.t/old"));
            // Removes the folder under an open cache, after showing that the old answer was read
            // from it.
            std::filesystem::remove_all(directory());
        }
        for (int i = 0; i < 3; ++i) {
            const auto url = "http://h.t/new" + std::to_string(i);
            cache.storeCachedResponse(answer(url, "new"), requestFor(url));
            // Flushes after each store, so any write to the damaged store is attempted before the
            // checks; the memory part must still answer.
            cache.flush();
            EXPECT_TRUE(holds(cache, url));
        }
        EXPECT_EQ(cache.currentDiskUsage(), 0u);
        EXPECT_FALSE(holds(cache, "http://h.t/never"));
    }
    // Restores the owner's rights so the snapshot can be read and TearDown can remove the folders;
    // the error is ignored because the folder may be gone.
    std::filesystem::permissions(root_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
    std::error_code ignored;
    std::filesystem::permissions(directory(), std::filesystem::perms::owner_all, ignored);
    EXPECT_EQ(theirFiles(), theirsBefore);
    const auto lines = platform::Log::shared().lines();
    // Each kind of damage gives exactly one log line, however many stores and flushes follow.
    ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
    EXPECT_NE(lines[0].find("answers are kept in memory only"), std::string::npos) << lines[0];
}

INSTANTIATE_TEST_SUITE_P(Stores, UrlCacheDamageTest,
                         ::testing::Values(Damage::Corrupt, Damage::ReadOnly, Damage::RemovedWhileRunning,
                                           Damage::LinkedFile, Damage::LinkedFolder, Damage::Fifo),
                         [](const auto& info) {
                             switch (info.param) {
                                 case Damage::Corrupt: return "Corrupt";
                                 case Damage::ReadOnly: return "ReadOnly";
                                 case Damage::RemovedWhileRunning: return "RemovedWhileRunning";
                                 case Damage::LinkedFile: return "LinkedFile";
                                 case Damage::LinkedFolder: return "LinkedFolder";
                                 case Damage::Fifo: return "Fifo";
                             }
                             return "Unknown";
                         });

TEST_F(UrlCacheTest, AFileOfAnOlderLayoutIsRebuiltAndKeepsAnswersAgain) {
    std::filesystem::create_directories(directory());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((directory() / "url-cache.sqlite3").c_str(), &db), SQLITE_OK);
    // Builds a file of an older layout: a different table, user_version 1, and one row.
    ASSERT_EQ(sqlite3_exec(db,
                           "PRAGMA journal_mode=WAL; CREATE TABLE responses (key TEXT PRIMARY KEY, data BLOB);"
                           "INSERT INTO responses VALUES ('http://h.t/old', 'old'); PRAGMA user_version=1",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    platform::Log::reset();
    {
        UrlCache cache(0, 10000, directory());
        // The old row is not offered, and the check below shows the rebuild logs nothing.
        EXPECT_FALSE(holds(cache, "http://h.t/old"));
        cache.storeCachedResponse(answer("http://h.t/new", "new"), requestFor("http://h.t/new"));
        cache.flush();
        EXPECT_GT(cache.currentDiskUsage(), 0u);
    }
    UrlCache reopened(0, 10000, directory());
    EXPECT_TRUE(holds(reopened, "http://h.t/new"));
    EXPECT_TRUE(platform::Log::shared().lines().empty()) << ::testing::PrintToString(platform::Log::shared().lines());
}

TEST_F(UrlCacheTest, AddressesTheStoreDoesNotHoldNeverReachTheFile) {
    {
        UrlCache first(0, 10000, directory());
        first.storeCachedResponse(answer("http://h.t/held", "held"), requestFor("http://h.t/held"));
    }
    UrlCache cache(0, 10000, directory());
    EXPECT_GT(cache.currentDiskUsage(), 0u);  // the rows are known
    // Spoil the file in place: only a lookup that reads it can notice.
    std::filesystem::remove(directory() / "url-cache.sqlite3-wal");
    // Opened for reading and writing without truncation, so the first 4096 bytes are overwritten
    // in place.
    std::fstream(directory() / "url-cache.sqlite3", std::ios::in | std::ios::out | std::ios::binary) << std::string(4096, '\x5a');
    platform::Log::reset();
    // A hundred lookups for addresses never stored log nothing, so none of them read the spoiled
    // file.
    for (int i = 0; i < 100; ++i) EXPECT_FALSE(holds(cache, "http://h.t/other" + std::to_string(i)));
    EXPECT_TRUE(platform::Log::shared().lines().empty());
    // Only a lookup for a held address reads the file; it fails and logs one line.
    EXPECT_FALSE(holds(cache, "http://h.t/held"));
    EXPECT_EQ(platform::Log::shared().lines().size(), 1u);
}

TEST_F(UrlCacheTest, WithNoFileYetNoLookupWaitsForTheStoreToBeCreated) {
    const auto held = KeyFilter::hash("http://h.t/held");
    {
        DiskCache fresh(directory(), 10000);
        // With no file yet, the filter answers at once that the key is absent.
        EXPECT_FALSE(fresh.mayContain(held));
        fresh.put("http://h.t/held", CacheEntry{std::make_shared<const CachedUrlResponse>(answer("http://h.t/held", "held")), std::nullopt, 100}, 0);
        EXPECT_TRUE(fresh.mayContain(held));
    }
    // A file to read: every key may be held until its rows are known.
    DiskCache returning(directory(), 10000);
    // Reopened over an existing file, every key counts as possibly held until the rows are read,
    // so the lookup still finds the answer.
    EXPECT_TRUE(returning.mayContain(held));
    EXPECT_TRUE(returning.find("http://h.t/held"));
}

TEST_F(UrlCacheTest, ClearingWhileEveryThreadLoadsLosesNoAnswerGiven) {
    UrlCache cache(20000, 20000, directory());
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::atomic<int> given{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // The threads share 40 addresses, and each one stores on every third step. The body starts
        // with its own URL, so any answer can be matched against the address asked for.
        threads.emplace_back([&, t] {
            for (int i = 0; !stop; ++i) {
                const auto url = "http://h.t/" + std::to_string((t * 7 + i) % 40);
                if (i % 3 == 0) cache.storeCachedResponse(answer(url, url + std::string(200, '.')), requestFor(url));
                if (const auto found = cache.cachedResponseForRequest(requestFor(url))) {
                    ++given;
                    // An answer for another address, or with another address's body, counts as
                    // wrong.
                    if (found->data != url + std::string(200, '.') || found->response.url.absoluteString() != url) ++wrong;
                }
            }
        });
    }
    for (int i = 0; i < 200; ++i) {
        cache.removeAll();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    stop = true;
    for (auto& thread : threads) thread.join();
    EXPECT_GT(given.load(), 0);
    EXPECT_EQ(wrong.load(), 0);
    cache.removeAll();
    // After the threads stop, one more clear and a flush must leave both stores empty.
    cache.flush();
    EXPECT_EQ(cache.currentDiskUsage(), 0u);
    EXPECT_EQ(cache.currentMemoryUsage(), 0u);
}

TEST_F(UrlCacheTest, MaxAgeEntriesGoStaleOthersStayFresh) {
    // Shared with the clock lambda, so storing into it moves the cache's time.
    auto now = std::make_shared<std::atomic<double>>(1000.0);
    const auto clock = [now] { return now->load(); };
    {
        UrlCache cache(10000, 10000, directory());
        cache.setClock(clock);
        cache.storeCachedResponse(answer("http://h.t/aged", "a", {{"Cache-Control", "public, max-age=10"}}),
                                  requestFor("http://h.t/aged"));
        cache.storeCachedResponse(answer("http://h.t/forever", "f"), requestFor("http://h.t/forever"));
        // 9.5 seconds after storing, within max-age=10, so the answer is still fresh.
        now->store(1009.5);
        EXPECT_TRUE(holds(cache, "http://h.t/aged"));
    }
    // The expiry survives on disk; once past it the entry is gone from both stores.
    UrlCache cache(10000, 10000, directory());
    cache.setClock(clock);
    // The expiry came back from the disk row, so the reopened cache still treats the answer as
    // fresh.
    EXPECT_TRUE(holds(cache, "http://h.t/aged"));
    now->store(1010.0);
    auto anyAge = requestFor("http://h.t/aged");
    anyAge.cachePolicy = CachePolicy::ReturnCacheElseLoad;
    // ReturnCacheElseLoad accepts the stale answer; the default policy in the next line does not.
    EXPECT_NE(cache.cachedResponseForRequest(anyAge), nullptr);
    EXPECT_FALSE(holds(cache, "http://h.t/aged"));
    // After those lookups, not even ReturnCacheElseLoad finds the stale entry.
    EXPECT_EQ(cache.cachedResponseForRequest(anyAge), nullptr);
    now->store(1e9);
    // Without max-age, the answer stays fresh however far the clock moves.
    EXPECT_TRUE(holds(cache, "http://h.t/forever"));
    // Both stores count the same bytes once the stale entry has gone from each.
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
    // Neither store may exceed its capacity of 4000 under concurrent stores and lookups.
    EXPECT_LE(cache.currentMemoryUsage(), 4000u);
    EXPECT_LE(cache.currentDiskUsage(), 4000u);
}

TEST(UrlCacheShared, DefaultAndReplacement) {
    // With no shared cache set, shared() makes a default one: 4 MiB of memory and no disk.
    UrlCache::setShared(nullptr);
    const auto fallback = UrlCache::shared();
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->memoryCapacity(), 4u * 1024 * 1024);
    EXPECT_EQ(fallback->diskCapacity(), 0u);
    EXPECT_EQ(UrlCache::shared(), fallback);

    const auto replacement = std::make_shared<UrlCache>(10, 0, std::nullopt);
    UrlCache::setShared(replacement);
    EXPECT_EQ(UrlCache::shared(), replacement);
    // Clears the replacement so later tests get the default again.
    UrlCache::setShared(nullptr);
}

}  // namespace
}  // namespace platform::net
