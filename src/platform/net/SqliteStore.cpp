/*
 * Stores cached responses in one SQLite table, one row per key, and applies the cache's changes in
 * batches, each batch in one transaction. open accepts only a regular file and opens it in WAL
 * mode. It rebuilds the table when user_version differs from kSchemaVersion, then prepares four
 * persistent statements that read, apply and the destructor share. Statement wraps one prepared
 * statement. Its bind helpers do not copy, so a bound string must outlive the step, and every use
 * ends with reset, which also clears the bindings. Large bodies are written and read through
 * incremental blob handles, addressed by rowid.
 */
#include "platform/net/SqliteStore.h"

#include <sqlite3.h>
#include <sys/stat.h>

namespace platform::net {

namespace {

// Raised whenever the table's layout changes; an older file is emptied and rebuilt.
constexpr int kSchemaVersion = 2;
// Bodies from this size on are written into the row in place, not built into it:
// the body is the row's last column, so its placeholder of zeros costs no memory.
constexpr std::size_t kStreamedBodyBytes = 64 * 1024;

// key is the primary key, so INSERT OR REPLACE overwrites an older row with the same key. The
// index on used serves forEachRow's ORDER BY used.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS responses ("
    " key TEXT PRIMARY KEY, status INTEGER NOT NULL, mime TEXT NOT NULL, encoding TEXT,"
    " length INTEGER NOT NULL, headers BLOB NOT NULL, cost INTEGER NOT NULL, expires REAL,"
    " used INTEGER NOT NULL, data BLOB NOT NULL);"
    "CREATE INDEX IF NOT EXISTS responses_by_use ON responses(used);";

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

// Reads name and value pairs up to the last complete one; a trailing pair without its closing NUL
// is dropped.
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

// The codes that mean success: OK, DONE, or ROW for a step that returned a row.
bool succeeded(int code) { return code == SQLITE_OK || code == SQLITE_DONE || code == SQLITE_ROW; }

}  // namespace

// A failed prepare leaves stmt_ null, and step() then answers SQLITE_ERROR. PERSISTENT tells
// SQLite the statement will be kept and reused.
Statement::Statement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
}

// sqlite3_finalize accepts null, so a statement that failed to prepare is destroyed the same way.
Statement::~Statement() { sqlite3_finalize(stmt_); }

void Statement::bindText(int index, const std::string& text) {
    // SQLITE_STATIC: SQLite keeps a pointer to text's bytes, not a copy, so text must stay
    // unchanged until reset() clears the binding.
    sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

void Statement::bindBlob(int index, const std::string& bytes) {
    sqlite3_bind_blob64(stmt_, index, bytes.data(), bytes.size(), SQLITE_STATIC);
}

// Reserves count zero bytes in the row without any buffer; writeBody fills them afterwards.
void Statement::bindZeros(int index, std::size_t count) {
    sqlite3_bind_zeroblob64(stmt_, index, count);
}

void Statement::bind(int index, std::int64_t value) { sqlite3_bind_int64(stmt_, index, value); }

void Statement::bind(int index, std::optional<double> value) {
    if (value) sqlite3_bind_double(stmt_, index, *value);
    else sqlite3_bind_null(stmt_, index);
}

void Statement::bind(int index, const std::optional<std::string>& text) {
    if (text) bindText(index, *text);
    else sqlite3_bind_null(stmt_, index);
}

int Statement::step() { return valid() ? sqlite3_step(stmt_) : SQLITE_ERROR; }

void Statement::reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

std::int64_t Statement::integer(int column) const { return sqlite3_column_int64(stmt_, column); }

bool Statement::isNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

double Statement::real(int column) const { return sqlite3_column_double(stmt_, column); }

std::string Statement::bytes(int column) const {
    const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
    // sqlite3_column_blob gives null both for NULL and for an empty blob; either way the result is
    // an empty string.
    return data ? std::string(data, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))) : std::string();
}

SqliteStore::SqliteStore(sqlite3* db) : db_(db) {}

// Statements are finalised before the connection closes, because sqlite3_close refuses a
// connection that still has unfinalised statements.
SqliteStore::~SqliteStore() {
    insert_.reset();
    remove_.reset();
    touch_.reset();
    select_.reset();
    sqlite3_close(db_);
}

std::unique_ptr<SqliteStore> SqliteStore::open(const std::filesystem::path& file, bool create, std::string& error) {
    // Only a regular file is a store: a link in its place is never followed (another
    // database would be adopted), and a FIFO would block the open.
    struct stat info {};
    // A missing file fails lstat and falls through, so create can make it.
    if (::lstat(file.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        error = S_ISLNK(info.st_mode) ? "a symbolic link in its place" : "not a regular file";
        return nullptr;
    }
    sqlite3* db = nullptr;
    // NOMUTEX drops SQLite's per-connection locking, so one store must not be used on two threads
    // at once. NOFOLLOW also refuses a path that is a symbolic link at open time.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW | (create ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(file.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        // sqlite3_open_v2 may hand back a connection even when it fails; that connection carries
        // the message and must still be closed.
        error = db ? sqlite3_errmsg(db) : "cannot open";
        sqlite3_close(db);
        return nullptr;
    }
    auto store = std::unique_ptr<SqliteStore>(new SqliteStore(db));
    // Returning here destroys store, which closes db.
    if (sqlite3_db_readonly(db, "main") == 1) {
        error = "the file is read-only";
        return nullptr;
    }
    // Waits up to 2000 ms for another connection's lock before reporting busy.
    sqlite3_busy_timeout(db, 2000);
    // WAL with normal syncing: a cache may lose its last writes on power loss, never its consistency.
    if (!store->execute("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", error)) return nullptr;
    // Only a store allowed to create is migrated. Without create the table must already exist, or
    // prepare fails and open returns null.
    if (create) {
        const auto version = store->schemaVersion(error);
        if (!version) return nullptr;
        // A new file has user_version 0, so it also takes this path and gets its table.
        if (*version != kSchemaVersion) {
            // One transaction, so a new file costs one sync.
            const std::string rebuild = std::string("BEGIN; DROP TABLE IF EXISTS responses; ") + kSchema +
                                        "PRAGMA user_version=" + std::to_string(kSchemaVersion) + "; COMMIT";
            if (!store->execute(rebuild.c_str(), error)) return nullptr;
        }
    }
    if (!store->prepare(error)) return nullptr;
    return store;
}

std::optional<std::int64_t> SqliteStore::schemaVersion(std::string& error) {
    // The statement is finalised on return: an open one would keep the table locked
    // against the rebuild that may follow.
    Statement version(db_, "PRAGMA user_version");
    if (version.step() != SQLITE_ROW) {
        error = sqlite3_errmsg(db_);
        return std::nullopt;
    }
    return version.integer(0);
}

// All four statements are compiled once here and reused through reset; if any fails, the last
// SQLite message is reported.
bool SqliteStore::prepare(std::string& error) {
    insert_ = std::make_unique<Statement>(db_,
                                          "INSERT OR REPLACE INTO responses"
                                          " (key, status, mime, encoding, length, headers, cost, expires, used, data)"
                                          " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    remove_ = std::make_unique<Statement>(db_, "DELETE FROM responses WHERE key = ?");
    touch_ = std::make_unique<Statement>(db_, "UPDATE responses SET used = ? WHERE key = ?");
    select_ = std::make_unique<Statement>(db_,
                                          "SELECT status, mime, encoding, length, headers, cost, expires, rowid, length(data)"
                                          " FROM responses WHERE key = ?");
    if (insert_->valid() && remove_->valid() && touch_->valid() && select_->valid()) return true;
    error = sqlite3_errmsg(db_);
    return false;
}

// sqlite3_exec runs each statement in sql in turn and stops at the first failure. Its message,
// allocated by SQLite, is copied into error and then freed.
bool SqliteStore::execute(const char* sql, std::string& error) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    error = message ? message : sqlite3_errmsg(db_);
    sqlite3_free(message);
    return false;
}

// Visits rows oldest use first; a NULL expires becomes an empty optional.
bool SqliteStore::forEachRow(const std::function<void(StoredRow)>& visit, std::string& error) {
    Statement rows(db_, "SELECT key, cost, used, expires FROM responses ORDER BY used");
    int code;
    while ((code = rows.step()) == SQLITE_ROW) {
        std::optional<double> expires;
        if (!rows.isNull(3)) expires = rows.real(3);
        visit({rows.bytes(0), static_cast<std::size_t>(rows.integer(1)), rows.integer(2), expires});
    }
    if (code == SQLITE_DONE) return true;
    error = sqlite3_errmsg(db_);
    return false;
}

// A missing row, or a key that Url::parse rejects, gives nullopt with error untouched; a failed
// step or body read sets error. Column 7 gives the rowid and column 8 the body length, so the body
// is read on its own through readBody.
std::optional<CacheEntry> SqliteStore::read(const std::string& key, std::string& error) {
    auto& select = *select_;
    select.bindText(1, key);
    const int code = select.step();
    std::optional<CacheEntry> entry;
    if (code == SQLITE_ROW) {
        if (auto url = Url::parse(key)) {
            auto cached = std::make_shared<CachedUrlResponse>();
            cached->response.url = std::move(*url);
            cached->response.statusCode = static_cast<int>(select.integer(0));
            cached->response.mimeType = select.bytes(1);
            if (!select.isNull(2)) cached->response.textEncodingName = select.bytes(2);
            cached->response.expectedContentLength = select.integer(3);
            cached->response.headers = unpackHeaders(select.bytes(4));
            if (const int code = readBody(select.integer(7), static_cast<std::size_t>(select.integer(8)), cached->data);
                code != SQLITE_OK) {
                error = sqlite3_errstr(code);
                // Reset before returning, so the select holds no read lock and its key binding is
                // dropped.
                select.reset();
                return std::nullopt;
            }
            entry = CacheEntry{std::move(cached), std::nullopt, static_cast<std::size_t>(select.integer(5))};
            if (!select.isNull(6)) entry->expiresAt = select.real(6);
        }
    } else if (code != SQLITE_DONE) {
        error = sqlite3_errmsg(db_);
    }
    select.reset();
    return entry;
}

// Returns the first failing code, or else the code from closing the blob. A size of 0 skips the
// read, and sqlite3_blob_close accepts the null handle left when opening fails.
int SqliteStore::readBody(std::int64_t row, std::size_t size, std::string& body) {
    sqlite3_blob* blob = nullptr;
    int code = sqlite3_blob_open(db_, "main", "responses", "data", row, 0, &blob);
    if (code == SQLITE_OK && size > 0) {
        body.resize(size);  // straight into the answer's own buffer
        code = sqlite3_blob_read(blob, body.data(), static_cast<int>(size), 0);
    }
    const int closed = sqlite3_blob_close(blob);
    return code == SQLITE_OK ? closed : code;
}

// Writes body over the zeros bound in its place. A blob write cannot change the blob's size, so
// the placeholder must be exactly body.size() bytes, as apply binds it.
int SqliteStore::writeBody(std::int64_t row, const std::string& body) {
    sqlite3_blob* blob = nullptr;
    int code = sqlite3_blob_open(db_, "main", "responses", "data", row, 1, &blob);
    if (code == SQLITE_OK) code = sqlite3_blob_write(blob, body.data(), static_cast<int>(body.size()), 0);
    const int closed = sqlite3_blob_close(blob);
    return code == SQLITE_OK ? closed : code;
}

// Runs every operation in one transaction: any failure rolls them all back and returns false with
// SQLite's message. BEGIN IMMEDIATE takes the write lock at the start, so a busy database fails
// here rather than part way through.
bool SqliteStore::apply(const std::vector<DiskOperation>& operations, std::string& error) {
    if (!execute("BEGIN IMMEDIATE", error)) return false;
    for (const auto& operation : operations) {
        int code = SQLITE_DONE;
        switch (operation.kind) {
            case DiskOperation::Put: {
                const auto& response = operation.entry.value->response;
                const auto& body = operation.entry.value->data;
                // Example: a 100,000-byte body is streamed, with 100,000 zero bytes inserted and
                // then filled by writeBody; a 1,000-byte body is bound directly.
                const bool streamed = body.size() >= kStreamedBodyBytes;
                const std::string headers = packHeaders(response.headers);
                auto& insert = *insert_;
                insert.bindText(1, operation.key);
                insert.bind(2, std::int64_t{response.statusCode});
                insert.bindText(3, response.mimeType);
                insert.bind(4, response.textEncodingName);
                insert.bind(5, std::int64_t{response.expectedContentLength});
                insert.bindBlob(6, headers);
                insert.bind(7, static_cast<std::int64_t>(operation.entry.cost));
                insert.bind(8, operation.entry.expiresAt);
                insert.bind(9, operation.used);
                if (streamed) insert.bindZeros(10, body.size());
                else insert.bindBlob(10, body);
                code = insert.step();
                insert.reset();
                // The row just inserted or replaced holds the connection's last insert rowid.
                if (succeeded(code) && streamed) code = writeBody(sqlite3_last_insert_rowid(db_), body);
                break;
            }
            case DiskOperation::Remove:
                remove_->bindText(1, operation.key);
                code = remove_->step();
                remove_->reset();
                break;
            // A key with no row updates nothing and still counts as success.
            case DiskOperation::Touch:
                touch_->bind(1, operation.used);
                touch_->bindText(2, operation.key);
                code = touch_->step();
                touch_->reset();
                break;
            case DiskOperation::Clear: {
                std::string ignored;
                // exec's own message is dropped; the error reported comes from sqlite3_errmsg
                // below.
                code = execute("DELETE FROM responses", ignored) ? SQLITE_DONE : SQLITE_ERROR;
                break;
            }
        }
        if (!succeeded(code)) {
            error = sqlite3_errmsg(db_);
            std::string ignored;
            execute("ROLLBACK", ignored);
            return false;
        }
    }
    // A failed COMMIT leaves its message in error.
    return execute("COMMIT", error);
}

}  // namespace platform::net
