// The hosts' way in: the normal start-up, or straight into one level.

#include <nlohmann/json.hpp>

#include "engine/app/dump_sections.h"
#include "game/app/game_starter.h"
#include "game/app/loading_screens.h"
#include "tests/game/app/app_fixture.h"

namespace {

// The normal start-up is recognised by the comic layer and by the start-up command being the first
// text sent to the host. The two life-cycle calls go through the engine, so they stop and restart
// the director only if StartOutbreak installed its hooks.
TEST_F(AppTest, StarterRunsTheNormalStartUpAndInstallsTheLifeCycleHooks) {
    engine::GameOptions options;
    options.headless = true;
    StartOutbreak(options);
    EXPECT_TRUE(SceneHas("ComicLayer"));
    EXPECT_EQ(Commands().front(), "CommandID=101;");
    engine::enterBackground();
    EXPECT_FALSE(engine::director().isAnimating());
    engine::enterForeground();
    EXPECT_TRUE(engine::director().isAnimating());
    engine::resetGameEntry();
}

// The values under "f" and "a" must show up as s_FirstLogin and s_Money, which proves the profile
// was read before the level was entered.
TEST_F(AppTest, StarterGoesStraightIntoTheLevelAfterLoadingTheProfile) {
    h.store().set("f", "38");
    h.store().set("a", "4321");
    engine::GameOptions options;
    options.level = 4;
    options.difficulty = 1;
    StartOutbreak(options);
    EXPECT_EQ(GameApp::s_Money, 4321);
    // The headless dump carries the profile under the stored fields' own names.
    nlohmann::json sections = engine::evaluateDumpSections();
    ASSERT_TRUE(sections.contains("profile"));
    EXPECT_EQ(sections["profile"]["s_Money"], 4321);
    EXPECT_EQ(sections["profile"]["s_FirstLogin"], 38);
    ASSERT_NE(h.scene(), nullptr);
    EXPECT_EQ(std::string(h.scene()->getChildByTag(kLoadingLayerTag)->kind()), "CGameLoading");
    // Steps 315 frames in all, enough for the loading layer to finish and the level command to go
    // out.
    h.step(54 + 48 + 72 + 141);
    ASSERT_FALSE(Commands().empty());
    // Index 4 is level 5 counted from one, and hell mode adds 50, giving 55.
    EXPECT_EQ(Commands().back(), "CommandID=300;Level=55,0") << "level index 4 in hell mode";
    // This static outlives the test, so it is put back for the next one.
    GameApp::levels_state = 0;
    engine::resetGameEntry();
}

}  // namespace
