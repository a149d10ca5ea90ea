// The screens between battles through the real program: from the main menu into the level map and
// the weapon shop, a gun bought, upgraded and equipped, level 1 started with it; a restart reads
// the purchases back. The script lives in tests/hosts/scripts/.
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

class ShopScenario : public ProgramTest {
  protected:
    nlohmann::json Run(int frames, const std::string& script, const std::string& name) {
        std::string args = "--frames " + std::to_string(frames);
        if (!script.empty()) args += " --input " + script;
        const ProgramRun r = RunProgram(args, name);
        EXPECT_EQ(r.code, 0) << args;
        return r.dump;
    }
};

TEST_F(ShopScenario, AGunBoughtUpgradedAndEquippedInTheShopGoesIntoLevel1AndSurvivesARestart) {
    Run(2, "", "fresh");
    {
        auto store = engine::SqliteKeyValueStore::open((dir / "profile" / "profile.db").string());
        ASSERT_NE(store, nullptr);
        for (auto [key, value] :
             {std::pair{"f", "38"}, {"a", "5000"}, {"b", "50"}, {"clock4", "1"}, {"g1", "1"}})
            store->set(key, value);
        store->flush();
    }
    const nlohmann::json end =
        Run(1201, std::string(OUTBREAK_SOURCE_DIR) + "/tests/hosts/scripts/shop_level1.txt", "end");
    ASSERT_TRUE(end.is_object());
    const nlohmann::json& profile = end["profile"];
    EXPECT_EQ(profile["s_Money"], 5000 - 800 - 100) << "the gun, then one upgrade from level 0";
    EXPECT_EQ(profile["s_WeaponOwn"][4], 1);
    EXPECT_EQ(profile["s_WeaponLevel"][4], 1);
    EXPECT_EQ(profile["s_WeaponEquip"][1], 4) << "replaced the pistol";
    EXPECT_EQ(profile["use_weaponindex"], 4);
    EXPECT_EQ(end["battle"]["m_iLevel"], 1);
    EXPECT_EQ(end["battle"]["m_iGunWeapon"], 4) << "the battle starts with the gun chosen in the shop";
    bool reported = false;
    for (const auto& call : end["host"]["calls"])
        reported = reported || call["arg"] == "CommandID=250;Helmet=1012,1,800";
    EXPECT_TRUE(reported);

    // The profile is read after the comic, which a returning player taps away.
    const nlohmann::json again =
        Run(300, std::string(OUTBREAK_SOURCE_DIR) + "/tests/hosts/scripts/skip_comic.txt", "restart");
    for (const char* field :
         {"s_Money", "s_Medal", "s_WeaponOwn", "s_WeaponLevel", "s_WeaponEquip", "use_weaponindex"})
        EXPECT_EQ(again["profile"][field], profile[field]) << field;
}

}  // namespace
