#include "engine/store/sqlite_key_value_store.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/platform/clock.h"
#include "engine/platform/log.h"

namespace engine {

namespace {

namespace fs = std::filesystem;

enum class OpenOutcome { Opened, Damaged, Failed };

bool isDamageCode(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

std::string bytesOf(sqlite3_stmt* statement, int column) {
    const void* data = sqlite3_column_blob(statement, column);
    int size = sqlite3_column_bytes(statement, column);
    if (!data || size <= 0) return std::string();
    return std::string(static_cast<const char*>(data), static_cast<size_t>(size));
}

// Binds a byte string as a BLOB of its exact length; std::string::data() is never null, so an
// empty string binds an empty BLOB and not NULL.
int bindBytes(sqlite3_stmt* statement, int index, const std::string& bytes) {
    return sqlite3_bind_blob64(statement, index, bytes.data(), bytes.size(), SQLITE_STATIC);
}

// Runs one statement that may return rows; collects the first column of the first row.
int runPragma(sqlite3* db, const char* sql, std::string* firstRow) {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    if (rc != SQLITE_OK) return rc;
    bool first = true;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        if (first && firstRow) {
            const unsigned char* text = sqlite3_column_text(statement, 0);
            *firstRow = text ? reinterpret_cast<const char*>(text) : "";
        }
        first = false;
    }
    sqlite3_finalize(statement);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Opens the file and proves that it is a sound store: readable as a database, in WAL mode,
// passing the integrity check, with the table in place.
OpenOutcome tryOpen(const std::string& path, sqlite3** out, std::string* why) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    auto give_up = [&](int code) {
        *why = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
        sqlite3_close(db);
        return isDamageCode(code) ? OpenOutcome::Damaged : OpenOutcome::Failed;
    };
    if (rc != SQLITE_OK) return give_up(rc);
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 2000);

    std::string mode;
    if ((rc = runPragma(db, "PRAGMA journal_mode=WAL", &mode)) != SQLITE_OK) return give_up(rc);
    if (mode != "wal") log("key/value store %s: journal mode is '%s', not WAL", path.c_str(), mode.c_str());
    // FULL: every commit syncs the WAL, so a flush is durable when it returns, even on power loss.
    if ((rc = runPragma(db, "PRAGMA synchronous=FULL", nullptr)) != SQLITE_OK) return give_up(rc);
    std::string verdict;
    if ((rc = runPragma(db, "PRAGMA integrity_check", &verdict)) != SQLITE_OK) return give_up(rc);
    if (verdict != "ok") {
        *why = "integrity check: " + verdict;
        sqlite3_close(db);
        return OpenOutcome::Damaged;
    }
    rc = sqlite3_exec(db,
                      "CREATE TABLE IF NOT EXISTS kv(key BLOB PRIMARY KEY NOT NULL, value BLOB NOT NULL) "
                      "WITHOUT ROWID",
                      nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return give_up(rc);
    *out = db;
    return OpenOutcome::Opened;
}

std::string damagedName(const std::string& path) {
    LocalDate d = localDateOf(clock().nowMs());
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", d.year, d.month, d.day, d.hour, d.minute,
                  d.second);
    std::string base = path + ".damaged-" + stamp;
    std::string name = base;
    std::error_code error;
    for (int n = 1; fs::exists(name, error) || fs::exists(name + "-wal", error); ++n)
        name = base + "-" + std::to_string(n);
    return name;
}

// Moves the damaged file and its WAL aside (the WAL keeps its pairing name, so the copy can still
// be opened for a look); the shared-memory index is only a cache and is removed.
bool setAside(const std::string& path, const std::string& target) {
    std::error_code error;
    fs::rename(path, target, error);
    if (error) {
        log("key/value store %s: cannot move the damaged file aside to %s: %s", path.c_str(), target.c_str(),
            error.message().c_str());
        return false;
    }
    if (fs::exists(path + "-wal", error)) {
        fs::rename(path + "-wal", target + "-wal", error);
        if (error) {
            log("key/value store %s: cannot move the damaged WAL aside: %s", path.c_str(),
                error.message().c_str());
            return false;
        }
    }
    fs::remove(path + "-shm", error);
    return true;
}

}  // namespace

std::unique_ptr<SqliteKeyValueStore> SqliteKeyValueStore::open(const std::string& path) {
    std::error_code error;
    fs::path folder = fs::path(path).parent_path();
    if (!folder.empty() && !fs::is_directory(folder, error)) {
        fs::create_directories(folder, error);
        if (error) {
            log("key/value store %s: cannot create the folder %s: %s", path.c_str(), folder.c_str(),
                error.message().c_str());
            return nullptr;
        }
    }

    sqlite3* db = nullptr;
    std::string why;
    std::string damaged;
    OpenOutcome outcome = tryOpen(path, &db, &why);
    if (outcome == OpenOutcome::Damaged) {
        damaged = damagedName(path);
        if (!setAside(path, damaged)) return nullptr;
        log("key/value store %s: the file is damaged (%s); it was moved to %s and a fresh store was created",
            path.c_str(), why.c_str(), damaged.c_str());
        outcome = tryOpen(path, &db, &why);
    }
    if (outcome != OpenOutcome::Opened) {
        log("key/value store %s: cannot open: %s", path.c_str(), why.c_str());
        return nullptr;
    }
    std::unique_ptr<SqliteKeyValueStore> store(new SqliteKeyValueStore(path, db));
    store->damagedPath_ = damaged;
    if (!store->prepare()) return nullptr;
    return store;
}

SqliteKeyValueStore::SqliteKeyValueStore(std::string path, sqlite3* db) : path_(std::move(path)), db_(db) {}

SqliteKeyValueStore::~SqliteKeyValueStore() {
    if (depth_ > 0) {
        log("key/value store %s: closed inside an open transaction; its writes are dropped", path_.c_str());
        exec("ROLLBACK");
        depth_ = 0;
        implicitOpen_ = false;
    }
    if (implicitOpen_) commitImplicit();
    sqlite3_finalize(get_);
    sqlite3_finalize(set_);
    sqlite3_finalize(all_);
    sqlite3_close(db_);
}

bool SqliteKeyValueStore::prepare() {
    const char* getSql = "SELECT value FROM kv WHERE key = ?1";
    const char* setSql =
        "INSERT INTO kv(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = ?2";
    const char* allSql = "SELECT key, value FROM kv";
    if (sqlite3_prepare_v2(db_, getSql, -1, &get_, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db_, setSql, -1, &set_, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db_, allSql, -1, &all_, nullptr) != SQLITE_OK) {
        fail("cannot prepare its statements");
        return false;
    }
    return true;
}

void SqliteKeyValueStore::fail(const char* what) const {
    lastError_ = std::string(what) + ": " + sqlite3_errmsg(db_);
    log("key/value store %s: %s", path_.c_str(), lastError_.c_str());
}

bool SqliteKeyValueStore::exec(const char* sql) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    fail(sql);
    return false;
}

void SqliteKeyValueStore::commitImplicit() {
    exec("COMMIT");
    // A commit that failed (a full disk, say) and left the transaction open is retried on the next
    // flush; its writes stay visible meanwhile.
    implicitOpen_ = sqlite3_get_autocommit(db_) == 0;
}

std::string SqliteKeyValueStore::get(const std::string& key) const {
    std::string value;
    bindBytes(get_, 1, key);
    int rc = sqlite3_step(get_);
    if (rc == SQLITE_ROW)
        value = bytesOf(get_, 0);
    else if (rc != SQLITE_DONE)
        fail("cannot read a key");
    sqlite3_reset(get_);
    sqlite3_clear_bindings(get_);
    return value;
}

bool SqliteKeyValueStore::has(const std::string& key) const {
    bindBytes(get_, 1, key);
    int rc = sqlite3_step(get_);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) fail("cannot read a key");
    sqlite3_reset(get_);
    sqlite3_clear_bindings(get_);
    return rc == SQLITE_ROW;
}

void SqliteKeyValueStore::set(const std::string& key, const std::string& value) {
    if (depth_ == 0 && !implicitOpen_) implicitOpen_ = exec("BEGIN IMMEDIATE");
    bindBytes(set_, 1, key);
    bindBytes(set_, 2, value);
    if (sqlite3_step(set_) != SQLITE_DONE) fail("cannot write a key");
    sqlite3_reset(set_);
    sqlite3_clear_bindings(set_);
}

void SqliteKeyValueStore::flush() {
    if (depth_ == 0 && implicitOpen_) commitImplicit();
}

void SqliteKeyValueStore::begin() {
    if (depth_ == 0) {
        // Unflushed writes before the transaction are committed on their own, so the transaction
        // holds exactly its own writes.
        if (implicitOpen_) commitImplicit();
        if (!implicitOpen_) exec("BEGIN IMMEDIATE");
        implicitOpen_ = false;
    }
    ++depth_;
}

void SqliteKeyValueStore::commit() {
    if (depth_ == 0) return;
    if (--depth_ > 0) return;
    exec("COMMIT");
    implicitOpen_ = sqlite3_get_autocommit(db_) == 0;
}

std::map<std::string, std::string> SqliteKeyValueStore::all() const {
    std::map<std::string, std::string> values;
    int rc;
    while ((rc = sqlite3_step(all_)) == SQLITE_ROW) values[bytesOf(all_, 0)] = bytesOf(all_, 1);
    if (rc != SQLITE_DONE) fail("cannot list the keys");
    sqlite3_reset(all_);
    return values;
}

std::string defaultStorePath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // An XDG path must be absolute; a relative one is to be ignored.
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/outbreak/profile.db";
    const char* home = std::getenv("HOME");
    if (home && home[0]) return std::string(home) + "/.local/share/outbreak/profile.db";
    return "outbreak/profile.db";
}

}  // namespace engine
