/*
 * Decodes base64 in one pass: accepted characters feed six bits each into an accumulator, and
 * every fourth one flushes three bytes. What remains after the loop is a short last group, which
 * is checked and then flushed separately. Errors return through refuse(), so the caller never gets
 * partial output.
 */
#include "engine/assets/base64.h"

namespace engine {
namespace {

int sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

std::nullopt_t refuse(std::string* why, const char* reason) {
    if (why) *why = reason;
    return std::nullopt;
}

}  // namespace

std::optional<std::vector<uint8_t>> decodeBase64(std::string_view text, std::string* why) {
    std::vector<uint8_t> out;
    out.reserve(text.size() / 4 * 3 + 3);
    uint32_t bits = 0;
    int count = 0, padding = 0;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
        if (c == '=') {
            ++padding;
            continue;
        }
        const int v = sextet(c);
        if (v < 0) return refuse(why, "base64 data holds a character outside the alphabet");
        if (padding > 0) return refuse(why, "base64 data goes on after its padding");
        // The first character ends up highest: "TWFu" gives 19, 22, 5, 46, which pack to 0x4D616E,
        // the bytes of "Man".
        bits = bits << 6 | uint32_t(v);
        if (++count == 4) {
            out.push_back(uint8_t(bits >> 16));
            out.push_back(uint8_t(bits >> 8));
            out.push_back(uint8_t(bits));
            bits = 0;
            count = 0;
        }
    }
    // A lone character carries six bits, too few for a byte.
    if (count == 1) return refuse(why, "base64 data is cut short");
    if (padding > 0 && count + padding != 4)
        return refuse(why, "base64 padding does not complete the last group");
    // Two characters hold 12 bits, so the low four are dropped: "TQ" packs to 1232, and 1232 >> 4
    // is 77, 'M'.
    if (count == 2) out.push_back(uint8_t(bits >> 4));
    if (count == 3) {
        out.push_back(uint8_t(bits >> 10));
        out.push_back(uint8_t(bits >> 2));
    }
    return out;
}

}  // namespace engine
