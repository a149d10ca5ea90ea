// PNG header sizes: the sizes game logic relies on, read without decoding.
#include "engine/assets/image_info.h"

#include "engine/assets/texture.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include "engine/platform/log.h"
#include "tests/engine/assets/asset_test_support.h"

using namespace engine;
using assets_test::ScratchAssets;

namespace {

/// A PNG signature and IHDR chunk with a correct checksum for any field values.
std::vector<uint8_t> header(uint32_t w, uint32_t h, uint8_t depth = 8, uint8_t colorType = 6) {
    // The 8-byte signature is followed by the chunk's data length, 13, and its type. The type
    // starts at offset 12 and the width at offset 16.
    std::vector<uint8_t> b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    // PNG stores integers with the highest byte first.
    for (uint32_t v : {w, h})
        for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(v >> s));
    // The three zeros are the compression, filter and interlace methods.
    for (uint8_t v : {depth, colorType, uint8_t(0), uint8_t(0), uint8_t(0)}) b.push_back(v);
    // A PNG checksum covers the chunk's type and data but not its length field: 4 + 13 = 17 bytes
    // from offset 12.
    uint32_t crc = uint32_t(crc32(0, b.data() + 12, 17));
    for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(crc >> s));
    return b;
}

}  // namespace

TEST(ImageInfo, ReadsWidthAndHeightFromTheHeader) {
    ScratchAssets scratch;
    ASSERT_TRUE(assets_test::writePng(scratch.path("Tile/xiangzi.png"), 68, 74));
    EXPECT_EQ(imageSize("Tile/xiangzi.png"), (ImageSize{68, 74}));
    auto bytes = assets_test::readBytes(scratch.path("Tile/xiangzi.png"));
    EXPECT_EQ(readPngSize(bytes.data(), bytes.size(), "mem"), (ImageSize{68, 74}));
    // The header alone is enough, and any valid depth/colour combination is accepted.
    EXPECT_EQ(readPngSize(bytes.data(), 33, "mem"), (ImageSize{68, 74}));
    // A side of 16384 is accepted here, while 20000 is refused in the damaged-header cases.
    auto palette = header(16384, 1, 4, 3);
    EXPECT_EQ(readPngSize(palette.data(), palette.size(), "mem"), (ImageSize{16384, 1}));
}

TEST(ImageInfo, RefusesDamagedHeadersWithOneLogLine) {
    ScratchAssets scratch;
    ASSERT_TRUE(assets_test::writePng(scratch.path("a.png"), 3, 5));
    const auto good = assets_test::readBytes(scratch.path("a.png"));
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* logged;
    };
    // Changes one byte of a good file and leaves its checksum as it was. The wrong chunk type must
    // therefore be noticed before the checksum is compared, or the log would name the checksum
    // instead.
    auto with = [&](size_t at, uint8_t value) {
        auto b = good;
        b[at] = value;
        return b;
    };
    // The cases built by header() carry correct checksums, so only their field values can be the
    // reason for refusal.
    std::vector<Case> cases = {
        {"empty", {}, "not a PNG"},
        {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}, "not a PNG"},
        {"signature only", std::vector<uint8_t>(good.begin(), good.begin() + 8), "truncated"},
        {"cut in IHDR", std::vector<uint8_t>(good.begin(), good.begin() + 20), "truncated"},
        {"wrong chunk type", with(12, 'X'), "IHDR"},
        {"checksum", with(18, 9), "checksum"},  // width byte changed, CRC left
        {"zero width", header(0, 5), "empty"},
        {"huge", header(20000, 5), "exceeds"},
        {"bad depth", header(4, 5, 3, 6), "invalid format"},
    };
    for (auto& c : cases) {
        // A new capture for each case keeps the count of one line from including earlier cases.
        LogCapture capture;
        EXPECT_FALSE(readPngSize(c.bytes.data(), c.bytes.size(), "case.png")) << c.name;
        ASSERT_EQ(capture.lines().size(), 1u) << c.name;
        EXPECT_TRUE(capture.contains("case.png")) << c.name;
        EXPECT_TRUE(capture.contains(c.logged)) << c.name << ": " << capture.lines()[0];
    }
}

TEST(ImageInfo, MissingFileIsLoggedNotFatal) {
    ScratchAssets scratch;
    LogCapture capture;
    EXPECT_FALSE(imageSize("nowhere/none.png"));
    EXPECT_TRUE(capture.contains("nowhere/none.png"));
}

TEST(ImageInfo, DecodingIsCappedByPixelCountWithOneLogLine) {
    ScratchAssets scratch;
    // 2048 x 2048 is 4194304 pixels, exactly the cap.
    ASSERT_TRUE(assets_test::writePng(scratch.path("big.png"), 2048, 2048));
    auto big = assets_test::readBytes(scratch.path("big.png"));
    ImageSize size;
    std::vector<uint8_t> rgba;
    EXPECT_TRUE(decodePng(big.data(), big.size(), "big.png", size, rgba)) << "the cap itself decodes";
    EXPECT_EQ(rgba.size(), size_t(2048) * 2048 * 4);

    // A header is all it takes to claim a size; the pixels are never allocated.
    for (auto [w, h] : {std::pair{2049u, 2048u}, std::pair{16384u, 16384u}}) {
        auto bytes = header(w, h);
        LogCapture capture;
        // The buffer still holds the big picture decoded above; without clearing it, the check for
        // an empty result would say nothing about this call.
        rgba.clear();
        EXPECT_FALSE(decodePng(bytes.data(), bytes.size(), "claims.png", size, rgba)) << w << "x" << h;
        ASSERT_EQ(capture.lines().size(), 1u);
        EXPECT_TRUE(capture.contains("claims.png")) << capture.lines()[0];
        EXPECT_TRUE(capture.contains("more than the 4194304")) << capture.lines()[0];
        EXPECT_TRUE(rgba.empty());
    }
}
