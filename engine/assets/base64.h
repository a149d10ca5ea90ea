#pragma once
// The one base64 decoder of the engine, shared by the plist reader (<data>) and the tile-map
// reader (base64 layer data).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// Decodes base64 text. Whitespace anywhere is ignored and the final padding may be left out;
/// a character outside the alphabet, text after the padding, a last group of one character or
/// padding that does not complete the last group give nullopt, with the reason in `why` when given.
std::optional<std::vector<uint8_t>> decodeBase64(std::string_view text, std::string* why = nullptr);

}  // namespace engine
