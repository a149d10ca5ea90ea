// The sample fire script: level 0 with the fire key held kills the level's first monsters, and the
// dumps taken along the way show the kills and the score rising.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(FireScript, HoldingFireOnLevelZeroKillsItsFirstMonsters) {
    const fs::path dir = fs::temp_directory_path() / ("outbreak-fire-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The shipped sample, with dumps added along the way.
    const fs::path script = dir / "fire.txt";
    {
        std::ofstream out(script);
        out << ReadFile(std::string(OUTBREAK_SOURCE_DIR) + "/tests/hosts/headless/fixtures/fire.txt");
        for (int frame : {900, 1500, 2399})
            out << frame << " dump " << (dir / (std::to_string(frame) + ".json")).string() << "\n";
    }
    const std::string command = std::string(OUTBREAK_PROGRAM) +
                                " --headless --level 0 --difficulty 0 --frames 2400 --seed 3"
                                " --start-time 2026-12-23T10:00:00 --input " +
                                script.string() + " --profile " + (dir / "profile").string() + " 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    int kills = 0, score = 0;
    for (int frame : {900, 1500, 2399}) {
        const auto battle =
            nlohmann::json::parse(ReadFile(dir / (std::to_string(frame) + ".json")))["battle"];
        ASSERT_TRUE(battle.is_object()) << "frame " << frame;
        EXPECT_GE(battle["m_iKills"].get<int>(), kills) << "frame " << frame;
        EXPECT_GE(battle["m_iScore"].get<int>(), score) << "frame " << frame;
        kills = battle["m_iKills"];
        score = battle["m_iScore"];
        EXPECT_TRUE(battle["m_vAttacks"].is_array());
    }
    EXPECT_GE(kills, 2) << "the first monsters fell";
    EXPECT_GT(score, 0);
    fs::remove_all(dir);
}

}  // namespace
