#pragma once
// Text and time helpers shared by every screen: number conversions, splitting, UTF-8 characters
// and the stored date texts "YYYY-D" of the daily rewards.

#include <string>
#include <vector>

namespace util {

/// Leading integer of text with automatic base ("0x" hex, "0" octal, else decimal); 0 when none,
/// clamped to the int range.
int toInt(const std::string& text);
/// As toInt, unsigned: a leading "-" gives 0 and a value past the range gives UINT_MAX.
unsigned int toUint(const std::string& text);
/// Decimal text of value.
std::string toString(int value);
/// Decimal text of value.
std::string toString(unsigned int value);
/// Text of value with a text stream's default six significant digits.
std::string toString(float value);
/// Text of value with a text stream's default six significant digits.
std::string toString(double value);

/// Clears pieces, then splits text at every separator: a separator at position 0 is skipped, two
/// adjacent separators give an empty piece, a separator at the end gives no empty last piece.
void StringSplit(const std::string& text, char separator, std::vector<std::string>& pieces);

/// Splits UTF-8 text into one text per character; the length comes from the first byte (a byte
/// that cannot start a character counts as one byte) and never runs past the end of the text.
std::vector<std::string> parseUTF(const std::string& text);

/// Today's local date as stored: the four-digit year, "-", the day of the year from 0 ("2026-0").
std::string get_time_now();
/// The part of a stored date after its last "-" (the day of the year).
std::string time_day(const std::string& text);

/// Calendar-day number of a stored date "YYYY-D" (days since 1 January 1970), so that dates compare
/// across New Year; -1 for a text that is empty or not such a date.
long long DayOrdinal(const std::string& text);
/// DayOrdinal of today (get_time_now()).
long long TodayOrdinal();

/// Number of UTF-8 characters of text, or -1 when text is not valid UTF-8.
int Utf8Length(const std::string& text);

}  // namespace util
