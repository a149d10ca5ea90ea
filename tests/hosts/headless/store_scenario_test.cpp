// The in-battle store through the real program: level 4 is started with 150 medals, the HUD's
// store button opens the store, the pack on its page is bought and the store closed, and the
// battle goes on; a restart reads the purchase back. The script lives in tests/hosts/scripts/.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "program_run.h"

#include "engine/store/sqlite_key_value_store.h"

namespace {

namespace fs = std::filesystem;

class StoreScenario : public ProgramTest {
  protected:
    nlohmann::json Run(const std::string& level, int frames, const std::string& script,
                       const std::string& name) {
        std::string args = level + " --frames " + std::to_string(frames);
        if (!script.empty()) args += " --input " + script;
        const ProgramRun r = RunProgram(args, name);
        EXPECT_EQ(r.code, 0) << args;
        return r.dump;
    }
};

TEST_F(StoreScenario, APackBoughtInTheBattlesStoreIsKeptAndTheBattleGoesOn) {
    Run(" --level 0 --difficulty 0", 2, "", "fresh");
    {
        auto store = engine::SqliteKeyValueStore::open((dir / "profile" / "profile.db").string());
        ASSERT_NE(store, nullptr);
        for (auto [key, value] : {std::pair{"f", "38"}, {"a", "500"}, {"b", "150"}}) store->set(key, value);
        store->flush();
    }
    const nlohmann::json end =
        Run(" --level 4 --difficulty 0", 520,
            std::string(OUTBREAK_SOURCE_DIR) + "/tests/hosts/scripts/store_level4.txt", "end");
    ASSERT_TRUE(end.is_object());
    const nlohmann::json& profile = end["profile"];
    EXPECT_EQ(profile["s_Medal"], 50);
    EXPECT_EQ(profile["s_Money"], 2500) << "the pack's gold bonus";
    EXPECT_EQ(profile["s_Getgift"][0], 1);
    EXPECT_EQ(profile["s_WeaponOwn"][11], 1);
    bool reported = false;
    for (const auto& call : end["host"]["calls"])
        reported = reported || call["arg"] == "CommandID=250;Helmet=1026,1,100";
    EXPECT_TRUE(reported);
    const nlohmann::json& battle = end["battle"];
    EXPECT_EQ(battle["offers"]["store"]["open"], false);
    EXPECT_EQ(battle["offers"]["store"]["pack"], 1) << "the next pack is on the page";
    EXPECT_EQ(battle["m_bPaused"], false);
    EXPECT_GT(battle["m_fHeroX"].get<float>(), 300.0f) << "the hero walked on after the store closed";

    // The profile is read after the comic, which a returning player taps away.
    const nlohmann::json again =
        Run("", 300, std::string(OUTBREAK_SOURCE_DIR) + "/tests/hosts/scripts/skip_comic.txt", "restart");
    for (const char* field :
         {"s_Money", "s_Medal", "s_Getgift", "s_WeaponOwn", "s_WeaponClock", "s_BulletNum"})
        EXPECT_EQ(again["profile"][field], profile[field]) << field;
}

}  // namespace
