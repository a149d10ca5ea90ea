#pragma once
// The durable key/value store: one SQLite database file per installation, in WAL mode with full
// synchronisation, so that a flush or an outermost commit is on disk when it returns and a crash
// never leaves a half-written store. Used on the game thread only.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/store/key_value_store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

/// A KeyValueStore in one SQLite file. Keys and values are byte strings of any content (kept as
/// BLOBs with explicit lengths). A set() outside a transaction is written to the database at once
/// inside an implicit transaction that the next flush() (or close) commits; begin()/commit() nest
/// and only the outermost commit writes, all or nothing.
class SqliteKeyValueStore : public KeyValueStore {
  public:
    /// Opens (or creates) the store at path, creating its folder if needed. A file that is not a
    /// database, fails the integrity check or holds a table kv of another shape is moved aside to
    /// "<path>.damaged-<timestamp>", logged, and replaced by a fresh, empty store (see
    /// recoveredFromDamage()); whatever rows still read from the damaged copy are handed back in
    /// salvagedRows(), for the caller to judge and write back. Returns null, with a log line, when
    /// the file cannot be opened at all (no permission, a folder in the way, ...).
    static std::unique_ptr<SqliteKeyValueStore> open(const std::string& path);
    /// The same; `knownKeys` are looked up one by one in a damaged file, so that a row whose page
    /// survived is found even when a scan past a bad page cannot reach it.
    static std::unique_ptr<SqliteKeyValueStore> open(const std::string& path,
                                                     const std::vector<std::string>& knownKeys);
    /// Commits pending implicit writes and closes. An explicit transaction still open is rolled back.
    ~SqliteKeyValueStore() override;
    SqliteKeyValueStore(const SqliteKeyValueStore&) = delete;
    SqliteKeyValueStore& operator=(const SqliteKeyValueStore&) = delete;

    std::string get(const std::string& key) const override;
    bool has(const std::string& key) const override;
    void set(const std::string& key, const std::string& value) override;
    void flush() override;
    void begin() override;
    void commit() override;
    std::map<std::string, std::string> all() const override;

    /// The database file.
    const std::string& path() const { return path_; }
    /// True when open() found a damaged file, set it aside and started a fresh store.
    bool recoveredFromDamage() const { return !damagedPath_.empty(); }
    /// Where the damaged file was moved ("" when there was none).
    const std::string& damagedPath() const { return damagedPath_; }
    /// What was wrong with the damaged file ("" when there was none).
    const std::string& damage() const { return damage_; }
    /// The rows that could still be read from the damaged file, unjudged (empty when there was none).
    /// The fresh store does not hold them.
    const std::map<std::string, std::string>& salvagedRows() const { return salvaged_; }
    /// How deep the open transactions nest (0 outside any).
    int transactionDepth() const { return depth_; }
    /// The last SQLite error this store met ("" when none); each error is also logged.
    const std::string& lastError() const { return lastError_; }

  private:
    SqliteKeyValueStore(std::string path, sqlite3* db);
    bool prepare();
    bool exec(const char* sql);
    void fail(const char* what) const;
    void commitImplicit();

    std::string path_;
    std::string damagedPath_;
    std::string damage_;
    std::map<std::string, std::string> salvaged_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* get_ = nullptr;
    sqlite3_stmt* set_ = nullptr;
    sqlite3_stmt* all_ = nullptr;
    int depth_ = 0;
    bool implicitOpen_ = false;
    mutable std::string lastError_;
};

/// The default store file: "$XDG_DATA_HOME/outbreak/profile.db", else
/// "$HOME/.local/share/outbreak/profile.db", else "outbreak/profile.db" under the working folder.
std::string defaultStorePath();

}  // namespace engine
