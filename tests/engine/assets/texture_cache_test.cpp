// Textures and the texture cache: sizes without decoding, pixels on demand, purge and clear
// semantics (a live user always keeps its texture).
#include "engine/assets/texture_cache.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/platform/log.h"
#include "tests/engine/assets/asset_test_support.h"

using namespace engine;
using assets_test::ScratchAssets;

TEST(TextureCache, LoadsSizesOnlyAndDecodesPixelsOnDemand) {
    ScratchAssets scratch;
    // The color word is written with its highest byte first, so 0x10203040 must come back as the
    // bytes 10, 20, 30, 40 in hex.
    ASSERT_TRUE(assets_test::writePng(scratch.path("tu4/img_zdxt.png"), 4, 2, 0x10203040));
    auto t = textures().addImage("tu4/img_zdxt.png");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->size(), (ImageSize{4, 2}));
    EXPECT_EQ(t->name(), "tu4/img_zdxt.png");
    EXPECT_EQ(t->path(), scratch.path("tu4/img_zdxt.png"));
    EXPECT_TRUE(t->isSmooth());
    // The size is already known at this point, so it has to come from somewhere other than a full
    // decode.
    EXPECT_FALSE(t->hasDecodedPixels());
    EXPECT_EQ(textures().addImage("tu4/img_zdxt.png"), t);  // cached

    const auto* px = t->pixels();
    ASSERT_NE(px, nullptr);
    // 4 pixels by 2 rows at 4 bytes each makes 32 bytes.
    ASSERT_EQ(px->size(), 4u * 2 * 4);
    EXPECT_EQ((std::vector<uint8_t>(px->begin(), px->begin() + 4)),
              (std::vector<uint8_t>{0x10, 0x20, 0x30, 0x40}));
    t->releasePixels();
    EXPECT_FALSE(t->hasDecodedPixels());
    // Releasing is not final: the next request decodes the pixels again.
    EXPECT_NE(t->pixels(), nullptr);
}

TEST(TextureCache, MissingImageIsLoggedOnceAndGivesNull) {
    ScratchAssets scratch;
    LogCapture capture;
    EXPECT_FALSE(textures().addImage("shop/none.png"));
    EXPECT_FALSE(textures().addImage("shop/none.png"));
    // The second miss is silent, but only the message is held back; the null result is not stored.
    EXPECT_EQ(capture.lines().size(), 1u);
    // The name is retried: an image that appears later is found.
    ASSERT_TRUE(assets_test::writePng(scratch.path("shop/none.png"), 2, 2));
    EXPECT_TRUE(textures().addImage("shop/none.png"));
}

TEST(TextureCache, DamagedBodyFailsToDecodeOnceButKeepsItsSize) {
    ScratchAssets scratch;
    ASSERT_TRUE(assets_test::writePng(scratch.path("bad.png"), 8, 8));
    auto bytes = assets_test::readBytes(scratch.path("bad.png"));
    // A PNG starts with an 8-byte signature and a 25-byte header chunk, 33 bytes in all, so 40
    // bytes keep the size and cut into the next chunk.
    bytes.resize(40);  // header intact, image data cut
    assets_test::writeText(scratch.path("bad.png"), std::string(bytes.begin(), bytes.end()));
    auto t = textures().addImage("bad.png");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->size(), (ImageSize{8, 8}));
    LogCapture capture;
    EXPECT_EQ(t->pixels(), nullptr);
    // The failure is remembered, so asking again gives null without a second log line.
    EXPECT_EQ(t->pixels(), nullptr);
    EXPECT_EQ(capture.lines().size(), 1u);
}

TEST(TextureCache, PurgeDropsOnlyTexturesNobodyElseHolds) {
    ScratchAssets scratch;
    for (const char* n : {"a.png", "b.png", "c.png"})
        ASSERT_TRUE(assets_test::writePng(scratch.path(n), 2, 2));
    RefPtr<Texture> held = textures().addImage("a.png");
    // The returned reference is discarded, so the cache is the sole holder of b.png, and likewise
    // of c.png.
    textures().addImage("b.png");
    textures().addImage("c.png");
    // The result counts the textures dropped, here b and c.
    EXPECT_EQ(textures().removeUnusedTextures(), 2u);
    EXPECT_TRUE(textures().contains("a.png"));
    EXPECT_FALSE(textures().contains("b.png"));
    // Giving up the last outside reference makes a.png eligible for the next purge.
    held.reset();
    EXPECT_EQ(textures().removeUnusedTextures(), 1u);
    EXPECT_EQ(textures().size(), 0u);
}

TEST(TextureCache, RemoveAllLeavesLiveUsersTheirTexture) {
    ScratchAssets scratch;
    ASSERT_TRUE(assets_test::writePng(scratch.path("a.png"), 6, 3));
    RefPtr<Texture> user = textures().addImage("a.png");
    textures().removeAllTextures();
    EXPECT_EQ(textures().size(), 0u);
    // A count of exactly 1 proves that the cache let go of its reference and that only user
    // remains.
    ASSERT_EQ(user->refCount(), 1);
    EXPECT_EQ(user->size(), (ImageSize{6, 3}));
    EXPECT_NE(user->pixels(), nullptr);
    // A new request makes a new texture; the old user still holds the old one.
    auto again = textures().addImage("a.png");
    EXPECT_NE(again, user);
}

TEST(TextureCache, InMemoryTexturesCheckTheirPixelCount) {
    LogCapture capture;
    // 2 x 1 pixels at 4 bytes need 8 bytes, which is what is given.
    Texture good("mem", {2, 1}, std::vector<uint8_t>(8, 7));
    ASSERT_NE(good.pixels(), nullptr);
    // 2 x 2 pixels need 16 bytes and get 8. The texture is still constructed, but its pixels are
    // thrown away and read as null.
    Texture bad("mem", {2, 2}, std::vector<uint8_t>(8, 7));
    EXPECT_EQ(bad.pixels(), nullptr);
    EXPECT_TRUE(capture.contains("dropped"));
}
