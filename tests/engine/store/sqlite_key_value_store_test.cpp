/*
 * Runs the SQLite store, and the XML store beside it, against real files in scratch folders. The
 * usual path is to open a store, write, end it by a clean close, a sudden exit or a kill, then
 * open the same path again and check what the second store finds. Damage tests alter the file
 * between those steps and also check the copy set aside. The clock, the log capture and the
 * environment belong to the whole process, so a change a test makes to them reaches beyond its own
 * store.
 */
#include "engine/store/sqlite_key_value_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "engine/platform/clock.h"
#include "engine/platform/log.h"
#include "engine/store/xml_key_value_store.h"
#include "tests/engine/store/store_test_util.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::ScratchDir;
using testing::writeFile;

// One round trip; name only labels a failed check.
struct OddCase {
    const char* name;
    std::string key, value;
};

std::vector<OddCase> oddCases() {
    std::string binary;
    // Bytes 1 to 255. Zero is left out because both stores run these cases and only SQLite keeps a
    // NUL.
    for (int c = 1; c < 256; ++c) binary += static_cast<char>(c);
    std::string big(1 << 20, '\0');
    // The repeating alphabet makes a lost or shifted piece visible, which a single repeated byte
    // would not: index 27 holds 'b', since 27 % 26 is 1.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 26);
    // Keys must stay distinct, because the round-trip test expects as many stored entries as there
    // are cases.
    return {
        {"quotes", "it's \"quoted\"", "'\"`"},
        {"sql", "'); DROP TABLE kv; --", "x'); DELETE FROM kv; --"},
        {"newlines", "line\nbreak\r\n", "a\r\nb\nc\r"},
        {"xml", "<entry key=\"&amp;\"/>", "&lt;&#10;]]>"},
        {"binary", binary, binary},
        {"utf8", "名字", "购买失败 ✓"},
        {"empty key", "", "empty key's value"},
        {"empty value", "empty", ""},
        {"whitespace", "  spaced key  ", "\t tab \t"},
        {"percent", "%s%d%n", "%08x"},
        {"one MiB", "big", big},
    };
}

// Every key and value, whatever its bytes, comes back exactly: at once, and after a reopen.
TEST(KeyValueStores, OddKeysAndValuesRoundTripExactly) {
    ScratchDir dir;
    auto cases = oddCases();
    {
        auto sqlite = SqliteKeyValueStore::open(dir / "profile.db");
        auto xml = BaselineXmlKeyValueStore::open(dir / "profile.xml");
        ASSERT_TRUE(sqlite && xml);
        for (KeyValueStore* s :
             {static_cast<KeyValueStore*>(sqlite.get()), static_cast<KeyValueStore*>(xml.get())}) {
            for (const auto& c : cases) {
                s->set(c.key, c.value);
                s->flush();
                EXPECT_EQ(s->get(c.key), c.value) << c.name;
                // get alone can't settle the "empty value" case, since it returns "" for a missing
                // key too.
                EXPECT_TRUE(s->has(c.key)) << c.name;
            }
        }
    }
    // The first pair of stores was closed at the end of the block above, so these values come from
    // the files and not from memory.
    auto sqlite = SqliteKeyValueStore::open(dir / "profile.db");
    auto xml = BaselineXmlKeyValueStore::open(dir / "profile.xml");
    ASSERT_TRUE(sqlite && xml);
    for (KeyValueStore* s :
         {static_cast<KeyValueStore*>(sqlite.get()), static_cast<KeyValueStore*>(xml.get())}) {
        auto all = s->all();
        // Checked before the loop, because all[c.key] below adds an entry for any key that is
        // absent.
        EXPECT_EQ(all.size(), cases.size());
        for (const auto& c : cases) {
            EXPECT_EQ(s->get(c.key), c.value) << c.name;
            EXPECT_EQ(all[c.key], c.value) << c.name;
        }
        EXPECT_EQ(s->get("missing"), "");
        EXPECT_FALSE(s->has("missing"));
    }
    // Bytes that only SQLite keeps: a NUL inside a key and a value.
    std::string withNul("a\0b", 3);
    sqlite->set(withNul, withNul);
    EXPECT_EQ(sqlite->get(withNul), withNul);
    // Shows that the key was stored at its full three bytes and not cut at the NUL, which would
    // have left "a".
    EXPECT_FALSE(sqlite->has("a"));
}

TEST(SqliteKeyValueStore, WritesAreVisibleAtOnceAndFlushOrCloseMakesThemDurable) {
    ScratchDir dir;
    {
        auto s = SqliteKeyValueStore::open(dir / "profile.db");
        ASSERT_TRUE(s);
        EXPECT_FALSE(s->recoveredFromDamage());
        s->set("money", "100");
        s->set("money", "250");
        EXPECT_EQ(s->get("money"), "250");
        s->flush();
        s->set("name", "hero");  // not flushed: the clean close commits it
    }
    auto s = SqliteKeyValueStore::open(dir / "profile.db");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->all(), (std::map<std::string, std::string>{{"money", "250"}, {"name", "hero"}}));
    EXPECT_EQ(s->lastError(), "");
}

TEST(SqliteKeyValueStore, TheOpeningCreatesMissingFolders) {
    ScratchDir dir;
    std::string path = dir / "a/b/c/profile.db";
    auto s = SqliteKeyValueStore::open(path);
    ASSERT_TRUE(s);
    EXPECT_TRUE(fs::exists(path));
}

// Runs body in a child process that ends without any clean-up (no destructors, no close).
template <class Body>
void inChild(Body body) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        body();
        // Ends the child without running destructors or returning into the test runner. A body can
        // also leave early with its own code: _exit(2) for a store that did not open makes the
        // parent's status check fail.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(SqliteKeyValueStore, FlushedValuesSurviveAProcessThatDiesWithoutClosing) {
    ScratchDir dir;
    std::string path = dir / "profile.db";
    inChild([&] {
        // release gives up ownership, so no destructor closes the store and commits on its behalf.
        auto s = SqliteKeyValueStore::open(path).release();  // never closed
        if (!s) _exit(2);
        s->set("level", "7");
        s->flush();
        // No flush follows this transaction: the outermost commit alone has to make both values
        // durable.
        s->begin();
        s->set("gold", "900");
        s->set("medal", "12");
        s->commit();
        _exit(0);
    });
    auto s = SqliteKeyValueStore::open(path);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->all(),
              (std::map<std::string, std::string>{{"gold", "900"}, {"level", "7"}, {"medal", "12"}}));
}

// A child commits some saves, then is killed with SIGKILL in the middle of a long transaction
// (nested, with its inner level already committed and megabytes of it spilled to disk). The
// reopened store holds every committed value and nothing of the unfinished transaction.
TEST(SqliteKeyValueStore, AKillInTheMiddleOfATransactionKeepsCommittedSavesAndDropsTheRest) {
    ScratchDir dir;
    std::string path = dir / "profile.db";
    // The child uses this pipe to say that its transaction is under way. Without it the parent
    // could kill too early and prove nothing.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(ready[0]);
        auto s = SqliteKeyValueStore::open(path).release();
        if (!s) _exit(2);
        for (int save = 0; save < 3; ++save) {
            // Ends with each pass of the loop, so every save is a separate committed transaction
            // of 100 keys.
            StoreTransaction t(*s);
            for (int k = 0; k < 100; ++k)
                s->set("save" + std::to_string(save) + "." + std::to_string(k), "done");
        }
        s->set("money", "500");
        s->flush();

        // Two levels deep: the commit after "inner" only steps back to the first level, so that
        // value remains pending like the rest.
        s->begin();
        s->begin();
        s->set("inner", "committed only inside");
        s->commit();
        s->set("money", "999999");
        std::string filler(4096, 'x');
        for (int k = 0; k < 3000; ++k) s->set("pending." + std::to_string(k), filler);  // ~12 MiB
        char byte = 1;
        if (write(ready[1], &byte, 1) != 1) _exit(3);
        pause();  // killed here
        _exit(4);
    }
    // The parent must drop its own write end. If the child dies early, read then returns 0 and the
    // check fails, instead of waiting forever.
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    // Measured while the child is paused and still alive, so the pending pages are known to be on
    // disk before the kill.
    EXPECT_GT(fs::file_size(path + "-wal"), 1u << 20) << "the transaction should have spilled to the WAL";
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // Tells a real kill from a child that ended by itself, for example with code 3 or 4.
    ASSERT_TRUE(WIFSIGNALED(status));

    auto s = SqliteKeyValueStore::open(path);
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->recoveredFromDamage());
    auto all = s->all();
    // Three saves of 100 keys plus "money" make 301.
    EXPECT_EQ(all.size(), 301u);
    EXPECT_EQ(all["save2.99"], "done");
    EXPECT_EQ(s->get("money"), "500");
    EXPECT_FALSE(s->has("inner"));
    EXPECT_FALSE(s->has("pending.0"));
}

// Follows the depth through the calls: two begins give 2, the first commit 1, the second 0, and
// the extra commit leaves it at 0. Only the step from 1 to 0 lets another connection see "a".
TEST(SqliteKeyValueStore, OnlyTheOutermostCommitWrites) {
    ScratchDir dir;
    std::string path = dir / "profile.db";
    auto s = SqliteKeyValueStore::open(path);
    ASSERT_TRUE(s);
    s->set("before", "1");  // unflushed writes before a transaction are committed on their own
    s->begin();
    s->begin();
    s->set("a", "1");
    s->flush();  // deferred to the outer commit
    s->commit();
    EXPECT_EQ(s->transactionDepth(), 1);
    {
        // A second connection sees only what is committed.
        auto other = SqliteKeyValueStore::open(path);
        ASSERT_TRUE(other);
        EXPECT_EQ(other->get("before"), "1");
        EXPECT_FALSE(other->has("a"));
    }
    s->commit();
    s->commit();  // an unmatched commit is ignored
    EXPECT_EQ(s->transactionDepth(), 0);
    auto other = SqliteKeyValueStore::open(path);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->get("a"), "1");
}

TEST(SqliteKeyValueStore, ClosingInsideATransactionDropsItsWrites) {
    ScratchDir dir;
    std::string path = dir / "profile.db";
    // Outlives the inner block, because the message is logged when the store closes there.
    LogCapture capture;
    {
        auto s = SqliteKeyValueStore::open(path);
        ASSERT_TRUE(s);
        s->set("kept", "1");
        // begin commits the unflushed "kept" on its own first, which is why that value survives
        // while "dropped" does not.
        s->begin();
        s->set("dropped", "1");
    }
    EXPECT_TRUE(capture.contains("closed inside an open transaction"));
    auto s = SqliteKeyValueStore::open(path);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->all(), (std::map<std::string, std::string>{{"kept", "1"}}));
}

// Builds a healthy store with enough keys to span many pages, closed cleanly (WAL checkpointed).
void makeStore(const std::string& path, int keys) {
    auto s = SqliteKeyValueStore::open(path);
    ASSERT_TRUE(s);
    StoreTransaction t(*s);
    // With 2000 keys the values alone take 400000 bytes, about 98 pages of 4096, so the damage
    // cases have plenty of pages to hit.
    for (int k = 0; k < keys; ++k) s->set("key" + std::to_string(k), std::string(200, 'v'));
}

TEST(SqliteKeyValueStore, ADamagedFileIsSetAsideReportedAndReplaced) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> damage;
    };
    std::vector<Case> cases = {
        {"garbage", [](const std::string& p) { writeFile(p, std::string(8192, '\x5a') + "not a database"); }},
        {"truncated",
         [](const std::string& p) {
             makeStore(p, 2000);
             fs::resize_file(p, fs::file_size(p) / 2);
         }},
        {"free-list count off (only the integrity check sees it)",
         [](const std::string& p) {
             makeStore(p, 2000);
             std::string bytes = readFile(p);
             // The lowest of the four count bytes. The pages holding the rows are untouched, so
             // reading them would not reveal the mismatch.
             bytes[39] = 7;  // header: total free-list pages, big-endian at offset 36
             writeFile(p, bytes);
         }},
        {"scribbled pages",
         [](const std::string& p) {
             makeStore(p, 2000);
             std::string bytes = readFile(p);
             // Overwrites bytes 12288 to 20479, the fourth and fifth pages, and leaves the header
             // in the first page as it was.
             for (size_t i = 4096 * 3; i < 4096 * 5 && i < bytes.size(); ++i) bytes[i] = '\x7f';
             writeFile(p, bytes);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        std::string path = dir / "profile.db";
        c.damage(path);
        std::string damagedBytes = readFile(path);

        LogCapture capture;
        auto s = SqliteKeyValueStore::open(path);
        ASSERT_TRUE(s);
        EXPECT_TRUE(s->recoveredFromDamage());
        // rfind from position 0 can match only at the start, so a result of 0 means the path has
        // this prefix.
        EXPECT_EQ(s->damagedPath().rfind(path + ".damaged-", 0), 0u) << s->damagedPath();
        EXPECT_EQ(readFile(s->damagedPath()), damagedBytes);  // kept byte for byte
        EXPECT_TRUE(capture.contains("is damaged")) << capture.lines().size();
        EXPECT_TRUE(capture.contains(s->damagedPath()));
        EXPECT_TRUE(s->all().empty());

        s->set("fresh", "yes");
        s->flush();
        // The replacement is closed before reopening: it must now pass as a sound store, with no
        // second recovery.
        s.reset();
        auto again = SqliteKeyValueStore::open(path);
        ASSERT_TRUE(again);
        EXPECT_FALSE(again->recoveredFromDamage());
        EXPECT_EQ(again->get("fresh"), "yes");
    }
}

// With the clock held still, a name built from the time alone would be the same twice, and the
// second file set aside could replace the first.
TEST(SqliteKeyValueStore, TwoDamagedFilesInTheSameSecondAreBothKept) {
    ManualClock frozen(1700000000000);
    setClock(&frozen);
    ScratchDir dir;
    std::string path = dir / "profile.db";
    std::vector<std::string> setAside;
    for (const char* junk : {"first junk file......", "second junk file....."}) {
        writeFile(path, std::string(junk) + std::string(4096, '#'));
        LogCapture quiet;
        auto s = SqliteKeyValueStore::open(path);
        ASSERT_TRUE(s);
        setAside.push_back(s->damagedPath());
    }
    setClock(nullptr);
    ASSERT_EQ(setAside.size(), 2u);
    EXPECT_NE(setAside[0], setAside[1]);
    EXPECT_EQ(readFile(setAside[0]).substr(0, 5), "first");
    EXPECT_EQ(readFile(setAside[1]).substr(0, 6), "second");
}

TEST(SqliteKeyValueStore, AFileThatCannotBeOpenedIsLeftAloneAndGivesNoStore) {
    ScratchDir dir;
    std::string path = dir / "profile.db";
    // A path that can't be opened is not treated as damage: open returns null, and the folder is
    // neither renamed nor replaced.
    fs::create_directories(path);  // a folder where the file should be
    LogCapture capture;
    EXPECT_EQ(SqliteKeyValueStore::open(path), nullptr);
    EXPECT_TRUE(capture.contains("cannot open"));
    EXPECT_TRUE(fs::is_directory(path));
    for (const auto& entry : fs::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().string().find("damaged"), std::string::npos);
}

TEST(SqliteKeyValueStore, DefaultPathFollowsXdgDataHomeThenHome) {
    // Copied into strings because setenv may invalidate the pointer getenv returned. hadXdg keeps
    // an unset variable apart from an empty one.
    std::string oldXdg = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    bool hadXdg = std::getenv("XDG_DATA_HOME") != nullptr;
    std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", "/home/player", 1);
    setenv("XDG_DATA_HOME", "/data", 1);
    EXPECT_EQ(defaultStorePath(), "/data/outbreak/profile.db");
    // A relative value is passed over, and the path falls back to HOME just as when the variable
    // is unset.
    setenv("XDG_DATA_HOME", "relative/ignored", 1);
    EXPECT_EQ(defaultStorePath(), "/home/player/.local/share/outbreak/profile.db");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(defaultStorePath(), "/home/player/.local/share/outbreak/profile.db");
    setenv("HOME", oldHome.c_str(), 1);
    if (hadXdg) setenv("XDG_DATA_HOME", oldXdg.c_str(), 1);
}

TEST(BaselineXmlKeyValueStore, RewritesTheWholeFileOnEachFlushOrOutermostCommit) {
    ScratchDir dir;
    std::string path = dir / "store.xml";
    auto s = BaselineXmlKeyValueStore::open(path);
    ASSERT_TRUE(s);
    s->set("a", "1");
    EXPECT_FALSE(fs::exists(path));
    s->flush();
    s->begin();
    s->set("b", "2");
    s->flush();
    s->commit();
    // One write comes from the flush outside the transaction and one from the commit; the flush
    // between begin and commit adds none.
    EXPECT_EQ(s->writeCount(), 2);
    EXPECT_FALSE(fs::exists(path + ".tmp"));
    auto again = BaselineXmlKeyValueStore::open(path);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->all(), (std::map<std::string, std::string>{{"a", "1"}, {"b", "2"}}));

    // The closing store tag is missing. Unlike the SQLite store, which starts afresh, this one
    // gives no store at all and logs the path.
    writeFile(path, "<store><entry key=\"a\" value=\"1\"/>");  // cut short
    LogCapture capture;
    EXPECT_EQ(BaselineXmlKeyValueStore::open(path), nullptr);
    EXPECT_TRUE(capture.contains(path));
}

}  // namespace
}  // namespace engine
