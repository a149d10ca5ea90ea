// The name filter.

#include "game/ui/word_filter.h"

#include <optional>

#include "engine/assets/file_system.h"
#include "game/ui/util.h"

namespace common {

namespace {

constexpr size_t kWordListBytes = 14999;  // of a longer file only this much counts

std::optional<std::vector<std::string>>& Words() {
    static std::optional<std::vector<std::string>> words;
    return words;
}

// Control characters: C0, DEL, C1 (as UTF-8 "\xC2\x80".."\xC2\x9F"), and the line and paragraph
// separators U+2028/U+2029, which would break a name across lines in the ranking.
bool HasControlCharacter(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) return true;
        unsigned char next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        if (c == 0xC2 && next >= 0x80 && next <= 0x9F) return true;
        if (c == 0xE2 && next == 0x80 && i + 2 < text.size()) {
            unsigned char third = static_cast<unsigned char>(text[i + 2]);
            if (third == 0xA8 || third == 0xA9) return true;
        }
    }
    return false;
}

}  // namespace

std::vector<std::string> ParseFilterWords(const std::string& text) {
    std::string head = text.substr(0, kWordListBytes);
    std::vector<std::string> words;
    size_t pos = 0;
    for (size_t cr = head.find('\r'); cr != std::string::npos; cr = head.find('\r', pos)) {
        // An empty word would match inside every name and refuse them all.
        if (cr > pos) words.push_back(head.substr(pos, cr - pos));
        pos = cr + 1;
        if (pos < head.size() && head[pos] == '\n') ++pos;
    }
    return words;
}

const std::vector<std::string>& FilterWords() {
    auto& words = Words();
    if (!words) {
        // A missing file forbids no word (readText logs it).
        std::optional<std::string> text = engine::files().readText("filterword.txt");
        words = text ? ParseFilterWords(*text) : std::vector<std::string>();
    }
    return *words;
}

void ResetFilterWords() {
    Words().reset();
}

bool CanInput(const std::string& text) {
    // The characters are checked before the word list is read.
    if (text.find_first_of(" \r\n") != std::string::npos) return false;
    if (HasControlCharacter(text) || util::Utf8Length(text) < 0) return false;
    for (const std::string& word : FilterWords())
        if (text.find(word) != std::string::npos) return false;
    return true;
}

bool IsValidPlayerName(const std::string& text) {
    int length = util::Utf8Length(text);
    return length >= 1 && length <= 6 && CanInput(text);
}

}  // namespace common
