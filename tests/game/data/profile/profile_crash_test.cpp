// A process killed in the middle of a save leaves a profile that loads, holding exactly the keys of
// one whole save operation: the one before or the one being written, never a mix, never nothing.
// A child process saves generation after generation of the profile on a real SQLite store and is
// killed with SIGKILL at a random moment; the parent then checks the file.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/platform/log.h"
#include "engine/store/sqlite_key_value_store.h"
#include "game/app/game_app.h"
#include "game/data/profile_store.h"
#include "tests/game/data/profile/profile_test_support.h"

namespace {

using KeyValues = std::map<std::string, std::string>;

class TempFolder {
  public:
    TempFolder() {
        char pattern[] = "/tmp/outbreak-profile-crash-XXXXXX";
        path_ = mkdtemp(pattern);
    }
    ~TempFolder() { std::filesystem::remove_all(path_); }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

// What SaveAll writes for generation g.
KeyValues SavedGeneration(unsigned g) {
    engine::MemoryKeyValueStore memory;
    engine::setStore(&memory);
    profile_test::FillProfile(g);
    GameApp::SaveAll();
    engine::setStore(nullptr);
    return memory.all();
}

KeyValues ReadStore(const std::string& path) {
    auto store = engine::SqliteKeyValueStore::open(path);
    if (!store) return {};
    EXPECT_FALSE(store->recoveredFromDamage()) << "the killed writer left a damaged database";
    return store->all();
}

// Child side: announce that the store is open, then save generation after generation, reporting
// each one that returned, until killed.
[[noreturn]] void SaveForever(const std::string& path, unsigned firstGeneration, int reportFd) {
    engine::setLogSettings({.echo = false, .capture = false});
    auto store = engine::SqliteKeyValueStore::open(path);
    if (!store) _exit(3);
    engine::setStore(store.get());
    unsigned ready = 0;
    if (write(reportFd, &ready, sizeof ready) != sizeof ready) _exit(4);
    for (unsigned g = firstGeneration;; ++g) {
        profile_test::FillProfile(g);
        GameApp::SaveAll();
        if (write(reportFd, &g, sizeof g) != sizeof g) _exit(4);
    }
}

unsigned ReadReport(int fd) {
    unsigned value = 0;
    return read(fd, &value, sizeof value) == sizeof value ? value : UINT32_MAX;
}

}  // namespace

TEST(ProfileCrash, KilledInTheMiddleOfSaveAllLeavesOneWholeSave) {
    TempFolder folder;
    const std::string path = folder.path() + "/profile.db";
    {
        auto store = engine::SqliteKeyValueStore::open(path);
        ASSERT_TRUE(store);
        engine::setStore(store.get());
        profile_test::FillProfile(1);
        GameApp::SaveAll();
        engine::setStore(nullptr);
    }
    const unsigned seed = 20260101;
    std::mt19937 rng(seed);
    unsigned stored = 1;  // the generation the file holds
    int interrupted = 0;  // rounds where the file still held the generation before the one in progress
    const int kRounds = 24;
    for (int round = 0; round < kRounds; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            SaveForever(path, stored + 1, fds[1]);
        }
        close(fds[1]);
        ASSERT_EQ(ReadReport(fds[0]), 0u) << "the child could not open the store";
        // Let a few saves complete (0..2), then kill at a random moment of the next ones.
        unsigned completed = stored;
        for (int n = std::uniform_int_distribution<int>(0, 2)(rng); n > 0; --n)
            completed = ReadReport(fds[0]);
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(0, 20000)(rng)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status))
            << "round " << round << ": the child ended on its own, status " << status;
        for (unsigned g; (g = ReadReport(fds[0])) != UINT32_MAX;) completed = g;  // reports still in the pipe
        close(fds[0]);

        KeyValues onDisk = ReadStore(path);
        ASSERT_FALSE(onDisk.empty()) << "round " << round << ": the profile was wiped";
        unsigned g = static_cast<unsigned>(profile::ParseStoredInt(onDisk["a"]));
        // Every save that returned is on disk; the one in progress is there entirely or not at all.
        ASSERT_TRUE(g == completed || g == completed + 1)
            << "round " << round << ": the file holds generation " << g << ", the last finished save was "
            << completed;
        if (g == completed) ++interrupted;
        KeyValues expected = SavedGeneration(g);
        int mixed = 0;
        for (const auto& [key, value] : expected)
            if (onDisk[key] != value) ++mixed;
        ASSERT_EQ(mixed, 0) << "round " << round << ": " << mixed << " keys of generation " << g
                            << " hold another save's value (seed " << seed << ")";

        // And it loads: the profile of that generation, unchanged by the domain checks.
        auto store = engine::SqliteKeyValueStore::open(path);
        engine::setStore(store.get());
        GameApp::ResetProfile();
        GameApp::LoadAll();
        nlohmann::json loaded = GameApp::ProfileToJson();
        profile_test::FillProfile(g);
        EXPECT_EQ(loaded, GameApp::ProfileToJson()) << "round " << round;
        engine::setStore(nullptr);
        GameApp::ResetProfile();
        stored = g;
    }
    RecordProperty("rounds_killed_during_a_save", interrupted);
}

TEST(ProfileCrash, KilledWhileWritingTheInitialProfileLeavesAllOrNothing) {
    TempFolder folder;
    const std::string path = folder.path() + "/profile.db";
    KeyValues complete;
    {
        engine::MemoryKeyValueStore memory;
        engine::setStore(&memory);
        GameApp::ResetProfile();
        GameApp::DataInit();
        engine::setStore(nullptr);
        complete = memory.all();
    }
    std::mt19937 rng(7);
    for (int round = 0; round < 12; ++round) {
        std::filesystem::remove_all(folder.path());
        std::filesystem::create_directories(folder.path());
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            engine::setLogSettings({.echo = false, .capture = false});
            auto store = engine::SqliteKeyValueStore::open(path);
            if (!store) _exit(3);
            engine::setStore(store.get());
            char ready = 'r';
            if (write(fds[1], &ready, 1) != 1) _exit(4);
            for (;;) {
                GameApp::ResetProfile();
                GameApp::DataInit();
            }
        }
        close(fds[1]);
        char ready = 0;
        ASSERT_EQ(read(fds[0], &ready, 1), 1);
        close(fds[0]);
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(0, 15000)(rng)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        KeyValues onDisk = ReadStore(path);
        EXPECT_TRUE(onDisk.empty() || onDisk == complete)
            << "round " << round << ": " << onDisk.size() << " of " << complete.size() << " keys";
    }
}
