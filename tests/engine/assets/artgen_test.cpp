// The placeholder-art generator: what it writes is what the loaders read back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <utility>
#include <vector>

#include "engine/assets/image_info.h"
#include "engine/assets/particle_description.h"
#include "engine/assets/sprite_frame_cache.h"
#include "engine/assets/texture_cache.h"
#include "tests/engine/assets/asset_test_support.h"

using namespace engine;
using assets_test::ScratchAssets;

namespace {

int runArtgen(const std::string& manifest, const std::string& out, const std::string& assets) {
    std::string cmd = std::string("'") + OUTBREAK_ARTGEN + "' --threads 2 --manifest '" + manifest +
                      "' --out '" + out + "' --assets '" + assets + "' > /dev/null 2>&1";
    return std::system(cmd.c_str());
}

}  // namespace

TEST(Artgen, WritesImagesSheetsAndParticlesTheLoadersReadBack) {
    ScratchAssets scratch;  // the output folder is the search path
    const std::string work = scratch.path("../" + std::to_string(::getpid()) + "-artgen-in");
    assets_test::writeText(work + "/manifest.txt",
                           "# three entries\n"
                           "image Tile/xiangzi.png 68x74   # a box\n"
                           "frame guide/effects.plist effects_1.png 120x90 #ff8000\n"
                           "particle Tile/boxBroken.plist preset=burst\n");
    ASSERT_EQ(runArtgen(work + "/manifest.txt", scratch.path(""), work + "/assets"), 0);

    EXPECT_EQ(imageSize("Tile/xiangzi.png"), (ImageSize{68, 74}));
    ASSERT_TRUE(spriteFrames().addSpriteFramesWithFile("guide/effects.plist"));
    auto frame = spriteFrames().spriteFrameByName("effects_1.png");
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->originalSize(), (PixelSize{120, 90}));
    EXPECT_EQ(frame->texture()->name(), "guide/effects.png");
    auto d = loadParticleDescription("Tile/boxBroken.plist");
    ASSERT_TRUE(d);
    EXPECT_GT(d->maxParticles, 0);
    EXPECT_EQ(d->textureFileName, "particle_dot.png");
    std::filesystem::remove_all(work);
}

TEST(Artgen, FlashesKeepPlayInSightMirroredCardsReadTheSameAndButtonsCarryTheirWords) {
    ScratchAssets scratch;
    const std::string work = scratch.path("../" + std::to_string(::getpid()) + "-artgen-shapes");
    assets_test::writeText(work + "/manifest.txt",
                           "image flash.png 80x48 shape=vignette #c02020\n"
                           "image back.png 50x64 shape=card-back\n"
                           "image worded.png 120x50 shape=button text=QUIT #b0463c\n"
                           "image plain.png 120x50 shape=button #b0463c\n"
                           "image up.png 32x32 shape=arrow-up\n");
    ASSERT_EQ(runArtgen(work + "/manifest.txt", scratch.path(""), work + "/assets"), 0);
    auto pixels = [](const char* name) {
        RefPtr<Texture> t = textures().addImage(name);
        EXPECT_TRUE(t && t->pixels()) << name;
        return t && t->pixels() ? std::make_pair(*t->pixels(), t->width())
                                : std::make_pair(std::vector<uint8_t>{}, 0);
    };
    auto alpha = [](const std::pair<std::vector<uint8_t>, int>& p, int x, int y) {
        return int(p.first[size_t((y * p.second + x) * 4 + 3)]);
    };

    // The hurt flash covers the whole screen: its middle stays clear, its edges are red.
    const auto flash = pixels("flash.png");
    ASSERT_FALSE(flash.first.empty());
    EXPECT_EQ(alpha(flash, 40, 24), 0);
    EXPECT_GT(alpha(flash, 0, 0), 150);

    // The card flip shows its cards mirrored while they lie face down.
    const auto back = pixels("back.png");
    ASSERT_FALSE(back.first.empty());
    int differ = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 25; ++x)
            for (int c = 0; c < 4; ++c)
                differ += std::abs(int(back.first[size_t((y * 50 + x) * 4 + c)]) -
                                   int(back.first[size_t((y * 50 + 49 - x) * 4 + c)])) > 40;
    EXPECT_LT(differ, 50) << "the back looks different mirrored";

    // A word on a button: the plate is the same, the word is drawn on it.
    EXPECT_NE(pixels("worded.png").first, pixels("plain.png").first);

    // The pointer points up: its head, wider than its shaft, is in the upper half.
    const auto up = pixels("up.png");
    ASSERT_FALSE(up.first.empty());
    int top = 0, bottom = 0;
    for (int x = 0; x < 32; ++x) {
        top += alpha(up, x, 16) > 0;
        bottom += alpha(up, x, 24) > 0;
    }
    EXPECT_GT(top, bottom);
    std::filesystem::remove_all(work);
}

// Pictures the game lays other things over or next to leave those places clear: the boss bar's
// fill (drawn behind its front, in the lower half) shows through and a skull marks it; a prize
// picture shown at full size keeps off the name 28 points under its middle; a sign-in day keeps off the band
// above.
TEST(Artgen, PicturesLeaveRoomForWhatTheGameLaysOverThem) {
    ScratchAssets scratch;
    const std::string work = scratch.path("../" + std::to_string(::getpid()) + "-artgen-room");
    assets_test::writeText(work + "/manifest.txt",
                           "image bar.png 462x40 shape=boss-bar\n"
                           "image badge.png 160x80 shape=shield-badge\n"
                           "image day.png 100x120 shape=day-card\n");
    ASSERT_EQ(runArtgen(work + "/manifest.txt", scratch.path(""), work + "/assets"), 0);
    struct Image {
        std::vector<uint8_t> px;
        int w = 0, h = 0;
        int opaque(int x0, int y0, int x1, int y1) const {  // pixels with alpha, rows from the top
            int n = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) n += px[size_t((y * w + x) * 4 + 3)] > 0;
            return n;
        }
    };
    auto load = [](const char* name) {
        Image i;
        RefPtr<Texture> t = textures().addImage(name);
        EXPECT_TRUE(t && t->pixels()) << name;
        if (t && t->pixels()) i = {*t->pixels(), t->width(), t->height()};
        return i;
    };
    const Image bar = load("bar.png");
    ASSERT_FALSE(bar.px.empty());
    EXPECT_EQ(bar.opaque(8, 22, 454, 37), 0) << "the front hides the fill";
    EXPECT_GT(bar.opaque(4, 3, 40, 18), 100) << "no mark on the name strip";
    const Image badge = load("badge.png");
    ASSERT_FALSE(badge.px.empty());
    EXPECT_EQ(badge.opaque(0, 68, 160, 80), 0) << "the picture reaches down to the name";
    EXPECT_GT(badge.opaque(60, 25, 100, 55), 500);
    const Image day = load("day.png");
    ASSERT_FALSE(day.px.empty());
    EXPECT_EQ(day.opaque(0, 0, 100, 16), 0);
    EXPECT_GT(day.opaque(10, 30, 90, 110), 5000);
    std::filesystem::remove_all(work);
}

TEST(Artgen, RealAssetsWinAndBadManifestsFail) {
    ScratchAssets scratch;
    const std::string work = scratch.path("../" + std::to_string(::getpid()) + "-artgen-real");
    ASSERT_TRUE(assets_test::writePng(work + "/assets/real.png", 5, 5));
    assets_test::writeText(scratch.path("real.png"), "stale placeholder");
    assets_test::writeText(work + "/manifest.txt", "image real.png 10x10\nimage fake.png 10x10\n");
    ASSERT_EQ(runArtgen(work + "/manifest.txt", scratch.path(""), work + "/assets"), 0);
    EXPECT_FALSE(std::filesystem::exists(scratch.path("real.png")));  // the stale one is gone too
    EXPECT_EQ(imageSize("fake.png"), (ImageSize{10, 10}));

    for (const char* bad :
         {"image a.png 10\n", "image ../up.png 4x4\n", "image a.png 4x4 #zzz\n",
          "image a.png 25x4 glyphs=0123\n", "shape a.png 4x4\n", "image a.png 4x4\nimage a.png 4x4\n"}) {
        assets_test::writeText(work + "/bad.txt", bad);
        EXPECT_NE(runArtgen(work + "/bad.txt", scratch.path("bad-out"), work + "/assets"), 0) << bad;
    }
    std::filesystem::remove_all(work);
}
