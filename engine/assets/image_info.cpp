/*
 * Reads an image's width and height from the first 33 bytes of a PNG and leaves the pixel data
 * alone. An asset name is resolved to a path, the path is read into a small header buffer, and
 * readPngSize makes all the format checks on that buffer. A failure at any of these stages logs
 * one line and gives nullopt.
 */
#include "engine/assets/image_info.h"

#include <zlib.h>

#include <cstdio>

#include "engine/assets/file_system.h"
#include "engine/platform/log.h"

namespace engine {

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr size_t kHeaderBytes = 8 + 4 + 4 + 13 + 4;  // signature, IHDR length, type, data, CRC

// PNG stores numbers big-endian: 00 00 03 20 gives 800. Each byte is widened before its shift, so
// a first byte of 0x80 or more does not land in the sign bit of an int.
uint32_t be32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

bool validDepth(int colorType, int depth) {
    switch (colorType) {
        case 0:
            return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
        case 3:
            return depth == 1 || depth == 2 || depth == 4 || depth == 8;
        case 2:
        case 4:
        case 6:
            return depth == 8 || depth == 16;
        default:
            return false;
    }
}

}  // namespace

std::optional<ImageSize> readPngSize(const uint8_t* data, size_t size, const std::string& what) {
    if (size < 8 || !std::equal(kSignature, kSignature + 8, data)) {
        log("image %s: not a PNG file", what.c_str());
        return std::nullopt;
    }
    if (size < kHeaderBytes) {
        log("image %s: truncated PNG header (%zu bytes)", what.c_str(), size);
        return std::nullopt;
    }
    const uint8_t* chunk = data + 8;
    if (be32(chunk) != 13 || std::string(reinterpret_cast<const char*>(chunk + 4), 4) != "IHDR") {
        log("image %s: PNG does not start with a valid IHDR chunk", what.c_str());
        return std::nullopt;
    }
    const uint8_t* ihdr = chunk + 8;
    // The checksum covers the chunk type and its 13 data bytes, not the length, and is stored
    // right after them.
    if (::crc32(0, chunk + 4, 4 + 13) != be32(ihdr + 13)) {
        log("image %s: PNG header checksum mismatch", what.c_str());
        return std::nullopt;
    }
    uint32_t w = be32(ihdr), h = be32(ihdr + 4);
    int depth = ihdr[8], colorType = ihdr[9];
    if (w == 0 || h == 0) {
        log("image %s: PNG size %ux%u is empty", what.c_str(), w, h);
        return std::nullopt;
    }
    // Compared as unsigned, so a side above the int range is caught here and the casts in the
    // result cannot overflow.
    if (w > uint32_t(kMaxImageSide) || h > uint32_t(kMaxImageSide)) {
        log("image %s: PNG size %ux%u exceeds %d pixels a side", what.c_str(), w, h, kMaxImageSide);
        return std::nullopt;
    }
    if (!validDepth(colorType, depth) || ihdr[10] != 0 || ihdr[11] != 0 || ihdr[12] > 1) {
        log("image %s: PNG header has invalid format fields", what.c_str());
        return std::nullopt;
    }
    return ImageSize{int(w), int(h)};
}

std::optional<ImageSize> imageSizeOfFile(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        log("image %s: cannot open the file", path.c_str());
        return std::nullopt;
    }
    uint8_t header[kHeaderBytes];
    // A short file only makes n smaller; readPngSize checks n before it looks at the bytes.
    size_t n = std::fread(header, 1, sizeof header, f);
    std::fclose(f);
    return readPngSize(header, n, path);
}

std::optional<ImageSize> imageSize(const std::string& name) {
    std::string path = files().fullPath(name);
    if (path.empty()) {
        log("image %s: not found in the search paths", name.c_str());
        return std::nullopt;
    }
    return imageSizeOfFile(path);
}

}  // namespace engine
