// The end of a battle through the real program: a victory of level 0, played by the autoplay bot
// through the on-screen controls, ends in the graded result, pays and opens level 1, and a restart
// with the same profile reads it back; a scripted defeat (standing still until dead, then declining
// the revive) shows the defeat and saves no grade. The defeat script lives in tests/hosts/scripts/.
// The victory is played by the bot rather than a fixed script: a recorded play falls out of step
// with every change to the monsters, weapons, objects or maps, while the bot reads the live battle.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/store/sqlite_key_value_store.h"

namespace {

namespace fs = std::filesystem;

const std::string kScripts = std::string(OUTBREAK_SOURCE_DIR) + "/tests/hosts/scripts/";

class BattleEndScenario : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("outbreak-battle-end-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    /// Runs the program headless in `level` with the shared profile; returns the end dump.
    nlohmann::json Run(int level, int frames, const std::string& script, const std::string& name,
                       const std::string& extra = {}) {
        const fs::path dump = dir / (name + ".json");
        std::string command = std::string(OUTBREAK_PROGRAM) + " --headless --level " + std::to_string(level) +
                              " --difficulty 0 --seed 1 --start-time 2026-12-23T10:00:00 --frames " +
                              std::to_string(frames) + " --profile " + (dir / "profile").string() +
                              " --dump " + dump.string();
        if (!script.empty()) command += " --input " + script;
        if (!extra.empty()) command += " " + extra;
        command += " 2>/dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        std::ifstream in(dump);
        std::stringstream s;
        s << in.rdbuf();
        return nlohmann::json::parse(s.str(), nullptr, false);
    }
    /// A player past the tutorial: the first run writes the initial profile, then the tutorial
    /// step is set to its end (a fresh install would otherwise be written anew at every start).
    void PastTheTutorial() {
        Run(0, 2, "", "fresh");
        auto store = engine::SqliteKeyValueStore::open((dir / "profile" / "profile.db").string());
        ASSERT_NE(store, nullptr);
        store->set("f", "38");
        store->flush();
    }

    fs::path dir;
};

TEST_F(BattleEndScenario, APlayedVictoryOfLevel0IsGradedPaidSavedAndReadBack) {
    PastTheTutorial();
    nlohmann::json end = Run(0, 20000, "", "victory", "--autoplay");
    ASSERT_TRUE(end.is_object());
    const nlohmann::json& battle = end["battle"];
    ASSERT_TRUE(battle.is_object()) << "the battle was left before its end was seen";
    const nlohmann::json& hud = battle["hud"];
    ASSERT_GT(hud["m_iKills"].get<int>(), 0) << "level 0 is won by its kills";
    ASSERT_EQ(hud["resultLayer"], "win")
        << "kills " << hud["m_iKills"] << ", targets " << hud["targets"].dump() << ", hero x "
        << battle["m_fHeroX"] << " in section " << battle["m_iMapIndex"];
    ASSERT_TRUE(hud["grade"].is_string());
    const nlohmann::json& profile = end["profile"];
    const int stars = profile["s_LevelStar"][0];
    EXPECT_GE(stars, 1);
    EXPECT_LE(stars, 5);
    EXPECT_EQ(profile["s_LevelOpen"][1], 1);
    EXPECT_EQ(hud["medalsWon"], 3);
    const int medals = profile["s_Medal"];
    const int money = profile["s_Money"];

    // A restart with the same profile reads it all back.
    nlohmann::json again = Run(1, 2, "", "restart");
    ASSERT_TRUE(again.is_object());
    EXPECT_EQ(again["profile"]["s_LevelStar"][0], stars);
    EXPECT_EQ(again["profile"]["s_LevelOpen"][1], 1);
    EXPECT_EQ(again["profile"]["s_Medal"], medals);
    EXPECT_EQ(again["profile"]["s_Money"], money);
}

TEST_F(BattleEndScenario, AScriptedDefeatShowsTheDefeatAndSavesNoGrade) {
    PastTheTutorial();
    nlohmann::json end = Run(0, 9000, kScripts + "defeat_level0.txt", "defeat");
    ASSERT_TRUE(end.is_object());
    const nlohmann::json& battle = end["battle"];
    ASSERT_TRUE(battle.is_object());
    const nlohmann::json& hud = battle["hud"];
    EXPECT_EQ(hud["m_bUnhurt"], false) << "standing still, the level's monsters hurt the hero";
    ASSERT_EQ(hud["resultLayer"], "lose")
        << "health " << battle["m_iHp"] << ", revive dialog " << hud["reviveDialog"];
    EXPECT_TRUE(hud["grade"].is_null());
    EXPECT_FALSE(hud["reviveDialog"]);
    const nlohmann::json& profile = end["profile"];
    EXPECT_EQ(profile["s_LevelStar"][0], 0);
    EXPECT_EQ(profile["s_LevelOpen"][1], 0);
    EXPECT_EQ(profile["s_Medal"], 20) << "declining the revive costs nothing";
    bool reported = false;
    for (const auto& call : end["host"]["calls"])
        if (call["arg"] == "CommandID=300;Level=1,1") reported = true;
    EXPECT_TRUE(reported) << end["host"].dump();
}

}  // namespace
