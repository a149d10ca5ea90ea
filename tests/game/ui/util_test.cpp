// Text and time helpers.

#include <gtest/gtest.h>

#include <climits>
#include <ctime>

#include "engine/platform/clock.h"
#include "game/ui/util.h"

namespace {

using Pieces = std::vector<std::string>;

// Starts from a vector that isn't empty, so a StringSplit that appended instead of replacing would
// leave "left over" in front and fail each case.
Pieces Split(const std::string& text, char separator) {
    Pieces pieces = {"left over"};
    util::StringSplit(text, separator, pieces);
    return pieces;
}

// Noon local time of a calendar date, so that the time zone of the machine does not move the day.
int64_t LocalNoonMs(int year, int month, int day) {
    std::tm tm = {};
    // std::tm counts years from 1900 and months from 0: 2025-12-31 becomes 125, 11, 31.
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = 12;
    // −1 lets mktime work out whether summer time applies on that date.
    tm.tm_isdst = -1;
    // Widened before the multiplication, so the milliseconds are computed in 64 bits.
    return static_cast<int64_t>(std::mktime(&tm)) * 1000;
}

// Puts a manual clock in place of the engine's for one scope. The destructor's body runs before
// clock_ is destroyed, so the engine is never left with a pointer to a dead clock. Scopes must not
// be nested, as the inner one's end would also take away the outer clock.
class ScopedClock {
  public:
    explicit ScopedClock(int64_t ms) : clock_(ms) { engine::setClock(&clock_); }
    ~ScopedClock() { engine::setClock(nullptr); }
    engine::ManualClock& clock() { return clock_; }

  private:
    engine::ManualClock clock_;
};

}  // namespace

// One separator at the start and one at the end add nothing; each further one gives an empty
// piece. So "||a" yields "" and "a", while "|" yields no piece at all.
TEST(StringSplit, SeparatorsAtTheEdgesAndInARow) {
    EXPECT_EQ(Split("|a||b|", '|'), (Pieces{"a", "", "b"}));
    EXPECT_EQ(Split("7|11|13", '|'), (Pieces{"7", "11", "13"}));
    EXPECT_EQ(Split("plain", '|'), (Pieces{"plain"}));
    EXPECT_EQ(Split("", '|'), (Pieces{}));
    EXPECT_EQ(Split("|", '|'), (Pieces{}));
    EXPECT_EQ(Split("||a", '|'), (Pieces{"", "a"}));
    EXPECT_EQ(Split("a||", '|'), (Pieces{"a", ""}));
    EXPECT_EQ(Split("10|10|10|10|10", '|').size(), 5u);
}

// Bytes are grouped by the lead byte alone and not validated. The longer literals are written in
// parts because a hex escape would otherwise swallow the digits that follow it.
TEST(ParseUtf, SplitsByTheLengthTheFirstByteGives) {
    // Lengths 1, 2, 3, 4 and 1: eleven bytes make five pieces.
    EXPECT_EQ(util::parseUTF("a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80z"),
              (Pieces{"a", "\xC3\xA9", "\xE4\xB8\xAD", "\xF0\x9F\x98\x80", "z"}));
    // A stray continuation byte is one character of its own, and the text goes on.
    EXPECT_EQ(util::parseUTF("\x80xy"), (Pieces{"\x80", "x", "y"}));
    EXPECT_EQ(util::parseUTF("\xC0\xFE"), (Pieces{"\xC0", "\xFE"}));
    // A five- and a six-byte lead as the lengths table says.
    EXPECT_EQ(util::parseUTF("\xF8"
                             "1234"
                             "\xFC"
                             "12345"),
              (Pieces{"\xF8"
                      "1234",
                      "\xFC"
                      "12345"}));
    // A character cut off at the end takes only the bytes that are there.
    EXPECT_EQ(util::parseUTF("ab\xE4\xB8"), (Pieces{"a", "b", "\xE4\xB8"}));
    // This lead asks for six bytes, but only one is left.
    EXPECT_EQ(util::parseUTF("\xFC"), (Pieces{"\xFC"}));
    EXPECT_TRUE(util::parseUTF("").empty());
}

TEST(Numbers, AutomaticBaseAndClamping) {
    struct Case {
        const char* text;
        int asInt;
        unsigned asUint;
    };
    // A leading 0x means base 16 and a leading 0 base 8, so "010" is 8. Parsing stops at the first
    // character that doesn't fit. A negative text gives 0 as unsigned instead of wrapping round,
    // and 99999999999 exceeds both types and is clamped.
    for (auto [text, asInt, asUint] :
         {Case{"42", 42, 42u}, Case{"0x1F", 31, 31u}, Case{"010", 8, 8u}, Case{"12ab", 12, 12u},
          Case{"abc", 0, 0u}, Case{"", 0, 0u}, Case{"-5", -5, 0u}, Case{" 7", 7, 7u},
          Case{"99999999999", INT_MAX, UINT_MAX}}) {
        EXPECT_EQ(util::toInt(text), asInt) << text;
        EXPECT_EQ(util::toUint(text), asUint) << text;
    }
    EXPECT_EQ(util::toString(-12), "-12");
    EXPECT_EQ(util::toString(4000000000u), "4000000000");
    EXPECT_EQ(util::toString(0.5f), "0.5");
    // Floating-point values keep six significant digits, so 1234567 loses its last one below.
    EXPECT_EQ(util::toString(1.0 / 3.0), "0.333333");
    EXPECT_EQ(util::toString(1234567.0), "1.23457e+06");
}

TEST(TimeNow, YearAndDayOfYearFromTheEngineClock) {
    ScopedClock clock(LocalNoonMs(2025, 12, 31));
    // The day counts from 0, so 31 December is 364 in a year of 365 days.
    EXPECT_EQ(util::get_time_now(), "2025-364");
    clock.clock().setMs(LocalNoonMs(2026, 1, 1));
    EXPECT_EQ(util::get_time_now(), "2026-0");
    clock.clock().setMs(LocalNoonMs(2024, 12, 31));
    EXPECT_EQ(util::get_time_now(), "2024-365");  // a leap year
    EXPECT_EQ(util::time_day("2026-0"), "0");
    EXPECT_EQ(util::time_day("2025-364"), "364");
}

TEST(TimeNow, DayOrdinalsRunOnAcrossNewYear) {
    ScopedClock clock(LocalNoonMs(2025, 12, 31));
    long long lastDayOfYear = util::TodayOrdinal();
    clock.clock().setMs(LocalNoonMs(2026, 1, 1));
    long long newYear = util::TodayOrdinal();
    EXPECT_EQ(newYear, lastDayOfYear + 1) << "the day after 2025-364 is 2026-0";
    // 2024 has 366 days and 2025 has 365, so the two New Year's Days are 731 apart.
    EXPECT_EQ(util::DayOrdinal("2026-0") - util::DayOrdinal("2024-0"), 366 + 365);
    // 0 is a real day, so a caller must test for −1 to detect a malformed text.
    EXPECT_EQ(util::DayOrdinal("1970-0"), 0);
    EXPECT_EQ(util::DayOrdinal("2025-1"), util::DayOrdinal("2025-0") + 1);
    // Malformed texts count as empty.
    for (const char* bad : {"", "2025", "2025-", "2025-01", "2025-365", "25-1", "2025-1a", "x025-3"})
        EXPECT_EQ(util::DayOrdinal(bad), -1) << bad;
    // The same day number is refused for 2025 above: the limit depends on whether the year is a
    // leap year.
    EXPECT_NE(util::DayOrdinal("2024-365"), -1);
}

TEST(Utf8Length, CountsCharactersAndRefusesBrokenText) {
    EXPECT_EQ(util::Utf8Length("abc"), 3);
    EXPECT_EQ(util::Utf8Length("\xE5\xB0\x84\xE6\x89\x8B"), 2);
    EXPECT_EQ(util::Utf8Length(""), 0);
    // In order: a lone continuation byte, a cut-off character, two overlong forms, a surrogate, a
    // value above U+10FFFF and a byte that UTF-8 never uses. A single bad byte spoils the whole
    // text, even after a good "a".
    for (const char* bad :
         {"\x80", "\xC3", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF5\x80\x80\x80", "a\xFF"})
        EXPECT_EQ(util::Utf8Length(bad), -1);
}
