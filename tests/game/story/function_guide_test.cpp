// The feature guides: when they show, what both at once do, and a guide left half-way.
#include <string>

#include <gtest/gtest.h>

#include "engine/assets/file_system.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/testing/harness.h"
#include "game/app/game_app.h"
#include "game/story/function_guide.h"

namespace {

class FunctionGuideTest : public ::testing::Test {
  protected:
    FunctionGuideTest() {
        engine::files().setSearchPaths(
            {std::string(OUTBREAK_SOURCE_DIR) + "/assets", OUTBREAK_GENERATED_ASSETS});
        GameApp::ResetProfile();
        FunctionGuide::ResetStatics();
        scene = engine::Scene::create();
        h.run(scene);
        h.step();
    }
    static bool Live() {
        return FunctionGuide::s_FunctionGuide && FunctionGuide::s_FunctionGuide->isRunning();
    }
    static engine::Vec2 HoleCentre() {
        const engine::Rect r = FunctionGuide::s_FunctionGuide->HoleRect();
        return {r.midX(), r.midY()};
    }
    /// A tap on the live overlay's hole, after the debounce.
    void TapHole() {
        h.step(15);
        h.tap(HoleCentre(), 7);
        h.step();
    }

    engine::Harness h;
    engine::RefPtr<engine::Scene> scene;
};

TEST_F(FunctionGuideTest, AGuideNotDueOrDoneNeverShows) {
    for (int value : {0, 2}) {
        SCOPED_TRACE("guide value " + std::to_string(value));
        GameApp::up_function = value;
        GameApp::health_function = value;
        FunctionGuide::ShowOnAppear(scene.get(), 1);
        FunctionGuide::ShowStep(scene.get(), 1);  // even asked for directly, it goes at once
        h.step();
        EXPECT_FALSE(Live());
        EXPECT_FALSE(FunctionGuide::isUpgradeFunction || FunctionGuide::isHealthFunction);
    }
    GameApp::up_function = 1;
    FunctionGuide::ShowOnAppear(scene.get(), 1);
    h.step();
    ASSERT_TRUE(Live());
    EXPECT_EQ(FunctionGuide::s_FunctionGuide->HoleRect(), engine::Rect(678, 6, 90, 60)) << "the shop button";
}

TEST_F(FunctionGuideTest, TheUpgradeGuideRunsToItsEndAndIsSaved) {
    GameApp::up_function = 1;
    FunctionGuide::ShowOnAppear(scene.get(), 1);
    h.step();
    // The level map's shop button, the shop's tab, the upgrade button, the upgrade: each screen
    // shows the next step when the touch reaches it.
    for (int step = 1; step <= 4; ++step) {
        SCOPED_TRACE("guide step " + std::to_string(step));
        if (step > 1) {
            FunctionGuide::ShowStep(scene.get(), step);
            h.step();
        }
        ASSERT_TRUE(Live());
        TapHole();
    }
    EXPECT_EQ(GameApp::up_function, 2);
    EXPECT_EQ(h.store().get("up_function"), "2");
    EXPECT_FALSE(FunctionGuide::isUpgradeFunction);
    EXPECT_EQ(FunctionGuide::currentFunctionGuideIndex, 1);
    h.step();
    EXPECT_FALSE(Live()) << "nothing left to show";
}

TEST_F(FunctionGuideTest, BothDueAtOnceShowTheHealBoxTargetAndFinishTheUpgradeFirst) {
    GameApp::up_function = 1;
    GameApp::health_function = 1;
    FunctionGuide::ShowOnAppear(scene.get(), 1);
    h.step();
    ASSERT_TRUE(Live());
    TapHole();  // the shop button: both rows are the same
    EXPECT_EQ(FunctionGuide::currentFunctionGuideIndex, 2) << "the upgrade guide moves";
    FunctionGuide::ShowStep(scene.get(), 2);
    h.step();
    EXPECT_EQ(HoleCentre(), engine::Vec2(427, 445)) << "the heal-box tab is the one shown";
    TapHole();
    FunctionGuide::ShowStep(scene.get(), 3);
    h.step();
    TapHole();
    FunctionGuide::ShowStep(scene.get(), 4);
    h.step();
    TapHole();
    EXPECT_EQ(GameApp::up_function, 2) << "the upgrade guide is done";
    EXPECT_EQ(GameApp::health_function, 1) << "the heal-box guide still due";
    EXPECT_TRUE(FunctionGuide::isHealthFunction);
    EXPECT_EQ(FunctionGuide::currentFunctionGuideIndex, 1) << "and starts again at step 1";
}

TEST_F(FunctionGuideTest, LeavingTheShopMidGuideStartsItAgainAtStepOneInTheNextRun) {
    GameApp::health_function = 1;
    FunctionGuide::ShowOnAppear(scene.get(), 1);
    h.step();
    TapHole();
    FunctionGuide::ShowOnAppear(scene.get(), 2);  // the shop opens
    h.step();
    TapHole();
    EXPECT_EQ(FunctionGuide::currentFunctionGuideIndex, 3);
    // The player leaves: the map shows no guide step in this run (the guide is at step 3) ...
    FunctionGuide::s_FunctionGuide->removeFromParent(true);
    FunctionGuide::ShowOnAppear(scene.get(), 1);
    h.step();
    EXPECT_FALSE(Live());
    EXPECT_EQ(h.store().get("health_function"), "") << "the guide is still due: nothing saved";
    EXPECT_EQ(GameApp::health_function, 1);
    // ... and the next run starts it again on the level map.
    FunctionGuide::ResetStatics();
    FunctionGuide::ShowOnAppear(scene.get(), 1);
    h.step();
    ASSERT_TRUE(Live());
    EXPECT_TRUE(FunctionGuide::isHealthFunction);
}

TEST_F(FunctionGuideTest, TheFirstBattlesOnLevelsZeroAndOneMakeTheGuidesDue) {
    FunctionGuide::BattleEnded(3);
    EXPECT_EQ(GameApp::up_function, 0);
    FunctionGuide::BattleEnded(0);
    EXPECT_EQ(GameApp::up_function, 1);
    EXPECT_TRUE(FunctionGuide::isUpgradeFunction);
    FunctionGuide::BattleEnded(1);
    EXPECT_EQ(GameApp::health_function, 1);
    GameApp::up_function = 2;
    FunctionGuide::BattleEnded(0);
    EXPECT_EQ(GameApp::up_function, 2) << "a finished guide is never due again";
}

}  // namespace
