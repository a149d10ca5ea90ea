// A boss level started headless with --level and won by the autoplay bot with a prepared profile
// (a player past the tutorial, his best gun fully upgraded, a bag of heal boxes): the boss dies by
// the bot's shots, the reward boxes rain and the result screen shows the victory.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/store/sqlite_key_value_store.h"
#include "program_run.h"

namespace {

namespace fs = std::filesystem;

using BossLevelRun = ProgramTest;

TEST_F(BossLevelRun, TheBotShootsTheBossOfLevel5DeadWithAStrongProfile) {
    RunProgram("--level 5 --frames 2");  // writes a fresh profile
    {
        auto store = engine::SqliteKeyValueStore::open((dir / "profile" / "profile.db").string());
        ASSERT_NE(store, nullptr);
        // Tutorial done; gun 12 owned, at level 5, with rounds, in the gun slot; 99 heal boxes.
        for (auto [key, value] : {std::pair{"f", "37"},
                                  {"k12", "1"},
                                  {"j12", "5"},
                                  {"i12", "100000"},
                                  {"l1", "12"},
                                  {"equip1", "12"},
                                  {"use_", "12"},
                                  {"e", "99"}})
            store->set(key, value);
        store->flush();
    }
    const ProgramRun r = RunProgram("--autoplay --level 5");  // to the result screen (at most ten minutes)
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("autoplay: level 5 normal won in "), std::string::npos) << r.out;
    ASSERT_TRUE(r.dump.is_object());
    const nlohmann::json& battle = r.dump["battle"];
    EXPECT_EQ(battle["m_bBossBoxOpen"], true) << "won through the boss's death";
    EXPECT_EQ(battle["m_iBoxesLanded"], 16);
    EXPECT_EQ(battle["hud"]["resultLayer"], "win");
}

}  // namespace
