// The command line: what is accepted, and the messages for what is not.
#include <gtest/gtest.h>

#include <ctime>

#include "hosts/headless/options.h"

namespace {

// The list holds the options alone, without the program's name in front.
hosts::ParsedOptions parse(std::vector<std::string> args) {
    return hosts::parseOptions(args);
}

// Values are given both as a separate argument and after "=", and --assets and --screenshot appear
// twice to show that repeats add up in order. The asset folders have to be real ones, because a
// folder that does not exist is refused.
TEST(Options, ReadsTheHeadlessRun) {
    auto p = parse({"--headless",
                    "--demo",
                    "--assets",
                    OUTBREAK_SOURCE_DIR "/assets",
                    "--assets=" OUTBREAK_SOURCE_DIR "/tests",
                    "--profile",
                    "/tmp/p",
                    "--seed",
                    "7",
                    "--start-time",
                    "1700000000000",
                    "--frames",
                    "90",
                    "--input",
                    "s.txt",
                    "--screenshot",
                    "60:x.png",
                    "--screenshot=5:y:z.png",
                    "--dump",
                    "d.json",
                    "--level",
                    "3",
                    "--difficulty",
                    "1",
                    "--size",
                    "400x240",
                    "--verbose"});
    ASSERT_TRUE(p.ok) << p.error;
    const auto& o = p.options;
    EXPECT_TRUE(o.headless && o.demo);
    EXPECT_EQ(o.assetDirs,
              (std::vector<std::string>{OUTBREAK_SOURCE_DIR "/assets", OUTBREAK_SOURCE_DIR "/tests"}));
    EXPECT_EQ(o.profileDir, "/tmp/p");
    EXPECT_EQ(o.seed, 7u);
    EXPECT_EQ(o.startTimeMs, 1700000000000);
    EXPECT_EQ(o.frames, 90);
    EXPECT_EQ(o.inputScript, "s.txt");
    ASSERT_EQ(o.screenshots.size(), 2u);
    // Only the first colon divides frame from file: "5:y:z.png" means frame 5 and the file
    // "y:z.png".
    EXPECT_EQ(o.screenshots[1], (std::pair<int, std::string>{5, "y:z.png"}));
    EXPECT_EQ(o.dumpFile, "d.json");
    EXPECT_EQ(o.level, 3);
    EXPECT_EQ(o.difficulty, 1);
    EXPECT_EQ(o.width, 400);
    EXPECT_EQ(o.height, 240);
    EXPECT_TRUE(o.verbose);
}

// Besides bad values, the cases cover options that depend on others: --difficulty wants --level,
// --screenshot wants --headless, and --record does not go with --headless.
TEST(Options, RefusesWhatItCannotUse) {
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    // Some values look right and still fail. 99999999999 is all digits but too big for a 32-bit
    // seed, 2026-02-30 has the right shape but is no day, and README.md exists but is not a
    // folder. The start time "0" is itself valid, so that case fails only for want of --headless.
    const Case cases[] = {
        {{"--fly"}, "unknown option '--fly'"},
        {{"--headless", "--frames"}, "--frames needs a number"},
        {{"--headless", "--frames", "-3"}, "--frames: '-3' is not a number"},
        {{"--headless", "--frames", "12x"}, "--frames: '12x' is not a number"},
        {{"--seed", "99999999999"}, "--seed: '99999999999' is not a number"},
        {{"--headless", "--screenshot", "x.png"}, "--screenshot: 'x.png' is not FRAME:FILE.png"},
        {{"--headless", "--screenshot", "4:"}, "--screenshot: '4:' is not FRAME:FILE.png"},
        {{"--start-time", "yesterday"}, "--start-time: 'yesterday' is neither"},
        {{"--start-time", "2026-02-30T10:00:00"}, "--start-time: '2026-02-30T10:00:00' is neither"},
        {{"--difficulty", "1"}, "--difficulty needs --level"},
        {{"--level", "2", "--difficulty", "5"}, "--difficulty: '5' is not 0"},
        {{"--headless", "--record", "r.txt"}, "--record records the window"},
        {{"--record"}, "--record needs a file"},
        {{"--screenshot", "1:a.png"}, "--screenshot needs --headless"},
        {{"--size", "10x10"}, "--size: '10x10' is not WxH"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--check-assets", "--dump-config"}, "--check-assets and --dump-config cannot be combined"},
        {{"--level", "30"}, "--level: '30' is not a level from 0 to 29"},
        {{"--assets", "/nonexistent"}, "--assets: '/nonexistent' is not a folder (it does not exist)"},
        {{"--assets", OUTBREAK_SOURCE_DIR "/README.md"},
         "--assets: '" OUTBREAK_SOURCE_DIR "/README.md' is not a folder"},
        {{"--verbose=yes"}, "--verbose takes no value"},
        {{"--start-time", "0"}, "--start-time needs --headless"},
        {{"--tutorial-walk", "shots"}, "--tutorial-walk needs --headless"},
        {{"--headless", "--tutorial-walk"}, "--tutorial-walk needs a folder"},
    };
    for (const Case& c : cases) {
        auto p = parse(c.args);
        EXPECT_FALSE(p.ok) << c.args.front();
        // Compares the start of the message only, so the table can leave out how a long message
        // ends.
        EXPECT_EQ(p.error.rfind(c.error, 0), 0u) << "got: " << p.error;
    }
}

TEST(Options, StartTimeIsEpochMillisecondsOrLocalTime) {
    std::tm tm{};
    // std::tm counts years from 1900 and months from 0, so 11 is December. The -1 lets mktime work
    // out whether daylight saving time applies.
    tm.tm_year = 2026 - 1900, tm.tm_mon = 11, tm.tm_mday = 23, tm.tm_hour = 10, tm.tm_isdst = -1;
    // mktime reads the fields as local time, so the expected value is right in whatever time zone
    // the test runs. It gives seconds, hence the factor 1000.
    const int64_t local = static_cast<int64_t>(std::mktime(&tm)) * 1000;
    EXPECT_EQ(hosts::parseStartTime("2026-12-23T10:00:00"), local);
    // A space may stand in for the T, and seconds may be left out, which counts as zero seconds.
    EXPECT_EQ(hosts::parseStartTime("2026-12-23 10:00"), local);
    EXPECT_EQ(hosts::parseStartTime("2026-12-23T10:00:07"), local + 7000);
    // Plain digits are milliseconds since the epoch. Zero is a proper result here and differs from
    // nullopt, which means the text was refused.
    EXPECT_EQ(hosts::parseStartTime("0"), 0);
    // A zone suffix is refused, since the written form means local time. The next two fail on
    // month 13 and on hour 24, as hours end at 23.
    EXPECT_EQ(hosts::parseStartTime("2026-12-23T10:00:00Z"), std::nullopt);
    EXPECT_EQ(hosts::parseStartTime("2026-13-01"), std::nullopt);
    EXPECT_EQ(hosts::parseStartTime("2026-12-23T24:00"), std::nullopt);
}

}  // namespace
