/*
 * Checks particle systems and the shared store of parsed particle files by stepping the director's
 * frames by hand, with no real clock involved. The fixture writes a plist and its image into a
 * temporary folder placed first on the search path, then starts a scene. Tests create systems by
 * asset name, add them to that scene, step frames and inspect the resulting particles. The last
 * test rewrites, deletes and shadows files, and watches the loaded values and the log to see when
 * a file is read again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/nodes/particle_system.h"
#include "engine/platform/log.h"
#include "tests/engine/nodes/png_fixtures.h"

namespace engine {
namespace {

constexpr const char* kRain = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
 <key>maxParticles</key><integer>40</integer>
 <key>duration</key><real>-1</real>
 <key>particleLifespan</key><real>0.5</real><key>particleLifespanVariance</key><real>0.2</real>
 <key>angle</key><real>270</real><key>angleVariance</key><real>10</real>
 <key>speed</key><real>300</real><key>speedVariance</key><real>50</real>
 <key>gravityx</key><real>0</real><key>gravityy</key><real>-100</real>
 <key>sourcePositionVariancex</key><real>400</real><key>sourcePositionVariancey</key><real>0</real>
 <key>startParticleSize</key><real>8</real><key>finishParticleSize</key><real>2</real>
 <key>startColorRed</key><real>1</real><key>startColorGreen</key><real>1</real>
 <key>startColorBlue</key><real>1</real><key>startColorAlpha</key><real>1</real>
 <key>emitterType</key><integer>0</integer>
 <key>textureFileName</key><string>drop.png</string>
</dict></plist>)";

class ParticleTest : public ::testing::Test {
  protected:
    // The director is reset before the new scene is handed to it, so no state from an earlier test
    // carries over. The plist names its image without a folder, so both files go into the same
    // one.
    void SetUp() override {
        Director::reset();
        assets.png("tu4/drop.png", 4, 16);
        assets.text("tu4/rain.plist", kRain);
        scene = Scene::create();
        director().runWithScene(scene);
    }
    // GoogleTest runs this before the members are destroyed, so the director is reset while the
    // asset folder still exists.
    void TearDown() override { Director::reset(); }
    testing::AssetFolder assets;
    RefPtr<Scene> scene;
};

// Runs a fresh rain system for `frames` frames and returns its particles.
std::vector<ParticleSystem::Particle> run(Scene& scene, int frames) {
    auto rain = ParticleSystem::create("tu4/rain.plist");
    // A failed load gives an empty list, which the caller must assert against; two empty lists
    // would otherwise compare equal.
    if (!rain) return {};
    scene.addChild(rain);
    for (int i = 0; i < frames; ++i) director().stepFrame();
    // A copy, taken before the system leaves the scene and is released.
    auto out = rain->particles();
    rain->removeFromParent();
    return out;
}

TEST_F(ParticleTest, StepsDeterministicallyAndNeverTouchesTheGamesRandomSequence) {
    std::srand(1234);
    int expected = std::rand();
    // Seeding again rewinds the sequence, so the next std::rand() must give the recorded first
    // number. A single draw inside either run would shift it.
    std::srand(1234);
    // 45 frames are 0.75 s, longer than the longest life of 0.5 + 0.2 s, so the comparison also
    // covers particles emitted after the first ones died.
    auto a = run(*scene, 45);
    auto b = run(*scene, 45);
    EXPECT_EQ(std::rand(), expected) << "particles must not draw from the C library's sequence";
    ASSERT_FALSE(a.empty());
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].position, b[i].position) << i;
        EXPECT_EQ(a[i].size, b[i].size) << i;
        EXPECT_EQ(a[i].timeToLive, b[i].timeToLive) << i;
    }
    // Emission rate = 40 / 0.5 s: the pool fills up to its cap and particles fall (angle 270°).
    EXPECT_LE(a.size(), 40u);
    EXPECT_GT(a.size(), 20u);
    for (auto& p : a) {
        // The slowest, most tilted start still falls at about 250 · sin 80° = 246 points per
        // second, and gravity only adds to that.
        EXPECT_LT(p.direction.y, 0);
        // 400 is the spread of the start positions; 200 is a generous margin for sideways drift,
        // which stays near 350 · sin 10° · 0.7 = 43 points.
        EXPECT_LE(std::abs(p.position.x), 400 + 200.0f);
    }
}

TEST_F(ParticleTest, AdvancesWithScaledTimeOnlyWhileRunningAndStaysWhenDone) {
    auto rain = ParticleSystem::create("tu4/rain.plist");
    ASSERT_TRUE(rain);
    ASSERT_TRUE(rain->texture());
    EXPECT_EQ(rain->texture()->name(), "tu4/drop.png");  // the image lies next to the plist
    for (int i = 0; i < 10; ++i) director().stepFrame();
    EXPECT_EQ(rain->particleCount(), 0u) << "not in the running scene: nothing happens";
    scene->addChild(rain);
    director().setTimeScale(0.1f);
    for (int i = 0; i < 10; ++i) director().stepFrame();
    EXPECT_NEAR(rain->elapsed(), 10 * 0.1f / 60, 1e-5);
    director().setTimeScale(1);
    rain->pauseSchedulerAndActions();
    float before = rain->elapsed();
    director().stepFrame();
    EXPECT_EQ(rain->elapsed(), before);
    rain->resumeSchedulerAndActions();

    rain->stopSystem();
    // Two seconds outlast the longest life of 0.7 s, so nothing emitted before the stop can
    // remain.
    for (int i = 0; i < 120; ++i) director().stepFrame();
    EXPECT_EQ(rain->particleCount(), 0u);
    EXPECT_EQ(rain->parent(), scene.get()) << "a finished system stays until code removes it";

    ParticleDescription burst;
    burst.maxParticles = 10;
    burst.duration = 0.1f;
    burst.emissionRate = 100;
    burst.lifespan = 2;
    auto boxBroken = ParticleSystem::createWithDescription(burst, "Tile/boxBroken.plist");
    scene->addChild(boxBroken);
    // 12 frames are 0.2 s: past the 0.1 s of emission, which yields 0.1 · 100 = 10 particles, but
    // well short of their 2 s life.
    for (int i = 0; i < 12; ++i) director().stepFrame();
    EXPECT_FALSE(boxBroken->isActive());
    EXPECT_EQ(boxBroken->particleCount(), 10u);

    LogCapture capture;
    EXPECT_FALSE(ParticleSystem::create("Tile/missing.plist"));
    EXPECT_TRUE(capture.contains("Tile/missing.plist"));
}

// Each file is parsed once and shared; a file rewritten on disk, a change of search paths, a file
// that appears or disappears are all noticed, and a missing or broken file is logged once.
TEST_F(ParticleTest, FilesAreReadOnceAndReadAgainWhenTheyChange) {
    // Only maxParticles holds this exact element, so the first match is the right one. If kRain's
    // value changes, this search text must change too, or replace() throws.
    auto withMax = [](int n) {
        std::string text = kRain;
        const std::string from = "<integer>40</integer>";
        return text.replace(text.find(from), from.size(), "<integer>" + std::to_string(n) + "</integer>");
    };
    auto maxOf = [](const char* name) {
        auto p = ParticleSystem::create(name);
        return p ? p->description().maxParticles : -1;
    };
    auto first = particleDescriptions().find("tu4/rain.plist");
    ASSERT_TRUE(first);
    EXPECT_EQ(particleDescriptions().find("tu4/rain.plist"), first);  // the same parse, shared
    EXPECT_EQ(maxOf("tu4/rain.plist"), 40);

    assets.text("tu4/rain.plist", withMax(1234));  // a different size, so a different stamp
    EXPECT_EQ(maxOf("tu4/rain.plist"), 1234);

    LogCapture capture;
    clearCapturedLogLines();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(maxOf("tu4/later.plist"), -1);
    assets.text("tu4/later.plist", withMax(7));
    EXPECT_EQ(maxOf("tu4/later.plist"), 7);  // found as soon as it is there
    assets.remove("tu4/later.plist");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(maxOf("tu4/later.plist"), -1);
    assets.text("tu4/broken.plist", "<plist><dict><key>angle</key><real>1</real></dict></plist>");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(maxOf("tu4/broken.plist"), -1);
    const auto lines = capture.lines();
    auto count = [&](const std::string& name) {
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& l) { return l.find(name) != std::string::npos; });
    };
    EXPECT_EQ(count("tu4/later.plist"), 2);  // missing before it appeared, and after it went
    EXPECT_EQ(count("tu4/broken.plist"), 1);

    // Another folder first in the search paths: the name now means another file.
    testing::AssetFolder shadow;
    // This folder puts itself ahead of the fixture's and is destroyed first, at the end of the
    // test body, so the saved search paths are restored in nested order.
    shadow.text("tu4/rain.plist", withMax(99));
    EXPECT_EQ(maxOf("tu4/rain.plist"), 99);
}

}  // namespace
}  // namespace engine
