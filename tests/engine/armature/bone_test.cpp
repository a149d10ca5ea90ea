// Bones: the rotation added to the animated pose, displays, colour and opacity, the scene dump.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/assets/sprite_frame_cache.h"
#include "engine/core/actions.h"
#include "engine/platform/log.h"
#include "tests/engine/armature/armature_fixtures.h"

namespace engine {
namespace {

using testing::ArmatureStage;

TEST(ArmatureBones, BonesAreFoundByNameIncludingNamesWithSpaces) {
    ArmatureStage stage;
    auto a = stage.add();
    ASSERT_NE(a->bone("sdhuo 1"), nullptr);
    EXPECT_EQ(a->bone("sdhuo 1")->parentBone(), a->bone("root"));
    EXPECT_EQ(a->bone("sdhuo1"), nullptr);
    EXPECT_EQ(a->bones().size(), 3u);
}

// Bones added by code join the name index (past its first growth), under their parent, and
// leave the data's bones and their indices as they were.
TEST(ArmatureBones, AddedBonesAreFoundByNameAndTheDataBonesKeepTheirIndices) {
    ArmatureStage stage;
    auto a = stage.add();
    const int arm = a->boneIndex("arm");
    for (int i = 0; i < 40; ++i) {
        Bone* b = a->addBone("extra " + std::to_string(i), i == 0 ? "arm" : "extra " + std::to_string(i - 1));
        ASSERT_NE(b, nullptr) << i;
        EXPECT_EQ(b->index(), 3 + i);
    }
    EXPECT_EQ(a->bones().size(), 43u);
    for (const auto& b : a->bones()) EXPECT_EQ(a->bone(b->name()), b.get()) << b->name();
    EXPECT_EQ(a->boneIndex("arm"), arm);
    EXPECT_EQ(a->bone("extra 0")->parentBone(), a->bone("arm"));
    EXPECT_EQ(a->bone("extra 39")->parentBone(), a->bone("extra 38"));
    EXPECT_EQ(a->bone("extra 40"), nullptr);
    EXPECT_EQ(a->boneAt(43), nullptr);
    EXPECT_EQ(a->boneAt(-1), nullptr);

    // An added bone hangs at its parent's origin and turns with it.
    a->bone("arm")->setRotation(90);
    Vec2 p = a->bone("extra 0")->boneToNodeTransform().apply(Vec2{1, 0});
    EXPECT_NEAR(p.x, 30, 1e-4);
    EXPECT_NEAR(p.y, 39, 1e-4);

    LogCapture capture;
    clearCapturedLogLines();
    struct Case {
        std::string name, parent;
    };
    for (const auto& [name, parent] : {Case{"arm", ""}, Case{"", ""}, Case{"loose", "nobody"}}) {
        EXPECT_EQ(a->addBone(name, parent), nullptr) << name;
    }
    EXPECT_EQ(capture.lines().size(), 3u);
    EXPECT_EQ(a->bones().size(), 43u);

    // Another armature of the same data has none of them and the same indices.
    auto b = stage.add();
    EXPECT_EQ(b->bone("extra 0"), nullptr);
    EXPECT_EQ(b->boneIndex("arm"), arm);
}

// Data renamed after an armature was made: that armature keeps the names it was made with (its
// bones are its own); an armature made from the renamed data finds only the new names.
TEST(ArmatureBones, RenamedDataGivesNewArmaturesTheNewNames) {
    ArmatureStage stage;
    auto data = std::make_shared<ArmatureData>(*armatureData().find("tester"));
    auto before = Armature::create(std::shared_ptr<const ArmatureData>(data));
    data->bones[1].name = "shou1";
    data->bones.push_back(BoneData{"tou", 0});
    auto after = Armature::create(std::shared_ptr<const ArmatureData>(data));
    EXPECT_NE(before->bone("arm"), nullptr);
    EXPECT_EQ(before->bone("shou1"), nullptr);
    EXPECT_EQ(before->bone("tou"), nullptr);
    EXPECT_EQ(after->bone("arm"), nullptr);
    EXPECT_EQ(after->boneIndex("shou1"), 1);
    EXPECT_EQ(after->boneIndex("tou"), 3);
    EXPECT_EQ(after->bone("tou")->parentBone(), after->bone("root"));
    EXPECT_EQ(data->boneIndex("shou1"), 1);
}

TEST(ArmatureBones, TheSetRotationIsAddedToTheAnimatedPoseEveryFrame) {
    ArmatureStage stage;
    auto a = stage.add();
    Bone* arm = a->bone("arm");
    a->animation().playByIndex(2, 0);
    arm->setRotation(-25);  // the aim
    stage.step(15);         // animated 20 degrees at frame 15
    EXPECT_NEAR(arm->pose().rotation, 20, 1e-3);
    EXPECT_NEAR(arm->displayedRotation(), -5, 1e-3);
    stage.step(5);  // the loop starts again: animated 0, the aim stays
    EXPECT_NEAR(arm->displayedRotation(), -25, 1e-3);

    // The bone's transform turns with it: a point one unit along the arm, clockwise by 90.
    arm->setRotation(90);
    Vec2 tip = arm->boneToNodeTransform().apply(Vec2{1, 0});
    // node origin (bottom-left) + anchor (20, 0) + root (0, 40) + arm (10, 0), then (1, 0) turned
    // clockwise 90 degrees with y up is (0, -1).
    EXPECT_NEAR(tip.x, 30, 1e-4);
    EXPECT_NEAR(tip.y, 39, 1e-4);
}

TEST(ArmatureBones, DisplaysAreAddedReplacedAndSwitchedByIndex) {
    ArmatureStage stage;
    auto a = stage.add();
    Bone* arm = a->bone("arm");
    EXPECT_EQ(arm->displayIndex(), 0);
    // The hero's pattern: 15 gun skins at indices 0..14 (0 and 1 replace the file's displays).
    for (int k = 0; k < 15; ++k)
        EXPECT_TRUE(arm->addFrameDisplay(k, "gun_" + std::to_string(k) + ".png", {0.2f, 0.8f}));
    EXPECT_EQ(arm->displayCount(), 15);
    EXPECT_EQ(arm->displayIndex(), 0);
    EXPECT_EQ(arm->shownDisplay()->name, "gun_0.png");
    EXPECT_EQ(arm->shownDisplay()->anchor, (Vec2{0.2f, 0.8f}));

    EXPECT_TRUE(arm->changeDisplay(7));
    EXPECT_EQ(arm->shownDisplay()->name, "gun_7.png");
    EXPECT_TRUE(arm->changeDisplay(-1));
    EXPECT_EQ(arm->shownDisplay(), nullptr);
    EXPECT_FALSE(arm->changeDisplay(15));  // no such display: none is shown
    EXPECT_EQ(arm->displayIndex(), -1);

    EXPECT_FALSE(arm->addFrameDisplay(17, "gap.png"));  // beyond the end
    EXPECT_FALSE(arm->addFrameDisplay(-1, "neg.png"));
    EXPECT_EQ(arm->displayCount(), 15);
    EXPECT_TRUE(stage.harness.logContains("bone \"arm\" cannot take a display at index 17"));
}

TEST(ArmatureBones, DisplayKeysSwitchWhenReachedAndLeaveTheGamesChoiceOtherwise) {
    ArmatureStage stage;
    auto a = stage.add();
    Bone* arm = a->bone("arm");
    a->animation().playByIndex(2, 0);
    stage.step(9);
    EXPECT_EQ(arm->displayIndex(), 0);
    stage.step(1);  // frame 10 holds the display key
    EXPECT_EQ(arm->displayIndex(), 1);
    arm->changeDisplay(0);
    stage.step(5);  // still inside the same key: the game's choice stays
    EXPECT_EQ(arm->displayIndex(), 0);
    stage.step(15);  // the next pass reaches the key again
    EXPECT_EQ(arm->displayIndex(), 1);
}

TEST(ArmatureColour, ColourAndOpacityReachEveryBoneAlsoThroughTintActions) {
    ArmatureStage stage;
    auto a = stage.add();
    a->setColor({240, 10, 10});
    a->setOpacity(128);
    for (auto& b : a->bones()) {
        EXPECT_EQ(b->color(), (Color3B{240, 10, 10})) << b->name();
        EXPECT_EQ(b->opacity(), 128) << b->name();
    }
    // The boss flash: tint to red and back, 0.2 s each.
    a->runAction(sequence(tintTo(0.2f, 255, 255, 255), tintTo(0.2f, 240, 10, 10)));
    stage.step(12);
    for (auto& b : a->bones()) EXPECT_EQ(b->color(), (Color3B{255, 255, 255})) << b->name();
    stage.step(12);
    for (auto& b : a->bones()) EXPECT_EQ(b->color(), (Color3B{240, 10, 10})) << b->name();
}

TEST(ArmatureDump, DescribeNamesTheArmatureMovementFrameAndColour) {
    ArmatureStage stage;
    auto a = stage.add();
    a->setColor({1, 2, 3});
    a->animation().play("loop10");
    stage.step(4);
    auto dump = stage.harness.dump();
    ASSERT_EQ(dump["children"].size(), 1u);
    const auto& d = dump["children"][0];
    EXPECT_EQ(d["kind"], "Armature");
    EXPECT_EQ(d["armature"], "tester");
    EXPECT_EQ(d["movement"], "loop10");
    EXPECT_EQ(d["movementIndex"], 1);
    EXPECT_EQ(d["frame"], 4);
    EXPECT_EQ(d["color"], nlohmann::json::array({1, 2, 3}));
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST(ArmatureBones, FrameDisplaysFindTheirSheetFrameWhenItIsLoaded) {
    testing::ArmatureStage stage;
    auto a = stage.add();
    Bone* arm = a->bone("arm");
    arm->addFrameDisplay(2, "gun_3.png", {0.2f, 0.8f});
    arm->changeDisplay(2);
    EXPECT_EQ(arm->shownFrame(), nullptr);  // the sheet is not loaded yet
    auto texture = makeRef<Texture>("gun.png", ImageSize{64, 24}, std::vector<uint8_t>(64 * 24 * 4));
    spriteFrames().addSpriteFrame("gun_3.png",
                                  makeRef<SpriteFrame>("gun_3.png", texture, PixelRect{0, 0, 64, 24}));
    ASSERT_NE(arm->shownFrame(), nullptr);
    EXPECT_EQ(arm->shownFrame()->name(), "gun_3.png");
    a->bone("sdhuo 1")->changeDisplay(0);  // an image display has no sheet frame
    EXPECT_EQ(a->bone("sdhuo 1")->shownFrame(), nullptr);
    spriteFrames().removeSpriteFrameByName("gun_3.png");
}

}  // namespace
}  // namespace engine
