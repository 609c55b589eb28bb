#pragma once
// One SQLite connection to the URL cache's file: the schema, prepared statements
// and batched writes. Not thread-safe; DiskCache gives each connection one owner.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/CacheEntry.h"

struct sqlite3;
struct sqlite3_stmt;

namespace platform::net {

// A prepared statement, kept for the connection's life and reset after each use.
class Statement {
public:
    Statement(sqlite3* db, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool valid() const { return stmt_ != nullptr; }
    // Text and blobs are bound without a copy: they must outlive the step.
    void bindText(int index, const std::string& text);
    void bindBlob(int index, const std::string& bytes);
    void bindZeros(int index, std::size_t count);
    void bind(int index, std::int64_t value);
    void bind(int index, std::optional<double> value);
    void bind(int index, const std::optional<std::string>& text);
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step();
    void reset();

    std::int64_t integer(int column) const;
    bool isNull(int column) const;
    double real(int column) const;
    std::string bytes(int column) const;

private:
    sqlite3_stmt* stmt_ = nullptr;
};

// One change queued for the file.
struct DiskOperation {
    enum Kind { Put, Remove, Touch, Clear };
    Kind kind;
    std::string key;
    CacheEntry entry{};     // Put
    std::int64_t used = 0;  // Put, Touch
};

// What the in-memory index needs of a row.
struct StoredRow {
    std::string key;
    std::size_t cost;
    std::int64_t used;
    std::optional<double> expiresAt;
};

class SqliteStore {
public:
    // Opens (and with `create`, makes) the file; nullptr with `error` set when it is unusable:
    // not a database, read-only, or of a schema this code cannot bring up to date.
    static std::unique_ptr<SqliteStore> open(const std::filesystem::path& file, bool create, std::string& error);
    ~SqliteStore();
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    // Every row, least recently used first.
    bool forEachRow(const std::function<void(StoredRow)>& visit, std::string& error);
    // None when the row is absent; `error` is set when the file failed.
    std::optional<CacheEntry> read(const std::string& key, std::string& error);
    // All operations in one transaction.
    bool apply(const std::vector<DiskOperation>& operations, std::string& error);

private:
    explicit SqliteStore(sqlite3* db);
    bool execute(const char* sql, std::string& error);
    bool prepare(std::string& error);
    std::optional<std::int64_t> schemaVersion(std::string& error);
    // Writes a body into the placeholder of the row just inserted; an SQLite result code.
    int writeBody(std::int64_t row, const std::string& body);
    int readBody(std::int64_t row, std::size_t size, std::string& body);

    sqlite3* db_;
    std::unique_ptr<Statement> insert_, remove_, touch_, select_;
};

}  // namespace platform::net
