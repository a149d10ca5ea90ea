// Particle descriptions: the common plist keys, defaults, clamping and refusals.
#include "engine/assets/particle_description.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>

#include "engine/platform/log.h"
#include "tests/engine/assets/asset_test_support.h"

using namespace engine;

namespace {

// Body must already be whole key and value pairs, since it is pasted straight into the root dict;
// an empty body would give an empty dict.
std::string particles(const std::string& body) {
    return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>" + body + "</dict></plist>";
}
// The value is text rather than a float, so a test can write 1e-38, 1e30 or -1 exactly as a file
// would, with no formatting in between.
std::string r(const char* key, const char* v) {
    return std::string("<key>") + key + "</key><real>" + v + "</real>";
}

}  // namespace

TEST(ParticleDescription, ReadsTheCommonKeys) {
    auto d = parseParticleDescription(
        particles(r("maxParticles", "200") + r("duration", "-1") + r("particleLifespan", "2") +
                  r("particleLifespanVariance", "0.5") + r("angle", "270") + r("angleVariance", "10") +
                  r("speed", "300") + r("speedVariance", "20") + r("gravityx", "-5") + r("gravityy", "-100") +
                  r("startColorRed", "0.5") + r("startColorGreen", "0.6") + r("startColorBlue", "0.7") +
                  r("startColorAlpha", "1") + r("finishColorAlpha", "0") + r("startParticleSize", "8") +
                  r("finishParticleSize", "-1") + "<key>emitterType</key><integer>0</integer>" +
                  "<key>textureFileName</key><string>particle_dot.png</string>" +
                  "<key>blendFuncSource</key><integer>1</integer>" + r("sourcePositionVariancex", "400")),
        "tu4/rain.plist");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->maxParticles, 200);
    // Negative duration and finish size come through unchanged, whereas a negative start size is
    // clamped to 0 in the clamping test below.
    EXPECT_EQ(d->duration, -1);
    EXPECT_EQ(d->lifespan, 2);
    EXPECT_EQ(d->lifespanVariance, 0.5f);
    EXPECT_EQ(d->angle, 270);
    EXPECT_EQ(d->speed, 300);
    EXPECT_EQ(d->gravityY, -100);
    EXPECT_EQ(d->startColor, (ParticleColor{0.5f, 0.6f, 0.7f, 1}));
    EXPECT_EQ(d->finishColor, (ParticleColor{1, 1, 1, 0}));  // unspecified channels keep their defaults
    EXPECT_EQ(d->startSize, 8);
    EXPECT_EQ(d->finishSize, -1);
    EXPECT_EQ(d->emitterType, EmitterType::Gravity);
    EXPECT_EQ(d->textureFileName, "particle_dot.png");
    EXPECT_EQ(d->blendSource, 1);
    // The body names only a blend source, so this value is the default for the destination.
    EXPECT_EQ(d->blendDestination, 771);
    EXPECT_EQ(d->sourcePositionVarianceX, 400);
    // 200 particles over a lifespan of 2 gives 100; the lifespan variance of 0.5 plays no part in
    // the rate.
    EXPECT_FLOAT_EQ(d->emissionRate, 100);  // max particles / lifespan when the file names no rate
}

TEST(ParticleDescription, RadiusEmitterAndExplicitRate) {
    // The emitter type is written as a real here and as an integer in the test above, and both
    // forms must be accepted.
    auto d = parseParticleDescription(
        particles(r("maxParticles", "10") + r("emitterType", "1") + r("maxRadius", "50") +
                  r("minRadius", "5") + r("rotatePerSecond", "90") + r("emissionRate", "3") +
                  "<key>rotationIsDir</key><true/>"),
        "ring.plist");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->emitterType, EmitterType::Radius);
    EXPECT_EQ(d->maxRadius, 50);
    EXPECT_EQ(d->rotatePerSecond, 90);
    // A rate given by the file wins over the one derived from the particle count and lifespan.
    EXPECT_EQ(d->emissionRate, 3);
    EXPECT_TRUE(d->rotationIsDir);
}

TEST(ParticleDescription, ClampsWhatNoEmitterCanHonour) {
    LogCapture capture;
    // Each value here is readable but out of range, so the parser must still return a description
    // with the value pulled back to its nearest limit. An emitter type of 9 has no nearest limit
    // and falls back to Gravity.
    auto d = parseParticleDescription(
        particles(r("maxParticles", "1000000") + r("particleLifespan", "-3") + r("startParticleSize", "-2") +
                  r("startColorRed", "4") + r("finishColorBlue", "-1") + r("emitterType", "9")),
        "wild.plist");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->maxParticles, kMaxParticles);
    EXPECT_EQ(d->lifespan, 0);
    EXPECT_EQ(d->startSize, 0);
    EXPECT_EQ(d->startColor.r, 1);
    EXPECT_EQ(d->finishColor.b, 0);
    EXPECT_EQ(d->emitterType, EmitterType::Gravity);
    // The capture is created before the parse, because these messages are logged while parsing.
    EXPECT_TRUE(capture.contains("capped"));
    EXPECT_TRUE(capture.contains("clamped"));
    EXPECT_TRUE(capture.contains("emitter type"));
}

TEST(ParticleDescription, VanishingLifespanGivesABoundedRate) {
    // 5000 / 1e-38 is 5e41, past the largest float of about 3.4e38, so a plain division would give
    // infinity. The rate has to be bounded instead.
    auto d = parseParticleDescription(particles(r("maxParticles", "5000") + r("particleLifespan", "1e-38")),
                                      "tiny.plist");
    ASSERT_TRUE(d);
    EXPECT_TRUE(std::isfinite(d->emissionRate));
    EXPECT_LE(d->emissionRate, 1e7f);
}

TEST(ParticleDescription, RefusesFilesThatAreNotDescriptions) {
    // The entries with a bad speed or angle also carry a valid maxParticles, so the second key
    // alone causes the refusal. A count of -1 is refused outright, unlike the oversized count
    // above, which is only capped.
    const std::vector<std::string> bad = {
        "<plist><array/></plist>",
        particles(r("duration", "1")),                              // no maxParticles
        particles(r("maxParticles", "-1")),                         // negative count
        particles("<key>maxParticles</key><string>many</string>"),  // not a number
        particles(r("maxParticles", "5") + r("speed", "1e30")),     // beyond any sane magnitude
        particles(r("maxParticles", "5") + "<key>angle</key><string>up</string>"),
        "<plist><dict><key>maxParticles</key></dict></plist>",  // not even a plist
    };
    for (const auto& xml : bad) {
        // A fresh capture for each document keeps the count below from including lines logged for
        // earlier ones.
        LogCapture capture;
        EXPECT_FALSE(parseParticleDescription(xml, "bad.plist")) << xml;
        // One line means a failure in the plist reader is not reported a second time by the
        // description parser on top of it.
        EXPECT_EQ(capture.lines().size(), 1u) << xml;
        EXPECT_TRUE(capture.contains("bad.plist")) << xml;
    }
}

TEST(ParticleDescription, LoadsThroughTheFileSystem) {
    assets_test::ScratchAssets scratch;
    // The file is written under the scratch folder but loaded by its relative name, so this passes
    // only if asset lookup resolves names against that folder.
    assets_test::writeText(scratch.path("Tile/boxBroken.plist"), particles(r("maxParticles", "30")));
    auto d = loadParticleDescription("Tile/boxBroken.plist");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->maxParticles, 30);
    LogCapture capture;
    EXPECT_FALSE(loadParticleDescription("Tile/none.plist"));
    EXPECT_TRUE(capture.contains("Tile/none.plist"));
}
