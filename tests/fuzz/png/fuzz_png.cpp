// Any bytes as a PNG: the header reader and the decoder. What the header says must hold for what
// decodes, and nothing larger than the pixel cap may decode.
#include <cstddef>
#include <cstdint>
#include <vector>

#include <zlib.h>

#include "engine/assets/image_info.h"
#include "engine/assets/texture.h"
#include "engine/platform/log.h"

namespace {

uint32_t Be32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The input with every chunk's checksum made right: a mutation of a chunk's contents then reaches
// the decoder instead of stopping at the checksum.
std::vector<uint8_t> WithChecksumsFixed(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    for (size_t at = 8; at + 12 <= bytes.size();) {
        const uint32_t length = Be32(&bytes[at]);
        if (length > bytes.size() - at - 12) break;
        const uint32_t crc = uint32_t(crc32(0, &bytes[at + 4], 4 + length));
        for (int k = 0; k < 4; ++k) bytes[at + 8 + length + k] = uint8_t(crc >> (24 - 8 * k));
        at += 12 + length;
    }
    return bytes;
}

void Check(const uint8_t* data, size_t size) {
    const auto header = engine::readPngSize(data, size, "fuzz.png");
    if (header) {
        if (header->width < 1 || header->height < 1 || header->width > engine::kMaxImageSide ||
            header->height > engine::kMaxImageSide)
            __builtin_trap();
    }
    engine::ImageSize size2;
    std::vector<uint8_t> rgba;
    const bool decoded = engine::decodePng(data, size, "fuzz.png", size2, rgba);
    if (decoded) {
        if (!header || !(size2 == *header)) __builtin_trap();  // a refused header never decodes
        if (int64_t(size2.width) * size2.height > engine::kMaxImagePixels) __builtin_trap();
        if (rgba.size() != size_t(size2.width) * size_t(size2.height) * 4) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        engine::setLogSettings({.echo = false, .capture = false});
        return true;
    }();
    (void)quiet;
    Check(data, size);  // as it came: the checksum checks themselves
    if (size > 8) {
        const std::vector<uint8_t> fixed = WithChecksumsFixed(data, size);
        Check(fixed.data(), fixed.size());
    }
    return 0;
}
