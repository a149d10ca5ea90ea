// A week of daily sign-ins through the real program: seven runs a day apart (across New Year) on one
// profile, each tapping the day the title screen's sign-in panel offers, collect every reward once.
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

class SignInWeek : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("outbreak-sign-in-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs 1200 frames starting at `start`, tapping the comic away (a returning player may; a
    // fresh install plays it to its end, which writes the profile) and (x, 250) at frame 550;
    // returns the title screen's part of the end dump (null when the screen is not there).
    nlohmann::json Run(const std::string& start, int x, const std::string& name) {
        const fs::path script = dir / (name + ".txt");
        std::ofstream(script) << "10 tap 400 240\n550 tap " << x << " 250\n";
        const fs::path dump = dir / (name + ".json");
        std::string command = std::string(OUTBREAK_PROGRAM) +
                              " --headless --seed 1 --frames 1200 --start-time " + start + " --profile " +
                              (dir / "profile").string() + " --input " + script.string() + " --dump " +
                              dump.string() + " 2>/dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        std::ifstream in(dump);
        std::stringstream s;
        s << in.rdbuf();
        nlohmann::json all = nlohmann::json::parse(s.str(), nullptr, false);
        if (all.is_discarded() || !all.contains("scene")) return nullptr;
        for (const auto& child : all["scene"]["children"])
            if (child.contains("mainMenu")) return child["mainMenu"];
        return nullptr;
    }
    std::string Stored(const std::string& key) {
        auto store = engine::SqliteKeyValueStore::open((dir / "profile" / "profile.db").string());
        return store ? store->get(key) : "<no store>";
    }

    fs::path dir;
};

TEST_F(SignInWeek, SevenDaysInARowPayEachRewardOnce) {
    Run("2026-12-28T12:00:00", 400, "fresh");  // writes the initial profile
    {
        auto store = engine::SqliteKeyValueStore::open((dir / "profile" / "profile.db").string());
        ASSERT_NE(store, nullptr);
        store->set("f", "38");  // past the tutorial: the panel opens on its own
        // The last weapon pack obtained while an earlier one is not: the title screen raises no
        // random gift offer over the sign-in panel.
        store->set("gift_6", "1");
        store->set("a", "0");
        store->set("b", "0");
        store->flush();
    }
    const char* days[7] = {"2026-12-28T12:00:00", "2026-12-29T12:00:00", "2026-12-30T12:00:00",
                           "2026-12-31T12:00:00", "2027-01-01T12:00:00", "2027-01-02T12:00:00",
                           "2027-01-03T12:00:00"};
    for (int d = 0; d < 7; ++d) {
        nlohmann::json menu = Run(days[d], 100 + 100 * d, "day" + std::to_string(d));
        ASSERT_TRUE(menu.is_object()) << "day " << d + 1;
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(menu["daily"][i]["claimed"], i <= d) << "day " << d + 1 << " row " << i + 1;
    }
    EXPECT_EQ(Stored("a"), "1500");
    EXPECT_EQ(Stored("b"), "30");
    EXPECT_EQ(Stored("k13"), "1");
    EXPECT_EQ(Stored("k17"), "1");
    EXPECT_EQ(Stored("k11"), "1");
    EXPECT_EQ(Stored("time"), "2027-2");
    // The week is complete: the next opening, the same day, starts a new cycle at day 1.
    nlohmann::json again = Run("2027-01-03T13:00:00", 100, "again");
    ASSERT_TRUE(again.is_object());
    EXPECT_EQ(again["daily"][0]["claimed"], true);
    EXPECT_EQ(again["daily"][1]["claimed"], false);
    EXPECT_EQ(Stored("a"), "2000");
}

}  // namespace
