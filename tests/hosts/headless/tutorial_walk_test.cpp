// A fresh install taken through the whole tutorial by the real program: the comic, the first
// login, the tutorial battle (played by the bot, which touches each step's highlighted control),
// the main menu, the level map, the activities, the weapon shop and the start of the first real
// level, every menu step touched where the dump puts its hole. Each step leaves a picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "hosts/render/image.h"

namespace {

namespace fs = std::filesystem;

TEST(TutorialWalk, AFreshInstallIsLedThroughEveryStepToTheEndOfTheTutorial) {
    const fs::path dir = fs::temp_directory_path() / ("outbreak-tutorial-walk-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "profile");
    fs::create_directories(dir / "steps");
    const std::string command = std::string(OUTBREAK_PROGRAM) +
                                " --headless --seed 1 --start-time 2026-12-23T10:00:00 --profile " +
                                (dir / "profile").string() + " --tutorial-walk " + (dir / "steps").string() +
                                " --dump " + (dir / "end.json").string() + " 2>/dev/null >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(dir / "end.json");
    std::stringstream s;
    s << in.rdbuf();
    const nlohmann::json end = nlohmann::json::parse(s.str(), nullptr, false);
    ASSERT_TRUE(end.is_object());

    EXPECT_EQ(end["profile"]["s_FirstLogin"], 38) << "the tutorial is finished";
    EXPECT_FALSE(end["tutorial"]["isNewPlayer"].get<bool>());
    EXPECT_TRUE(end["tutorial"]["overlay"].is_null());
    // The tutorial battle was won and the first real level started.
    const std::string host = end["host"].dump();
    EXPECT_NE(host.find("CommandID=300;Level=31,2"), std::string::npos);
    EXPECT_NE(host.find("CommandID=300;Level=1,0"), std::string::npos);
    // The shop steps happened: the third slot opened (step 28) and a gun equipped in it (step 29).
    EXPECT_GE(end["profile"]["s_WeaponEquip"][2].get<int>(), 2) << "the third slot holds a gun";

    // Every step showed once, each with its picture.
    for (int step = 1; step <= 36; ++step) {
        char name[32];
        std::snprintf(name, sizeof name, "step-%02d.png", step);
        const fs::path file = dir / "steps" / name;
        ASSERT_TRUE(fs::exists(file)) << name;
        if (step % 9 != 2) continue;  // a few of them looked at closely: 2, 11, 20, 29
        hosts::Image shot;
        ASSERT_TRUE(hosts::readPng(file.string(), shot)) << name;
        std::set<uint32_t> colours;
        for (int y = 0; y < shot.height; y += 4)
            for (int x = 0; x < shot.width; x += 4) {
                const engine::Color4B c = shot.at(x, y);
                colours.insert(uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b);
            }
        EXPECT_GT(colours.size(), 40u) << name << " is a picture";
    }
    fs::remove_all(dir);
}

}  // namespace
