// The URL cache with its disk store, in the app's own set-up (4 MiB in memory, 20 MiB
// on disk): storing answers against plain SQLite writing the same rows; the filtering
// lookup of an allowed host that the cache does not hold, on 1 and 8 threads, against
// a cache without a disk store; memory hits and lookups of many missing addresses with
// 10,000 answers stored, each on 8 threads against one.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/net/UrlCache.h"
#include "web/DomainList.h"
#include "web/FilteredWebCache.h"

namespace {

using platform::net::CachedUrlResponse;
using platform::net::UrlCache;
using platform::net::UrlRequest;

constexpr std::size_t kMemory = 4 * 1024 * 1024;
constexpr std::size_t kDisk = 20 * 1024 * 1024;
constexpr std::size_t kBodyBytes = 1000;

std::filesystem::path freshDirectory() {
    char pattern[] = "/tmp/url-cache-bench-XXXXXX";
    if (!::mkdtemp(pattern)) std::abort();
    return std::filesystem::path(pattern) / "url.cache";
}

std::string address(std::size_t i) { return "http://m.pandori.example/news/item" + std::to_string(i) + ".html"; }

std::shared_ptr<const CachedUrlResponse> answerFor(const std::string& url) {
    auto cached = std::make_shared<CachedUrlResponse>();
    cached->response.url = *platform::net::Url::parse(url);
    cached->response.statusCode = 200;
    cached->response.mimeType = "text/html";
    cached->response.textEncodingName = "utf-8";
    cached->response.headers = {{"Content-Type", "text/html; charset=utf-8"}, {"Cache-Control", "max-age=600"}};
    cached->data = std::string(kBodyBytes, 'x');
    return cached;
}

// Stores N answers through an open cache and waits until they are in the file; the
// store is emptied between rounds, outside the timing.
void BM_CacheStore(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    std::vector<std::pair<UrlRequest, std::shared_ptr<const CachedUrlResponse>>> answers;
    for (std::size_t i = 0; i < count; ++i)
        answers.emplace_back(UrlRequest(*platform::net::Url::parse(address(i))), answerFor(address(i)));
    const auto directory = freshDirectory();
    auto cache = std::make_unique<UrlCache>(kMemory, kDisk, directory);
    for (auto _ : state) {
        state.PauseTiming();
        cache->removeAll();
        cache->flush();
        state.ResumeTiming();
        for (const auto& [request, answer] : answers) cache->store(answer, request);
        cache->flush();
    }
    cache.reset();
    std::filesystem::remove_all(directory.parent_path());
    state.SetItemsProcessed(state.iterations() * static_cast<long>(count));
}

// The peer: the same rows written by plain SQLite through one open connection, one
// prepared insert, one transaction; the table is emptied between rounds.
void BM_PlainSqliteStore(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    const std::string body(kBodyBytes, 'x');
    const std::string headers = std::string("Content-Type\0text/html; charset=utf-8\0Cache-Control\0max-age=600\0", 62);
    const auto directory = freshDirectory();
    std::filesystem::create_directories(directory);
    sqlite3* db = nullptr;
    sqlite3_open((directory / "plain.sqlite3").c_str(), &db);
    sqlite3_exec(db,
                 "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                 "CREATE TABLE responses (key TEXT PRIMARY KEY, status INTEGER NOT NULL, mime TEXT NOT NULL,"
                 " encoding TEXT, length INTEGER NOT NULL, headers BLOB NOT NULL, cost INTEGER NOT NULL,"
                 " expires REAL, used INTEGER NOT NULL, data BLOB NOT NULL);"
                 "CREATE INDEX responses_by_use ON responses(used);",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO responses VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)", -1, &insert, nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        sqlite3_exec(db, "DELETE FROM responses", nullptr, nullptr, nullptr);
        state.ResumeTiming();
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (std::size_t i = 0; i < count; ++i) {
            const auto key = address(i);
            sqlite3_bind_text(insert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
            sqlite3_bind_int(insert, 2, 200);
            sqlite3_bind_text(insert, 3, "text/html", -1, SQLITE_STATIC);
            sqlite3_bind_text(insert, 4, "utf-8", -1, SQLITE_STATIC);
            sqlite3_bind_int64(insert, 5, static_cast<sqlite3_int64>(body.size()));
            sqlite3_bind_blob(insert, 6, headers.data(), static_cast<int>(headers.size()), SQLITE_STATIC);
            sqlite3_bind_int64(insert, 7, static_cast<sqlite3_int64>(body.size() + key.size()));
            sqlite3_bind_double(insert, 8, 1e9);
            sqlite3_bind_int64(insert, 9, static_cast<sqlite3_int64>(i + 1));
            sqlite3_bind_blob(insert, 10, body.data(), static_cast<int>(body.size()), SQLITE_STATIC);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_finalize(insert);
    sqlite3_close(db);
    std::filesystem::remove_all(directory.parent_path());
    state.SetItemsProcessed(state.iterations() * static_cast<long>(count));
}

// The app's filtering cache with 1,000 answers on disk, and an allowed address it does not hold.
struct AppCache {
    AppCache() : directory(freshDirectory()), cache(kMemory, kDisk, directory) {
        web::replaceDomainList("pandori.example&maps.example&qq.example&qlogo.example&pay.example");
        for (std::size_t i = 0; i < 1000; ++i)
            cache.store(answerFor(address(i)), UrlRequest(*platform::net::Url::parse(address(i))));
        cache.flush();
    }
    ~AppCache() { std::filesystem::remove_all(directory.parent_path()); }
    std::filesystem::path directory;
    FilteredWebCache cache;
};

FilteredWebCache& appCache() {
    static AppCache instance;
    return instance.cache;
}

FilteredWebCache& memoryOnlyCache() {
    static FilteredWebCache instance(kMemory, 0, std::nullopt);
    return instance;
}

void lookup(benchmark::State& state, FilteredWebCache& cache) {
    const UrlRequest request(*platform::net::Url::parse("http://m.pandori.example/home/index.html?tab=2"));
    for (auto _ : state) benchmark::DoNotOptimize(cache.cachedResponseForRequest(request));
    state.SetItemsProcessed(state.iterations());
}

void BM_AllowedMissAppCache(benchmark::State& state) { lookup(state, appCache()); }
void BM_AllowedMissMemoryOnly(benchmark::State& state) { lookup(state, memoryOnlyCache()); }

// A held answer: the memory part's hit, the same address on every thread.
void BM_AllowedHitAppCache(benchmark::State& state) {
    auto& cache = appCache();
    const UrlRequest request(*platform::net::Url::parse(address(7)));
    for (auto _ : state) benchmark::DoNotOptimize(cache.cachedResponseForRequest(request));
    state.SetItemsProcessed(state.iterations());
}

// The app's cache holding 10,000 answers (all on disk, the last used in memory), and
// 1,024 different allowed addresses it does not hold, each thread going through them
// from its own starting point.
struct FullCache {
    FullCache() : directory(freshDirectory()), cache(kMemory, kDisk, directory) {
        for (std::size_t i = 0; i < 10000; ++i)
            cache.store(answerFor(address(i)), UrlRequest(*platform::net::Url::parse(address(i))));
        cache.flush();
        for (std::size_t i = 0; i < 1024; ++i)
            missing.emplace_back(*platform::net::Url::parse("http://m.pandori.example/news/other" + std::to_string(i) + ".html"));
    }
    ~FullCache() { std::filesystem::remove_all(directory.parent_path()); }
    std::filesystem::path directory;
    FilteredWebCache cache;
    std::vector<UrlRequest> missing;
};

void BM_MissingLookups10000Stored(benchmark::State& state) {
    static FullCache full;
    auto i = static_cast<std::size_t>(state.thread_index()) * 128;
    for (auto _ : state) benchmark::DoNotOptimize(full.cache.cachedResponseForRequest(full.missing[i++ % 1024]));
    state.SetItemsProcessed(state.iterations());
}

// Process CPU time: the writes happen on the store's own thread.
BENCHMARK(BM_CacheStore)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_PlainSqliteStore)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_AllowedMissAppCache)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_AllowedMissMemoryOnly)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_AllowedHitAppCache)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_MissingLookups10000Stored)->Threads(1)->Threads(8)->UseRealTime();

}  // namespace
