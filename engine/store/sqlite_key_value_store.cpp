#include "engine/store/sqlite_key_value_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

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

// A sound database can still hold a table kv that some other program (or an older build) made
// with other columns; the store's statements would then fail on every read and write. The table
// must have exactly the columns key (the primary key) and value.
bool hasOurShape(sqlite3* db, std::string* why) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA table_info(kv)", -1, &statement, nullptr) != SQLITE_OK) {
        *why = std::string("cannot read the shape of the table kv: ") + sqlite3_errmsg(db);
        return false;
    }
    std::string columns;
    bool key = false, value = false;
    int count = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(statement, 1);
        std::string name = text ? reinterpret_cast<const char*>(text) : "";
        int primary = sqlite3_column_int(statement, 5);
        key |= name == "key" && primary == 1;
        value |= name == "value" && primary == 0;
        columns += (count++ ? ", " : "") + name;
    }
    sqlite3_finalize(statement);
    if (count == 2 && key && value) return true;
    *why = "the table kv has the wrong shape (columns: " + columns + ")";
    return false;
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
    // A plain error here means the name is taken by something that is not our table (a view, an
    // index); that is a file of the wrong shape, not a failing disk.
    if ((rc & 0xff) == SQLITE_ERROR) {
        *why = std::string("the name kv is taken: ") + sqlite3_errmsg(db);
        sqlite3_close(db);
        return OpenOutcome::Damaged;
    }
    if (rc != SQLITE_OK) return give_up(rc);
    if (!hasOurShape(db, why)) {
        sqlite3_close(db);
        return OpenOutcome::Damaged;
    }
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

// A file cut short still says in its header how many pages it had, and SQLite then refuses every
// read. The working copy is cut to whole pages and its header told how many there are now.
void fitHeaderToLength(const std::string& path) {
    std::error_code error;
    const uintmax_t length = fs::file_size(path, error);
    if (error || length < 100) return;
    std::FILE* f = std::fopen(path.c_str(), "r+b");
    if (!f) return;
    unsigned char header[100];
    const bool read = std::fread(header, 1, sizeof header, f) == sizeof header;
    const bool ours =
        read && std::equal(header, header + 16, reinterpret_cast<const unsigned char*>("SQLite format 3"));
    unsigned pageSize = (header[16] << 8) | header[17];
    if (pageSize == 1) pageSize = 65536;
    const bool sane = ours && pageSize >= 512 && pageSize <= 65536 && (pageSize & (pageSize - 1)) == 0;
    const uint32_t pages = sane ? static_cast<uint32_t>(length / pageSize) : 0;
    const uint32_t said = (uint32_t(header[28]) << 24) | (header[29] << 16) | (header[30] << 8) | header[31];
    if (pages > 0 && said > pages) {
        const unsigned char count[4] = {
            static_cast<unsigned char>(pages >> 24), static_cast<unsigned char>(pages >> 16),
            static_cast<unsigned char>(pages >> 8), static_cast<unsigned char>(pages)};
        std::fseek(f, 28, SEEK_SET);
        std::fwrite(count, 1, sizeof count, f);
    }
    std::fclose(f);
    if (pages > 0 && length % pageSize) fs::resize_file(path, uintmax_t(pages) * pageSize, error);
}

// Reads what still reads from a damaged store, one row at a time: a scan from the first key up
// and one from the last key down, each until it meets damage, then a lookup of every key the caller
// knows by name, each of which only needs the pages on its own path through the tree. A truncated
// file or one bad page so loses only the rows on the pages that went. The reading works on a copy,
// so the damaged file is kept exactly as it was found.
std::map<std::string, std::string> readWhatReads(const std::string& path,
                                                 const std::vector<std::string>& keys) {
    std::map<std::string, std::string> rows;
    const std::string work = path + ".reading";
    std::error_code error;
    fs::copy_file(path, work, fs::copy_options::overwrite_existing, error);
    if (error) return rows;
    if (fs::exists(path + "-wal", error))
        fs::copy_file(path + "-wal", work + "-wal", fs::copy_options::overwrite_existing, error);
    fitHeaderToLength(work);

    sqlite3* db = nullptr;
    if (sqlite3_open_v2(work.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 2000);
        for (const char* sql :
             {"SELECT key, value FROM kv ORDER BY key", "SELECT key, value FROM kv ORDER BY key DESC"}) {
            sqlite3_stmt* scan = nullptr;
            if (sqlite3_prepare_v2(db, sql, -1, &scan, nullptr) != SQLITE_OK) break;
            while (sqlite3_step(scan) == SQLITE_ROW) rows.emplace(bytesOf(scan, 0), bytesOf(scan, 1));
            sqlite3_finalize(scan);
        }
        sqlite3_stmt* lookup = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM kv WHERE key = ?1", -1, &lookup, nullptr) ==
            SQLITE_OK) {
            for (const std::string& key : keys) {
                if (rows.count(key)) continue;
                bindBytes(lookup, 1, key);
                if (sqlite3_step(lookup) == SQLITE_ROW) rows.emplace(key, bytesOf(lookup, 0));
                sqlite3_reset(lookup);
                sqlite3_clear_bindings(lookup);
            }
        }
        sqlite3_finalize(lookup);
    }
    sqlite3_close(db);
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(work + suffix, error);
    return rows;
}

}  // namespace

std::unique_ptr<SqliteKeyValueStore> SqliteKeyValueStore::open(const std::string& path) {
    return open(path, {});
}

std::unique_ptr<SqliteKeyValueStore> SqliteKeyValueStore::open(const std::string& path,
                                                               const std::vector<std::string>& knownKeys) {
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
    std::string damage;
    std::map<std::string, std::string> salvaged;
    OpenOutcome outcome = tryOpen(path, &db, &why);
    if (outcome == OpenOutcome::Damaged) {
        damaged = damagedName(path);
        damage = why;
        if (!setAside(path, damaged)) return nullptr;
        salvaged = readWhatReads(damaged, knownKeys);
        log("key/value store %s: the file is damaged (%s); it was moved to %s and a fresh store was created; "
            "%zu entries could still be read from it",
            path.c_str(), why.c_str(), damaged.c_str(), salvaged.size());
        outcome = tryOpen(path, &db, &why);
    }
    if (outcome != OpenOutcome::Opened) {
        log("key/value store %s: cannot open: %s", path.c_str(), why.c_str());
        return nullptr;
    }
    std::unique_ptr<SqliteKeyValueStore> store(new SqliteKeyValueStore(path, db));
    store->damagedPath_ = damaged;
    store->damage_ = damage;
    store->salvaged_ = std::move(salvaged);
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
