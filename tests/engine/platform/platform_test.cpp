#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "engine/platform/clock.h"
#include "engine/platform/log.h"
#include "engine/platform/random.h"

namespace engine {
namespace {

TEST(Log, CapturesWholeLinesOfAnyLengthAndRestoresTheSettings) {
    setLogSettings({true, false});
    {
        LogCapture capture;
        std::string longText(5000, 'x');
        log("file %s: %d", longText.c_str(), 42);
        log("ends with newlines\n\n");
        ASSERT_EQ(capture.lines().size(), 2u);
        EXPECT_EQ(capture.lines()[0], "file " + longText + ": 42");
        EXPECT_EQ(capture.lines()[1], "ends with newlines");
        EXPECT_TRUE(capture.contains("newlines"));
        EXPECT_FALSE(logSettings().echo);
    }
    EXPECT_TRUE(logSettings().echo);
    EXPECT_FALSE(logSettings().capture);
    EXPECT_TRUE(capturedLogLines().empty());
}

// Standard error shows the lines at or above the echo level, with warnings and errors named;
// capture keeps every line, unprefixed, whatever is shown.
TEST(Log, TheEchoLevelFiltersStandardErrorButCaptureKeepsEverything) {
    const LogSettings saved = logSettings();
    setLogSettings({.echo = true, .capture = true, .echoLevel = LogLevel::Warning});
    clearCapturedLogLines();
    ::testing::internal::CaptureStderr();
    logDebug("tracing %d", 1);
    log("finish===========================%s", "x");
    logWarning("image %s: not a PNG file", "a.png");
    logError("store: cannot open");
    const std::string shown = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(shown, "warning: image a.png: not a PNG file\nerror: store: cannot open\n");
    EXPECT_EQ(capturedLogLines(),
              (std::vector<std::string>{"tracing 1", "finish===========================x",
                                        "image a.png: not a PNG file", "store: cannot open"}));
    setLogSettings({.echo = true, .capture = false, .echoLevel = LogLevel::Debug});
    ::testing::internal::CaptureStderr();
    logDebug("tracing %d", 2);
    log("info");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "tracing 2\ninfo\n");
    clearCapturedLogLines();
    setLogSettings(saved);
}

// Day numbers are 0-based and year-aware: the last day of a leap year is day 365.
TEST(Clock, ManualClockGivesTheLocalDateOfItsVirtualTime) {
    const char* oldTz = std::getenv("TZ");
    std::string saved = oldTz ? oldTz : "";
    setenv("TZ", "UTC", 1);
    tzset();
    struct Case {
        int64_t seconds;
        int year, month, day, dayOfYear, hour;
    };
    for (auto c : {Case{1735646400, 2024, 12, 31, 365, 12}, Case{1704024000, 2023, 12, 31, 364, 12},
                   Case{1704067200, 2024, 1, 1, 0, 0}}) {
        ManualClock manual(c.seconds * 1000 + 999);
        LocalDate d = manual.localDate();
        EXPECT_EQ(d.year, c.year) << c.seconds;
        EXPECT_EQ(d.month, c.month) << c.seconds;
        EXPECT_EQ(d.day, c.day) << c.seconds;
        EXPECT_EQ(d.dayOfYear, c.dayOfYear) << c.seconds;
        EXPECT_EQ(d.hour, c.hour) << c.seconds;
        EXPECT_EQ(manual.nowSeconds(), c.seconds);  // whole seconds drop the milliseconds
    }
    if (oldTz)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();

    ManualClock manual(5000);
    setClock(&manual);
    manual.advanceMs(1500);
    EXPECT_EQ(clock().nowMs(), 6500);
    setClock(nullptr);
    EXPECT_NE(&clock(), &manual);
}

// The game's rules depend on the C library generator itself, so the wrappers must be exactly it.
TEST(Random, WrappersAreTheCLibraryGenerator) {
    seedRandom(1234);
    int a = randomInt(), b = randomMod(10);
    std::srand(1234);
    EXPECT_EQ(std::rand(), a);
    EXPECT_EQ(std::rand() % 10, b);
    EXPECT_EQ(randomMod(0), 0);
    EXPECT_EQ(randomMod(-3), 0);
}

// The run's seed is mixed into every reseed from the clock: one clock reading gives a different
// sequence under each seed, and the same sequence again under the same seed.
TEST(Random, TheRunSeedReachesEveryReseed) {
    auto draws = [](unsigned seed, unsigned clockReading) {
        setRunSeed(seed);
        seedRandom(clockReading);
        std::vector<int> out;
        for (int i = 0; i < 8; ++i) out.push_back(randomInt());
        return out;
    };
    const unsigned now = 1798020000u;
    const auto one = draws(1, now), ninetyNine = draws(99, now), big = draws(12345, now);
    EXPECT_NE(one, ninetyNine);
    EXPECT_NE(one, big);
    EXPECT_NE(ninetyNine, big);
    EXPECT_EQ(draws(99, now), ninetyNine);
    EXPECT_NE(draws(99, now + 1), ninetyNine) << "the clock still counts";
    // Seed 0 is the plain clock reading.
    setRunSeed(0);
    EXPECT_EQ(mixedSeed(now), now);
    std::srand(now);
    const int plain = std::rand();
    EXPECT_EQ(draws(0, now).front(), plain);
}

// The seed can only reach every draw if nothing reseeds the generator behind the wrappers' back.
TEST(Random, NothingButTheWrappersSeedsTheGenerator) {
    namespace fs = std::filesystem;
    const fs::path root = OUTBREAK_SOURCE_DIR;
    const std::regex forbidden(R"((\bsrand\s*\()|random_device|mt19937|default_random_engine|minstd_rand)");
    std::vector<std::string> offenders;
    for (const char* folder : {"engine", "game", "hosts"}) {
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
            const std::string rel = fs::relative(entry.path(), root).generic_string();
            if (rel.rfind("engine/platform/random.", 0) == 0) continue;
            std::ifstream in(entry.path());
            std::string line;
            for (int n = 1; std::getline(in, line); ++n)
                if (std::regex_search(line, forbidden))
                    offenders.push_back(rel + ":" + std::to_string(n) + ": " + line);
        }
    }
    EXPECT_TRUE(offenders.empty()) << "seed through engine::seedRandom instead:\n"
                                   << ::testing::PrintToString(offenders);
}

}  // namespace
}  // namespace engine
