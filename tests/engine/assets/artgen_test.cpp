// The placeholder-art generator: what it writes is what the loaders read back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "engine/assets/image_info.h"
#include "engine/assets/particle_description.h"
#include "engine/assets/sprite_frame_cache.h"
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
