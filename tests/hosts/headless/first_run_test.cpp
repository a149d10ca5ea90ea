// A first run of the real program on an empty profile folder: the comic plays to its end, the
// first-login title shows, and the tutorial battle starts; screenshots of each are pictures. The
// opening dialogue of level 0 is shown the same way.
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

class FirstRun : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("outbreak-first-run-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "profile");  // an empty folder: a fresh install
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the program for `frames` with a screenshot and a dump at each of `at`.
    void Run(const std::string& extra, int frames, std::initializer_list<int> at) {
        const fs::path script = dir / "script.txt";
        {
            std::ofstream out(script);
            for (int f : at)
                out << f << " screenshot " << (dir / (std::to_string(f) + ".png")).string() << "\n"
                    << f << " dump " << (dir / (std::to_string(f) + ".json")).string() << "\n";
        }
        const std::string command = std::string(OUTBREAK_PROGRAM) +
                                    " --headless --seed 5 --start-time 2026-12-23T10:00:00 --frames " +
                                    std::to_string(frames) + " --profile " + (dir / "profile").string() +
                                    " " + extra + " --input " + script.string() + " 2>/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    nlohmann::json Dump(int frame) {
        std::ifstream in(dir / (std::to_string(frame) + ".json"));
        std::stringstream s;
        s << in.rdbuf();
        return nlohmann::json::parse(s.str(), nullptr, false);
    }
    // The kinds of the running scene's direct children.
    static std::set<std::string> Kinds(const nlohmann::json& dump) {
        std::set<std::string> kinds;
        for (const auto& child : dump["scene"]["children"]) kinds.insert(child.value("kind", ""));
        return kinds;
    }
    // A picture, not a blank screen: many colours and some light (a dialogue dims the battle).
    void ExpectPicture(int frame) {
        hosts::Image shot;
        ASSERT_TRUE(hosts::readPng((dir / (std::to_string(frame) + ".png")).string(), shot)) << frame;
        std::set<uint32_t> colours;
        double light = 0;
        for (int y = 0; y < shot.height; y += 4)
            for (int x = 0; x < shot.width; x += 4) {
                const engine::Color4B c = shot.at(x, y);
                colours.insert(uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b);
                light += (c.r + c.g + c.b) / 3.0;
            }
        EXPECT_GT(colours.size(), 40u) << "frame " << frame;
        EXPECT_GT(light / double(colours.empty() ? 1 : (shot.width / 4) * (shot.height / 4)), 20.0)
            << "frame " << frame;
    }

    fs::path dir;
};

TEST_F(FirstRun, AFreshInstallGoesFromTheComicThroughTheFirstLoginIntoTheTutorialBattle) {
    Run("", 1200, {120, 600, 1015, 1190});
    const nlohmann::json comic = Dump(120), later = Dump(600), login = Dump(1015), battle = Dump(1190);
    ASSERT_TRUE(comic.is_object() && later.is_object() && login.is_object() && battle.is_object());

    EXPECT_EQ(comic["comic"]["part"], 1);
    EXPECT_EQ(comic["comic"]["canPress"], false) << "a fresh install cannot skip";
    EXPECT_EQ(later["comic"]["part"], 4);
    EXPECT_TRUE(Kinds(comic).count("ComicLayer"));
    EXPECT_TRUE(Kinds(login).count("ccbFirstLogin"));
    EXPECT_EQ(battle["battle"]["m_iLevel"], -2) << "the tutorial battle";
    EXPECT_EQ(battle["profile"]["s_FirstLogin"], 1) << "the tutorial's first step is shown";
    EXPECT_NE(battle["host"].dump().find("CommandID=300;Level=31,0"), std::string::npos);
    EXPECT_TRUE(fs::exists(dir / "profile" / "profile.db")) << "the initial profile was written";
    for (int frame : {120, 600, 1015, 1190}) ExpectPicture(frame);
}

TEST_F(FirstRun, LevelZeroOpensWithADialogueLine) {
    Run("--level 0 --difficulty 0", 440, {430});
    const nlohmann::json dump = Dump(430);
    ASSERT_TRUE(dump.is_object());
    const nlohmann::json& plot = dump["battle"]["plot"];
    EXPECT_EQ(plot["open"], true);
    EXPECT_EQ(plot["moment"], 1);
    EXPECT_FALSE(plot["text"].get<std::string>().empty()) << "the line is being typed";
    ExpectPicture(430);
}

}  // namespace
