#pragma once
// How the player profile reads its stored texts; shared by the profile, its tests and its fuzz target.

#include <string>

namespace profile {

/// A stored integer read back like C atoi (leading blanks, a sign, then digits; 0 when no digit
/// leads), clamped to the 32-bit range instead of overflowing.
int ParseStoredInt(const std::string& text);

/// True when text is a stored date "%04d-%d": four digits, "-", a day of the year 0..365 unpadded.
bool IsStoredDate(const std::string& text);

/// The name a fresh install stores under "name": language text 1026 ("" with a log line if missing).
std::string DefaultPlayerName();

}  // namespace profile
