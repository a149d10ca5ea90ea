// Text and time helpers.

#include "game/ui/util.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "engine/platform/clock.h"

namespace util {

// Converts between text and numbers, cuts text into pieces or characters, and handles stored
// dates. get_time_now writes the date form that DayOrdinal reads back as a day count, so a change
// to one needs the same change in the other. The two UTF-8 functions differ in strictness:
// parseUTF accepts whatever bytes it gets and keeps going, while Utf8Length answers -1 at the
// first invalid sequence.
int toInt(const std::string& text) {
    errno = 0;
    long long value = std::strtoll(text.c_str(), nullptr, 0);
    // strtoll stops at the limits of long long, so even a number too long for that type arrives
    // here out of int range and is clamped.
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

unsigned int toUint(const std::string& text) {
    // Skips the white space that strtoull would skip, so the sign in "  -5" is found too.
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    // strtoul would negate "-5" into a huge value.
    if (i < text.size() && text[i] == '-') return 0;
    unsigned long long value = std::strtoull(text.c_str(), nullptr, 0);
    return value > UINT_MAX ? UINT_MAX : static_cast<unsigned int>(value);
}

namespace {
template <typename T>
std::string StreamText(T value) {
    std::ostringstream out;
    out << value;
    return out.str();
}
}  // namespace

std::string toString(int value) {
    return StreamText(value);
}
std::string toString(unsigned int value) {
    return StreamText(value);
}
std::string toString(float value) {
    return StreamText(value);
}
std::string toString(double value) {
    return StreamText(value);
}

void StringSplit(const std::string& text, char separator, std::vector<std::string>& pieces) {
    pieces.clear();
    size_t start = 0;
    for (size_t pos = text.find(separator); pos != std::string::npos; pos = text.find(separator, pos + 1)) {
        // For "a,,b," this stores "a", an empty piece and "b"; start then equals the text's size,
        // so nothing follows.
        if (pos != 0) pieces.push_back(text.substr(start, pos - start));
        start = pos + 1;
    }
    if (start < text.size()) pieces.push_back(text.substr(start));
}

namespace {
// The result is at least 1 even for a stray continuation byte, which keeps parseUTF's loop moving
// forward. The 5 and 6 byte forms, which Utf8Length rejects, are accepted here.
size_t Utf8LengthOfLead(unsigned char c) {
    if (c < 0x80) return 1;
    if (c >= 0xC2 && c <= 0xDF) return 2;
    if (c >= 0xE0 && c <= 0xEF) return 3;
    if (c >= 0xF0 && c <= 0xF7) return 4;
    if (c >= 0xF8 && c <= 0xFB) return 5;
    if (c >= 0xFC && c <= 0xFD) return 6;
    return 1;
}
}  // namespace

std::vector<std::string> parseUTF(const std::string& text) {
    std::vector<std::string> characters;
    for (size_t i = 0; i < text.size();) {
        size_t length = Utf8LengthOfLead(static_cast<unsigned char>(text[i]));
        if (length > text.size() - i) length = text.size() - i;  // a cut-off last character
        characters.push_back(text.substr(i, length));
        i += length;
    }
    return characters;
}

std::string get_time_now() {
    engine::LocalDate date = engine::clock().localDate();
    char text[32];
    // The day is written without padding, since DayOrdinal refuses leading zeros.
    std::snprintf(text, sizeof text, "%04d-%d", date.year, date.dayOfYear);
    return text;
}

std::string time_day(const std::string& text) {
    size_t dash = text.rfind('-');
    return dash == std::string::npos ? text : text.substr(dash + 1);
}

namespace {
// Days from 1970-01-01 to the first of January of year (proleptic Gregorian calendar).
long long DaysBeforeYear(long long year) {
    // Leap days are counted over the completed years only; the year's own leap day belongs to its
    // day number.
    long long y = year - 1;
    return 365 * (year - 1970) + (y / 4 - y / 100 + y / 400) - (1969 / 4 - 1969 / 100 + 1969 / 400);
}
bool IsLeap(long long year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}
}  // namespace

long long DayOrdinal(const std::string& text) {
    // Exactly "%04d-%d": four digits, "-", one to three digits without a leading zero.
    if (text.size() < 6 || text.size() > 8 || text[4] != '-') return -1;
    long long year = 0, day = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (i == 4) continue;
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return -1;
        (i < 4 ? year : day) = (i < 4 ? year : day) * 10 + (text[i] - '0');
    }
    // A lone "0" is the first day of the year, but "2026-07" is refused.
    if (text.size() > 6 && text[5] == '0') return -1;
    // Days count from 0, so the last one is 364, or 365 in a leap year.
    if (day >= (IsLeap(year) ? 366 : 365)) return -1;
    // "2025-364" gives 20089 + 364 = 20453 and "2026-0" gives 20454, so neighbouring days differ
    // by 1 across New Year.
    return DaysBeforeYear(year) + day;
}

long long TodayOrdinal() {
    return DayOrdinal(get_time_now());
}

int Utf8Length(const std::string& text) {
    int count = 0;
    for (size_t i = 0; i < text.size(); ++count) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        size_t length;
        unsigned int code;
        if (c < 0x80) {
            length = 1, code = c;
        } else if (c >= 0xC2 && c <= 0xDF) {
            length = 2, code = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3, code = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4, code = c & 0x07;
        } else {
            return -1;
        }
        // A sequence cut off by the end of the text is invalid here, whereas parseUTF keeps the
        // fragment.
        if (length > text.size() - i) return -1;
        for (size_t k = 1; k < length; ++k) {
            unsigned char cc = static_cast<unsigned char>(text[i + k]);
            if ((cc & 0xC0) != 0x80) return -1;
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC. The
            // full value is needed for the range checks below.
            code = (code << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF)) ||
            (code >= 0xD800 && code <= 0xDFFF))
            return -1;
        i += length;
    }
    return count;
}

}  // namespace util
