// A damaged profile store: what still reads and passes the load-time checks is kept, the rest
// starts as a fresh install's, and a notice waits for the first screen.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "engine/platform/log.h"
#include "engine/store/sqlite_key_value_store.h"
#include "game/app/game_app.h"
#include "game/data/items_configs.h"
#include "game/data/profile_recovery.h"
#include "game/data/profile_store.h"
#include "tests/game/data/profile/profile_test_support.h"

namespace {

namespace fs = std::filesystem;

struct Scratch {
    Scratch() {
        std::string pattern = (fs::temp_directory_path() / "outbreak-salvage-XXXXXX").string();
        if (mkdtemp(pattern.data())) dir = pattern;
        profile::ResetRecoveryState();
        GameApp::ResetProfile();
        const std::string language = R"(<r><language id="1026" info="Gunner"/></r>)";
        ItemsConfigs::GetInstance()->initFromMemory(ConfigTable::Language, language.data(), language.size());
    }
    ~Scratch() {
        engine::setStore(nullptr);
        GameApp::ResetProfile();
        profile::ResetRecoveryState();
        std::error_code error;
        fs::remove_all(dir, error);
    }
    std::string path() const { return dir + "/profile.db"; }
    std::string dir;
};

// The whole profile of a player well into the game, as the store holds it.
std::map<std::string, std::string> SavePlayedProfile(const std::string& path) {
    profile_test::FillProfile(4242);
    GameApp::s_FirstLogin = 37;
    auto store = engine::SqliteKeyValueStore::open(path);
    engine::setStore(store.get());
    GameApp::SaveAll();
    GameApp::SaveGuide();
    GameApp::SaveTime("2026-300");
    store->set("name", "Kaito");
    store->flush();
    engine::setStore(nullptr);
    GameApp::ResetProfile();
    return store->all();
}

// What a fresh install's profile stores under each key.
std::map<std::string, std::string> InitialValues() {
    engine::MemoryKeyValueStore memory;
    engine::setStore(&memory);
    GameApp::ResetProfile();
    GameApp::SaveAll();
    engine::setStore(nullptr);
    return memory.all();
}

void ScribbleOnePage(const std::string& path, size_t page) {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(page * 4096));
    std::string junk(4096, '\x7f');
    f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
}

}  // namespace

TEST(ProfileSalvage, OnlyValuesTheLoaderWouldTakeUnchangedAreKept) {
    struct Case {
        const char* key;
        const char* value;
        bool kept;
    };
    const Case cases[] = {
        {"a", "500", true},          {"a", "-5", false},    // gold is never below 0
        {"h3", "4", true},           {"h3", "9", false},    // grades are 0..5
        {"l0", "13", true},          {"l0", "4", false},    // slot 0 holds a special weapon
        {"use_", "2", false},        {"use_", "19", true},  // the starting weapon is a gun
        {"k5", "1x", false},         {"k5", " 1", false},   // only plain decimal text
        {"_e", "1", true},           {"_e", "2", false},    // the VIP flag is 0 or 1
        {"f", "12", true},           {"f", "-1", false},    // the tutorial step
        {"time", "2026-45", true},   {"time", "2026-045", false},
        {"name", "Kaito", true},     {"name", "bad\x01name", false},
        {"name", "\xff\xfe", false}, {"nonsense", "1", false},  // a key the profile never reads
    };
    for (const Case& c : cases) {
        std::map<std::string, std::string> kept = profile::SalvageableRows({{c.key, c.value}});
        EXPECT_EQ(kept.count(c.key) == 1, c.kept) << c.key << " = " << c.value;
    }
    EXPECT_EQ(GameApp::s_Money, 0) << "judging leaves the in-memory profile as it was at start";
}

TEST(ProfileSalvage, ADamagedStoreKeepsWhatReadsAndStartsTheRestAsAFreshInstall) {
    Scratch scratch;
    const std::map<std::string, std::string> saved = SavePlayedProfile(scratch.path());
    const std::map<std::string, std::string> initial = InitialValues();
    ScribbleOnePage(scratch.path(), 2);

    engine::LogCapture log;
    auto store = profile::OpenStore(scratch.path());
    ASSERT_TRUE(store);
    ASSERT_TRUE(profile::PendingNotice());
    const profile::StoreNotice notice = *profile::PendingNotice();
    EXPECT_EQ(notice.kind, profile::StoreNotice::Kind::Salvaged);
    EXPECT_TRUE(fs::exists(notice.damagedPath));
    EXPECT_TRUE(log.contains("the damaged copy was kept at " + notice.damagedPath));
    EXPECT_GT(notice.kept, saved.size() / 2);
    EXPECT_LT(notice.kept, saved.size()) << "the scribbled page held some rows";

    // Every key holds what the player had, or, where that was lost, a fresh install's value.
    size_t kept = 0;
    for (const auto& [key, value] : store->all()) {
        if (value == saved.at(key)) {
            ++kept;
            continue;
        }
        if (key == "name") {
            EXPECT_EQ(value, "Gunner");
        } else if (initial.count(key)) {
            EXPECT_EQ(value, initial.at(key)) << key;
        } else {
            ADD_FAILURE() << "unexpected key " << key;
        }
    }
    EXPECT_GE(kept, notice.kept);  // a lost key whose saved value was the initial one matches too

    // The game then loads that profile: the tutorial step, if it survived, leads to LoadAll.
    engine::setStore(store.get());
    GameApp::LoadFirstLogin();
    GameApp::DataInit2();
    EXPECT_EQ(GameApp::s_Money, store->has("a") && store->get("a") == saved.at("a") ? 4242 : 0);
    nlohmann::json loaded = GameApp::ProfileToJson();
    GameApp::ResetProfile();
    GameApp::LoadFirstLogin();
    GameApp::LoadAll();
    EXPECT_EQ(GameApp::ProfileToJson(), loaded);
}

TEST(ProfileSalvage, AStoreOfTheWrongShapeIsSalvagedAndALostTutorialStepKeepsTheRest) {
    Scratch scratch;
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(scratch.path().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE kv(key TEXT PRIMARY KEY, value TEXT, note TEXT);"
                           "INSERT INTO kv VALUES('a', '777', ''), ('b', '55', ''), ('h0', '3', ''), "
                           "('h1', '42', 'out of range');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    engine::LogCapture log;
    auto store = profile::OpenStore(scratch.path());
    ASSERT_TRUE(store) << "the game no longer stops on such a file";
    EXPECT_TRUE(log.contains("wrong shape"));
    ASSERT_TRUE(profile::PendingNotice());
    EXPECT_EQ(profile::PendingNotice()->kept, 3u);

    // No "f" survived: the comic's end finds tutorial step 0, and loads the salvage instead of
    // writing the initial profile over it.
    engine::setStore(store.get());
    GameApp::LoadFirstLogin();
    EXPECT_EQ(GameApp::s_FirstLogin, 0);
    GameApp::DataInit();
    EXPECT_EQ(GameApp::s_Money, 777);
    EXPECT_EQ(GameApp::s_Medal, 55);
    EXPECT_EQ(GameApp::s_LevelStar[0], 3);
    EXPECT_EQ(GameApp::s_LevelStar[1], 0);
    EXPECT_EQ(GameApp::s_GrenadeNum, 1) << "lost keys read as a fresh install's values, not as 0";
    EXPECT_EQ(store->get("a"), "777");
    EXPECT_EQ(store->get("name"), "Gunner");
}

TEST(ProfileSalvage, NothingReadableStartsAFreshInstallAndStillTellsThePlayer) {
    Scratch scratch;
    std::ofstream(scratch.path(), std::ios::binary) << std::string(8192, 'Z');
    engine::LogCapture log;
    auto store = profile::OpenStore(scratch.path());
    ASSERT_TRUE(store);
    EXPECT_TRUE(store->all().empty());
    EXPECT_FALSE(profile::SalvagedThisRun());
    ASSERT_TRUE(profile::PendingNotice());
    EXPECT_EQ(profile::PendingNotice()->kept, 0u);
    EXPECT_TRUE(log.contains("starts as a fresh install"));
    engine::setStore(store.get());
    GameApp::LoadFirstLogin();
    GameApp::DataInit();
    EXPECT_EQ(store->get("b"), "20") << "the initial profile was written";
    EXPECT_TRUE(profile::TakeNotice());
    EXPECT_FALSE(profile::PendingNotice()) << "the notice is shown once";
}
