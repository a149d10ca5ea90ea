#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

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

}  // namespace
}  // namespace engine
