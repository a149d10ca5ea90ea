// A damaged store hands back, row by row, whatever still reads from it.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <map>

#include "engine/platform/log.h"
#include "engine/store/sqlite_key_value_store.h"
#include "tests/engine/store/store_test_util.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::ScratchDir;
using testing::writeFile;

// Both makeStore and allKeys spell keys through this, so the names handed to open match the rows
// written: 7 gives "key7".
std::string keyOf(int k) {
    return "key" + std::to_string(k);
}

// 2000 short rows, as a profile's: a dozen pages, so one bad page loses only some of them.
std::map<std::string, std::string> makeStore(const std::string& path) {
    std::map<std::string, std::string> rows;
    auto s = SqliteKeyValueStore::open(path);
    // Declared after the store, so it is destroyed first: the 2000 writes are committed while the
    // store is still open, and only then does the store close. The file on disk is therefore
    // complete before a test damages it.
    StoreTransaction t(*s);
    for (int k = 0; k < 2000; ++k) {
        std::string value = std::to_string(k);
        s->set(keyOf(k), value);
        rows[keyOf(k)] = value;
    }
    return rows;
}

std::vector<std::string> allKeys() {
    std::vector<std::string> keys;
    for (int k = 0; k < 2000; ++k) keys.push_back(keyOf(k));
    return keys;
}

// Goes straight to SQLite instead of through the store, so a test can build table shapes the store
// would not make itself. A failed ASSERT here returns from this helper only, not from the calling
// test.
void sql(const std::string& path, const char* statements) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, statements, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

TEST(SqliteSalvage, RowsOnPagesThatSurvivedAreHandedBackExactly) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> damage;
        // The lower bound shows that sound pages are still read; the upper one, below 2000, shows
        // that the damage really cost some rows.
        size_t atLeast, atMost;  // rows expected back out of 2000
    };
    const Case cases[] = {
        {"cut to half", [](const std::string& p) { fs::resize_file(p, fs::file_size(p) / 2); }, 600, 1400},
        {"one bad page in the middle",
         [](const std::string& p) {
             std::string bytes = readFile(p);
             // A file of 12 pages has 49152 bytes, so page is 49152 / 4096 / 2 = 6 and bytes 24576
             // to 28671 are overwritten. The header in page 0 stays intact.
             size_t page = bytes.size() / 4096 / 2;
             for (size_t i = page * 4096; i < (page + 1) * 4096; ++i) bytes[i] = '\x7f';
             writeFile(p, bytes);
         },
         1700, 1999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        std::string path = dir / "profile.db";
        std::map<std::string, std::string> original = makeStore(path);
        c.damage(path);
        // Taken after the damage but before open, to be compared with the copy that open sets
        // aside.
        std::string damagedBytes = readFile(path);

        LogCapture capture;
        auto s = SqliteKeyValueStore::open(path, allKeys());
        ASSERT_TRUE(s);
        ASSERT_TRUE(s->recoveredFromDamage());
        EXPECT_FALSE(s->damage().empty());
        const auto& rows = s->salvagedRows();
        EXPECT_GE(rows.size(), c.atLeast);
        EXPECT_LE(rows.size(), c.atMost);
        // Rows may be missing, but none may be invented or altered. The count check comes first
        // because original[key] would itself add an empty entry for an unknown key.
        for (const auto& [key, value] : rows) {
            ASSERT_TRUE(original.count(key)) << key;
            EXPECT_EQ(value, original[key]) << key;
        }
        EXPECT_TRUE(capture.contains(std::to_string(rows.size()) + " entries could still be read"));
        EXPECT_TRUE(s->all().empty());  // the fresh store holds none of it until the caller says so
        EXPECT_EQ(readFile(s->damagedPath()), damagedBytes);  // reading did not touch the kept copy
        EXPECT_FALSE(fs::exists(s->damagedPath() + ".reading"));
    }
}

TEST(SqliteSalvage, ASoundDatabaseWithATableOfAnotherShapeIsTreatedAsDamaged) {
    struct Case {
        const char* name;
        const char* schema;
        std::map<std::string, std::string> readBack;
    };
    // Rows come back where columns named key and value exist, even with an extra column or no
    // primary key. Renamed columns give nothing, and neither does the view, whose table t is
    // empty.
    const Case cases[] = {
        {"other column names",
         "CREATE TABLE kv(k TEXT PRIMARY KEY, v TEXT); INSERT INTO kv VALUES('a', '1');",
         {}},
        {"an extra column",
         "CREATE TABLE kv(key TEXT PRIMARY KEY, value TEXT, extra INT NOT NULL);"
         "INSERT INTO kv VALUES('a', '12', 0), ('b', 'text', 1);",
         {{"a", "12"}, {"b", "text"}}},
        {"no primary key",
         "CREATE TABLE kv(key TEXT, value TEXT); INSERT INTO kv VALUES('a', '7');",
         {{"a", "7"}}},
        {"a view in the table's place",
         "CREATE TABLE t(x); CREATE VIEW kv AS SELECT x AS key, x AS value FROM t;",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        std::string path = dir / "profile.db";
        sql(path, c.schema);
        LogCapture capture;
        auto s = SqliteKeyValueStore::open(path, {"a", "b"});
        ASSERT_TRUE(s) << "a store of the wrong shape must not stop the game";
        EXPECT_TRUE(s->recoveredFromDamage());
        EXPECT_TRUE(fs::exists(s->damagedPath()));
        EXPECT_EQ(s->salvagedRows(), c.readBack);
        s->set("fresh", "1");
        s->flush();
        EXPECT_EQ(s->get("fresh"), "1");
        // Closes the replacement before the path is opened again, so the second open judges the
        // file on disk and must find its table in the right shape.
        s.reset();
        auto again = SqliteKeyValueStore::open(path);
        ASSERT_TRUE(again);
        EXPECT_FALSE(again->recoveredFromDamage());
        EXPECT_EQ(again->get("fresh"), "1");
    }
}

TEST(SqliteSalvage, AFileWithNothingReadableHandsBackNothing) {
    ScratchDir dir;
    std::string path = dir / "profile.db";
    // Two pages' worth of one repeated byte, with no SQLite header. The salvage count is still
    // logged, as 0.
    writeFile(path, std::string(8192, '\x5a'));
    LogCapture capture;
    auto s = SqliteKeyValueStore::open(path, {"a"});
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->recoveredFromDamage());
    EXPECT_TRUE(s->salvagedRows().empty());
    EXPECT_TRUE(capture.contains("0 entries could still be read"));
}

}  // namespace
}  // namespace engine
