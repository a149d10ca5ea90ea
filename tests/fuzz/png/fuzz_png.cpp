// Any bytes as a PNG: the header reader and the decoder. What the header says must hold for what
// decodes, and nothing larger than the pixel cap may decode.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/assets/image_info.h"
#include "engine/assets/texture.h"
#include "engine/platform/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        engine::setLogSettings({.echo = false, .capture = false});
        return true;
    }();
    (void)quiet;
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
    return 0;
}
