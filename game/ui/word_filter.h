#pragma once
// The name filter: forbidden characters and the forbidden words of "filterword.txt".

#include <string>
#include <vector>

namespace common {

/// True when text holds no space, carriage return, line feed or other control character, is valid
/// UTF-8, and contains none of the forbidden words (byte comparison, anywhere in the text).
bool CanInput(const std::string& text);

/// A player name the game accepts: 1..6 UTF-8 characters that pass CanInput.
bool IsValidPlayerName(const std::string& text);

/// The forbidden words of "filterword.txt" (read once through the file system, then kept).
const std::vector<std::string>& FilterWords();

/// Forgets the words read so far, so the next check reads the file again (tests, new search paths).
void ResetFilterWords();

/// The words of a word-list text: the first 14999 bytes, one word per line, each line ended by a
/// carriage return and an optional line feed; a last line without a carriage return and empty
/// words are left out.
std::vector<std::string> ParseFilterWords(const std::string& text);

}  // namespace common
