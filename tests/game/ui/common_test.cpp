// Digit labels and frame animations, driven frame by frame in a headless session.

#include "game/ui/common.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/testing/harness.h"
#include "tests/engine/nodes/png_fixtures.h"

namespace {

// Checks the digit labels and frame animations of the common helpers by stepping a headless
// session and reading back what the nodes show. The fixture puts an empty scene on the harness and
// draws small PNGs whose names and sizes tell them apart. Animation tests make a sprite, start a
// helper on it, then compare the image name after each step with the expected run of names. A
// sprite has to sit in the running scene before stepping, since its actions advance with the
// session's frames.
class CommonTest : public ::testing::Test {
  protected:
    CommonTest() {
        scene = engine::Scene::create();
        // The scene is made the running one first, so sprites added to it later are ticked by
        // h.step().
        h.run(scene);
        // Digit strips of 12 × 16 cells: ten digits, and one holding only 0..4.
        art.png("num/digits.png", 120, 16);
        art.png("num/digits5.png", 60, 16);
        // Frames of different sizes, so the frame shown can be told by its image and size.
        art.png("anim/walk1.png", 10, 10);
        art.png("anim/walk2.png", 20, 10);
        art.png("anim/walk3.png", 30, 10);
        // There is deliberately no gap2, so a three-frame request for this prefix meets a hole in
        // the numbering; drops/a2 is absent in the same way.
        art.png("anim/gap1.png", 10, 10);
        art.png("anim/gap3.png", 30, 10);
        art.png("drops/a1.png", 14, 9);
        art.png("drops/a3.png", 40, 40);
    }

    /// A sprite in the scene running nothing yet.
    engine::Sprite* NewSprite() {
        engine::RefPtr<engine::Sprite> sprite = engine::Sprite::create();
        scene->addChild(sprite);
        // The raw pointer outlives the local reference because the scene holds the sprite as a
        // child; it is valid only while it stays there.
        return sprite.get();
    }
    /// The image shown after each of `frames` frames.
    std::vector<std::string> Shown(engine::Sprite* sprite, int frames) {
        std::vector<std::string> out;
        // Steps before it reads, so entry 0 is the image after the first frame, not the one before
        // any time has passed. That is why an image due for 6 frames from time 0 appears only 5
        // times in the expected lists.
        for (int i = 0; i < frames; ++i) {
            h.step();
            out.push_back(sprite->imageName());
        }
        return out;
    }
    /// n copies of a text.
    static std::vector<std::string> Times(int n, const std::string& s) {
        return std::vector<std::string>(n, s);
    }
    // Glues runs of equal names into one expected sequence, in the order given, to compare with
    // Shown().
    static std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
        std::vector<std::string> out;
        for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    }

    // Members are destroyed in reverse order, so the scene reference is released before the asset
    // folder and the harness.
    engine::Harness h;
    engine::testing::AssetFolder art;
    engine::RefPtr<engine::Scene> scene;
};

TEST_F(CommonTest, ShowNumberTextAndSizeCountOnlyDigitsOfTheStrip) {
    struct Case {
        const char* image;
        int value;
        // Pads with a zero up to two digits; it is a minimum, so 123 keeps all three.
        bool twoDigits;
        const char* text;
        // Expected width is 12 per digit that has a cell: 47 on the five-cell strip counts only
        // the 4 and gives 12, while 59 has no drawable digit and gives 0, though the text stays
        // whole.
        float width;
    };
    const Case cases[] = {
        {"num/digits.png", 7, true, "07", 24},    {"num/digits.png", 123, true, "123", 36},
        {"num/digits.png", 7, false, "7", 12},    {"num/digits.png", 0, false, "0", 12},
        {"num/digits.png", -5, false, "0", 12},  // no minus sign in the strip: shown as 0
        {"num/digits.png", -42, true, "00", 24},  {"num/digits5.png", 42, false, "42", 24},
        {"num/digits5.png", 47, false, "47", 12},  // '7' has no cell: not drawn, takes no room
        {"num/digits5.png", 59, true, "59", 0},
    };
    int tag = 100;
    for (const Case& c : cases) {
        // A new tag for each case makes a new label; with a repeated tag the call would reuse the
        // previous one.
        engine::AtlasLabel* label =
            common::ShowNumber(scene.get(), c.value, 12, 16, 50, 60, c.image, ++tag, 4, 1, c.twoDigits);
        ASSERT_NE(label, nullptr) << c.image << " " << c.value;
        EXPECT_EQ(label->text(), c.text) << c.value;
        EXPECT_EQ(label->contentSize(), (engine::Size{c.width, 16})) << c.image << " " << c.value;
        EXPECT_EQ(label->parent(), scene.get());
        EXPECT_EQ(label->tag(), tag);
        EXPECT_EQ(label->zOrder(), 4);
        EXPECT_EQ(label->firstChar(), '0');
    }
}

TEST_F(CommonTest, ShowNumberReusesItsLabelAndUpdateChangesOnlyTextAndGivenScale) {
    engine::AtlasLabel* first = common::ShowNumber(scene.get(), 5, 12, 16, 10, 20, "num/digits.png", 7, 2);
    ASSERT_NE(first, nullptr);
    size_t children = scene->childCount();
    // Same parent and tag as before, so the existing label takes the new text, position and scale,
    // and the child count must not grow.
    engine::AtlasLabel* again =
        common::ShowNumber(scene.get(), 31, 12, 16, 100, 200, "num/digits.png", 7, 2, 0.5f, false);
    EXPECT_EQ(again, first);
    EXPECT_EQ(scene->childCount(), children);
    EXPECT_EQ(first->text(), "31");
    EXPECT_EQ(first->position(), (engine::Vec2{100, 200}));
    EXPECT_EQ(first->scale(), 0.5f);

    EXPECT_EQ(common::ShowNumberUpdate(scene.get(), 8, 7, 0, true), first);
    EXPECT_EQ(first->text(), "08");
    EXPECT_EQ(first->scale(), 0.5f) << "scale 0 leaves the scale";
    common::ShowNumberUpdate(scene.get(), 9, 7, 2);
    EXPECT_EQ(first->text(), "9");
    EXPECT_EQ(first->scale(), 2);

    EXPECT_EQ(common::ShowNumberUpdate(scene.get(), 1, 99), nullptr) << "no such label";
    // A tag held by another kind of node is left alone.
    auto other = engine::makeRef<engine::Node>();
    scene->addChild(other, 0, 55);
    EXPECT_EQ(common::ShowNumber(scene.get(), 1, 12, 16, 0, 0, "num/digits.png", 55, 0), nullptr);
    EXPECT_EQ(common::ShowNumber(scene.get(), 1, 12, 16, 0, 0, "num/missing.png", 56, 0), nullptr);
    // A failed load must leave nothing behind under the requested tag.
    EXPECT_EQ(scene->getChildByTag(56), nullptr);
}

TEST_F(CommonTest, NumberedFramesRunInOrderAtTheirDelay) {
    engine::Sprite* sprite = NewSprite();
    int calls = 0;
    // The two flags are loop, then reverse. The rect is 8 × 6, smaller than all three images, so
    // the final size can only come from the cut.
    common::RunNewAnimation(sprite, "anim/walk", 3, {0, 0, 8, 6}, false, false, 0.1f, [&](engine::Node* s) {
        EXPECT_EQ(s, sprite);
        ++calls;
    });
    // Frame k shows from k · 0.1 s = 6k frames on; the last frame stays.
    EXPECT_EQ(Shown(sprite, 24),
              Join({Times(5, "anim/walk1.png"), Times(6, "anim/walk2.png"), Times(13, "anim/walk3.png")}));
    EXPECT_EQ(sprite->contentSize(), (engine::Size{8, 6})) << "every frame is cut to the rect";
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(sprite->numberOfRunningActions(), 0);
}

TEST_F(CommonTest, ReversedAndLoopedFramesWithTheCallbackEachRound) {
    engine::Sprite* sprite = NewSprite();
    int calls = 0;
    common::RunNewAnimation(sprite, "anim/walk", 3, {}, true, true, 0.05f, [&](engine::Node*) { ++calls; });
    // Three images of 3 frames each, from the last file back: 3, 2, 1, then again 3, 2, 1 ...
    std::vector<std::string> shown = Shown(sprite, 18);
    const char* expected[] = {"anim/walk3.png", "anim/walk2.png", "anim/walk1.png"};
    // Steps divisible by 3 are the changeovers and are left out. Elsewhere n / 3 counts the images
    // already finished: n = 10 gives 3, and 3 % 3 = 0, so walk3 is back for the second round.
    for (int n : {1, 2, 4, 5, 7, 8, 10, 11, 13, 14, 16, 17})
        EXPECT_EQ(shown[n - 1], expected[(n / 3) % 3]) << "after frame " << n;
    // A round takes 9 steps, so 18 steps complete exactly two.
    EXPECT_EQ(calls, 2);
    // This is walk1's own size; walk3, the first image played, is 30 wide, so the size follows the
    // image shown.
    EXPECT_EQ(sprite->contentSize(), (engine::Size{10, 10})) << "a zero rect keeps the whole image";
    EXPECT_EQ(sprite->numberOfRunningActions(), 1);
}

TEST_F(CommonTest, MissingFramesAreSkippedAndNoFrameAtAllStillCallsBackOnce) {
    engine::Sprite* sprite = NewSprite();
    engine::RefPtr<engine::Animation> gap = common::CreateAnimationFrame("anim/gap", 3, {}, 0.1f);
    ASSERT_NE(gap, nullptr);
    EXPECT_EQ(gap->frames.size(), 2u);
    EXPECT_EQ(common::CreateAnimationFrame("anim/none", 3, {}, 0.1f), nullptr);
    EXPECT_EQ(common::CreateAnimationFrame("anim/walk", 0, {}, 0.1f), nullptr);

    int calls = 0;
    // With no frame to play, the callback alone still gets an action, so code waiting for the end
    // of the animation is not left hanging. Ten steps show that the loop flag does not repeat it.
    EXPECT_NE(common::RunNewAnimation(sprite, "anim/none", 4, {}, true, false, 0.1f,
                                      [&](engine::Node*) { ++calls; }),
              nullptr);
    h.step(10);
    EXPECT_EQ(calls, 1) << "once, even when looping";
    EXPECT_EQ(sprite->numberOfRunningActions(), 0);
    // Without a callback there is nothing to run, so no action comes back.
    EXPECT_EQ(common::RunNewAnimation(sprite, "anim/none", 4, {}, false, false, 0.1f), nullptr);
    EXPECT_EQ(common::RunNewAnimation(nullptr, "anim/walk", 3, {}, false, false, 0.1f), nullptr);
}

TEST_F(CommonTest, TextureFramesTakeTheFirstSizeAndSkipMissingImages) {
    engine::RefArray<engine::Texture> textures;
    // Numbers 1 to 3 are tried and the result counts the images added, so array indexes need not
    // match file numbers: a3 lands at index 1.
    EXPECT_EQ(common::AddTextureCacheArray(textures, "drops/a", 3), 2) << "a2 is missing";
    ASSERT_EQ(textures.size(), 2u);
    EXPECT_EQ(textures[0]->name(), "drops/a1.png");
    EXPECT_EQ(textures[1]->name(), "drops/a3.png");
    EXPECT_TRUE(engine::textures().contains("drops/a3.png"));

    // More frames asked for than the array holds: only what is there.
    engine::Sprite* sprite = NewSprite();
    int calls = 0;
    common::RunNewAnimation(sprite, textures, 5, false, 0.1f, [&](engine::Node*) { ++calls; });
    std::vector<std::string> shown = Shown(sprite, 13);
    // Two frames of 6 steps end by step 12, so 13 steps cover the whole run and its single
    // callback.
    EXPECT_EQ(shown, Join({Times(5, "drops/a1.png"), Times(8, "drops/a3.png")}));
    // a3 is 40 × 40 but is shown at 14 × 9, the size of the first texture.
    EXPECT_EQ(sprite->contentSize(), (engine::Size{14, 9}));
    EXPECT_EQ(calls, 1);

    EXPECT_EQ(common::CreateAnimationFrame(textures, 0, 0.1f), nullptr);
    engine::RefArray<engine::Texture> empty;
    EXPECT_EQ(common::CreateAnimationFrame(empty, 3, 0.1f), nullptr);
}

TEST_F(CommonTest, CreateAnimationPlacesASpriteThatPlaysWhenAdded) {
    // The starting image, walk3, is not among the two animation frames, so it shows whether
    // playback has begun. The sprite comes back without a parent, and the caller must add it to a
    // scene.
    engine::RefPtr<engine::Sprite> sprite = common::CreateAnimation(
        "anim/walk3.png", {300, 100}, {0.5f, 0}, "anim/walk", 2, {}, false, false, 0.1f, nullptr);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->position(), (engine::Vec2{300, 100}));
    EXPECT_EQ(sprite->anchorPoint(), (engine::Vec2{0.5f, 0}));
    EXPECT_EQ(sprite->imageName(), "anim/walk3.png");
    scene->addChild(sprite);
    EXPECT_EQ(Shown(sprite.get(), 6).back(), "anim/walk2.png");

    // Without its image it is an empty sprite the frames fill.
    engine::RefPtr<engine::Sprite> blank =
        common::CreateAnimation("anim/missing.png", {0, 0}, {0, 0}, "anim/walk", 1, {}, false, false, 0.1f);
    ASSERT_NE(blank, nullptr);
    scene->addChild(blank);
    // One step is enough for the animation to put its first frame on the empty sprite.
    h.step();
    EXPECT_EQ(blank->imageName(), "anim/walk1.png");
}

}  // namespace
