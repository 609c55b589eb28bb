#include "platform/net/DiskCache.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <system_error>

#include "platform/core/Log.h"

namespace platform::net {

namespace {

constexpr const char* kFileName = "url-cache.sqlite3";

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS responses ("
    " key TEXT PRIMARY KEY, url TEXT NOT NULL, status INTEGER NOT NULL, mime TEXT NOT NULL,"
    " encoding TEXT, length INTEGER NOT NULL, headers BLOB NOT NULL, data BLOB NOT NULL,"
    " cost INTEGER NOT NULL, expires REAL, used INTEGER NOT NULL)";

// A prepared statement that finalises itself.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
            platform::log(std::string("url cache: ") + sqlite3_errmsg(db));
            stmt_ = nullptr;
        }
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool valid() const { return stmt_ != nullptr; }
    void bind(int index, const std::string& text) {
        sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    void bindBlob(int index, const std::string& bytes) {
        sqlite3_bind_blob(stmt_, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    }
    void bind(int index, std::int64_t value) { sqlite3_bind_int64(stmt_, index, value); }
    void bind(int index, std::optional<double> value) {
        if (value) sqlite3_bind_double(stmt_, index, *value);
        else sqlite3_bind_null(stmt_, index);
    }
    void bind(int index, const std::optional<std::string>& text) {
        if (text) bind(index, *text);
        else sqlite3_bind_null(stmt_, index);
    }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step() { return valid() ? sqlite3_step(stmt_) : SQLITE_ERROR; }

    std::int64_t integer(int column) const { return sqlite3_column_int64(stmt_, column); }
    bool isNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
    double real(int column) const { return sqlite3_column_double(stmt_, column); }
    std::string bytes(int column) const {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
        return data ? std::string(data, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))) : std::string();
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

// Header names and values never hold NUL, so it separates them.
std::string packHeaders(const Headers& headers) {
    std::string packed;
    for (const auto& [name, value] : headers) {
        packed += name;
        packed += '\0';
        packed += value;
        packed += '\0';
    }
    return packed;
}

Headers unpackHeaders(const std::string& packed) {
    Headers headers;
    std::size_t start = 0;
    while (start < packed.size()) {
        const auto nameEnd = packed.find('\0', start);
        if (nameEnd == std::string::npos) break;
        const auto valueEnd = packed.find('\0', nameEnd + 1);
        if (valueEnd == std::string::npos) break;
        headers.emplace_back(packed.substr(start, nameEnd - start), packed.substr(nameEnd + 1, valueEnd - nameEnd - 1));
        start = valueEnd + 1;
    }
    return headers;
}

bool makePrivateDirectory(const std::filesystem::path& directory) {
    std::error_code error;
    if (std::filesystem::is_directory(directory, error)) return true;
    std::filesystem::create_directories(directory.parent_path().empty() ? "." : directory.parent_path(), error);
    return ::mkdir(directory.c_str(), 0700) == 0 || std::filesystem::is_directory(directory, error);
}

}  // namespace

std::unique_ptr<DiskCache> DiskCache::open(const std::filesystem::path& directory, std::size_t capacity) {
    if (!makePrivateDirectory(directory)) {
        platform::log("url cache: cannot create " + directory.string());
        return nullptr;
    }
    sqlite3* db = nullptr;
    const auto file = (directory / kFileName).string();
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        platform::log("url cache: cannot open " + file);
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, 2000);
    auto cache = std::make_unique<DiskCache>(Token{}, db, capacity);
    // WAL with normal syncing: a cache may lose its last writes on power loss, never its consistency.
    if (!cache->execute("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL") || !cache->execute(kSchema)) return nullptr;
    Statement last(db, "SELECT COALESCE(MAX(used), 0) FROM responses");
    if (last.step() == SQLITE_ROW) cache->nextUse_ = last.integer(0) + 1;
    cache->evictToCapacity();
    return cache;
}

DiskCache::~DiskCache() { sqlite3_close(db_); }

bool DiskCache::execute(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    platform::log(std::string("url cache: ") + (message ? message : "error"));
    sqlite3_free(message);
    return false;
}

std::optional<CacheEntry> DiskCache::find(const std::string& key) {
    Statement select(db_,
                     "SELECT url, status, mime, encoding, length, headers, data, cost, expires"
                     " FROM responses WHERE key = ?");
    select.bind(1, key);
    if (select.step() != SQLITE_ROW) return std::nullopt;
    auto url = Url::parse(select.bytes(0));
    if (!url) return std::nullopt;

    auto cached = std::make_shared<CachedUrlResponse>();
    cached->response.url = std::move(*url);
    cached->response.statusCode = static_cast<int>(select.integer(1));
    cached->response.mimeType = select.bytes(2);
    if (!select.isNull(3)) cached->response.textEncodingName = select.bytes(3);
    cached->response.expectedContentLength = select.integer(4);
    cached->response.headers = unpackHeaders(select.bytes(5));
    cached->data = select.bytes(6);

    CacheEntry entry{cached, std::nullopt, static_cast<std::size_t>(select.integer(7))};
    if (!select.isNull(8)) entry.expiresAt = select.real(8);

    Statement touch(db_, "UPDATE responses SET used = ? WHERE key = ?");
    touch.bind(1, nextUse_++);
    touch.bind(2, key);
    touch.step();
    return entry;
}

void DiskCache::put(const std::string& key, const CacheEntry& entry) {
    if (entry.cost > capacity_) {
        erase(key);
        return;
    }
    const auto& response = entry.value->response;
    Statement insert(db_,
                     "INSERT OR REPLACE INTO responses"
                     " (key, url, status, mime, encoding, length, headers, data, cost, expires, used)"
                     " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    insert.bind(1, key);
    insert.bind(2, response.url.absoluteString());
    insert.bind(3, std::int64_t{response.statusCode});
    insert.bind(4, response.mimeType);
    insert.bind(5, response.textEncodingName);
    insert.bind(6, std::int64_t{response.expectedContentLength});
    insert.bindBlob(7, packHeaders(response.headers));
    insert.bindBlob(8, entry.value->data);
    insert.bind(9, static_cast<std::int64_t>(entry.cost));
    insert.bind(10, entry.expiresAt);
    insert.bind(11, nextUse_++);
    if (insert.step() != SQLITE_DONE) platform::log(std::string("url cache: store failed: ") + sqlite3_errmsg(db_));
    evictToCapacity();
}

void DiskCache::erase(const std::string& key) {
    Statement remove(db_, "DELETE FROM responses WHERE key = ?");
    remove.bind(1, key);
    remove.step();
    refreshUsage();
}

void DiskCache::clear() {
    execute("DELETE FROM responses");
    refreshUsage();
}

void DiskCache::evictToCapacity() {
    refreshUsage();
    while (usage_ > capacity_) {
        if (!execute("DELETE FROM responses WHERE key = (SELECT key FROM responses ORDER BY used LIMIT 1)")) return;
        refreshUsage();
    }
}

void DiskCache::refreshUsage() {
    Statement sum(db_, "SELECT COALESCE(SUM(cost), 0) FROM responses");
    usage_ = sum.step() == SQLITE_ROW ? static_cast<std::size_t>(sum.integer(0)) : 0;
}

}  // namespace platform::net
