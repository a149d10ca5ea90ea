// The program with a damaged profile: it plays on, and the first screen tells the player.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string and no error, so callers check for emptiness
// where the file must exist.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(ProfileNotice, ADamagedProfileIsToldOnTheFirstScreenUntilThePlayerTapsOk) {
    const fs::path dir = fs::temp_directory_path() / ("outbreak-notice-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    struct Case {
        const char* name;
        const char* script;  // "" for none
        bool boxAtTheEnd;
    };
    // Both cases start from the same damage and run 40 frames; they differ only in the tap at
    // frame 20, which leaves time for the box to go before the dump at the end.
    for (const Case& c : {Case{"shown", "", true}, Case{"dismissed", "20 tap 400 165\n", false}}) {
        SCOPED_TRACE(c.name);
        const fs::path profile = dir / c.name;
        fs::create_directories(profile);
        // The file exists and has a plausible size, but holds nothing except the letter Z. The
        // stream is a temporary, so it is closed before the program starts.
        std::ofstream(profile / "profile.db", std::ios::binary) << std::string(8192, 'Z');
        std::string command = std::string(OUTBREAK_PROGRAM) + " --headless --frames 40 --seed 3 --profile " +
                              profile.string() + " --dump " + (profile / "dump.json").string();
        if (*c.script) {
            std::ofstream(profile / "tap.script") << c.script;
            command += " --input " + (profile / "tap.script").string();
        }
        command += " 2>" + (profile / "log.txt").string() + " >/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << "a damaged profile must not stop the game";
        const std::string dump = ReadAll(profile / "dump.json");
        ASSERT_FALSE(dump.empty());
        // Compares two booleans, so one line demands the box in the first case and its absence in
        // the second.
        EXPECT_EQ(dump.find("\"ProfileNoticeBox\"") != std::string::npos, c.boxAtTheEnd);
        if (c.boxAtTheEnd) EXPECT_NE(dump.find("Your saved game was damaged"), std::string::npos);
        const std::string log = ReadAll(profile / "log.txt");
        // Only the beginning of the copy's name is checked, up to "damaged-". The log must tell of
        // the copy in both cases, whether or not the box was tapped away.
        EXPECT_NE(log.find("the damaged copy was kept at " + (profile / "profile.db.damaged-").string()),
                  std::string::npos)
            << log;
    }
    fs::remove_all(dir);
}

}  // namespace
