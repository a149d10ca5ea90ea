// Scenario: the hero crosses the first section of level 0 ("Tile/0_0.tmx", four screens) with a
// scripted joystick and one jump, frame by frame through the real battle: up the 20-point step
// at x 640, stopped by the 40-point block at x 1000 until he jumps onto it, down the slope, up the
// far slope onto the 170 ledge, down to 130, and on to the right end where the camera has stopped
// and the walk-out takes over; then on through the walk-out into section 1 ("Tile/0_1.tmx").
#include <string>

#include <nlohmann/json.hpp>

#include "../battle_fixture.h"
#include "game/battle/hero.h"
#include "game/battle/map_layers.h"

namespace {

class Level0Scenario : public BattleTest {
  protected:
    Level0Scenario() {
        engine::files().setSearchPaths(
            {std::string(OUTBREAK_SOURCE_DIR) + "/assets", OUTBREAK_GENERATED_ASSETS});
    }
    /// Steps until the hero's x has not changed for 10 frames (at most `limit` frames).
    void StepUntilStopped(CGameControler* c, int limit) {
        int still = 0;
        for (int i = 0; i < limit && still < 10; ++i) {
            float x = c->m_fHeroX;
            h.step();
            still = c->m_fHeroX == x ? still + 1 : 0;
        }
    }
};

TEST_F(Level0Scenario, WalksAndJumpsToTheEndOfTheFirstSection) {
    CGameControler* c = Start(0);
    ASSERT_NE(c->m_pFrontground->GetTileMap(), nullptr) << "Tile/0_0.tmx";
    ASSERT_EQ(c->m_iMapWidth, 4);
    h.step(60);
    EXPECT_NEAR(c->m_fHeroY, 90.8f, 0.01) << "dropped onto the ground";

    // Hold the joystick to the right (a finger down at the centre, then moved).
    h.touchDown({90, 80}, 9);
    h.touchMove({150, 81}, 9);
    StepUntilStopped(c, 600);
    // Up the 20-point step, then stopped by the 40-point block at x 1000.
    EXPECT_NEAR(c->m_fHeroY, 110.8f, 0.01);
    EXPECT_LE(c->m_fHeroX, 1000);
    EXPECT_GT(c->m_fHeroX, 995);
    // He walks on screen until the middle (the last step may pass it), then the map scrolls.
    EXPECT_GE(c->m_fScreenX, 400);
    EXPECT_LT(c->m_fScreenX, 400 + 4.3f);
    EXPECT_EQ(c->m_pMoveKeys[1], 11);

    // One jump takes him onto it; then he walks on to the end.
    h.tap({757, 155}, 2);
    h.step(30);
    EXPECT_GT(c->m_fHeroX, 1000);
    for (int i = 0; i < 1200 && !c->m_bWalkOut; ++i) h.step();
    // 100 points before the map's end the walk-out takes over. The camera has stopped at the end
    // (within the one step that crossed the point): he walks on screen from there.
    ASSERT_TRUE(c->m_bWalkOut) << "hero stopped at x " << c->m_fHeroX;
    EXPECT_GT(c->m_fHeroX, 3200 - 100);
    EXPECT_GT(c->m_fScreenX, 700);
    EXPECT_NEAR(c->m_fHeroX - c->m_fScreenX, 2400, 4.3f);
    EXPECT_NEAR(c->m_fHeroY, 130.8f, 0.01) << "on the last flat at 130";
    EXPECT_FALSE(c->m_bInAir);
    EXPECT_EQ(c->m_iJumps, 0);
    EXPECT_EQ(c->m_pHero->GetAction(), kActRun);
    h.touchUp({150, 81}, 9);
}

TEST_F(Level0Scenario, WalksOutOfTheFirstSectionIntoTheSecond) {
    CGameControler* c = Start(0);
    ASSERT_EQ(c->m_iSections, 3);
    h.step(60);
    h.touchDown({90, 80}, 9);
    h.touchMove({150, 81}, 9);
    StepUntilStopped(c, 600);  // at the 40-point block
    h.tap({757, 155}, 2);
    // On to the right end: 100 points before it the walk-out takes over, at the end the switch.
    bool walkedOut = false;
    float cameraAtWalkOut = 0;
    for (int i = 0; i < 1500 && c->m_iMapIndex == 0; ++i) {
        h.step();
        if (c->m_bWalkOut && !walkedOut) {
            walkedOut = true;
            cameraAtWalkOut = c->m_fHeroX - c->m_fScreenX;
            EXPECT_GT(c->m_fHeroX, 3200 - 100);
        }
    }
    ASSERT_EQ(c->m_iMapIndex, 1) << "hero stopped at x " << c->m_fHeroX;
    EXPECT_TRUE(walkedOut);
    EXPECT_GT(c->m_fHeroX, 3200);
    EXPECT_NEAR(c->m_fHeroX - c->m_fScreenX, cameraAtWalkOut, 0.01) << "the camera stays, he walks off";
    EXPECT_TRUE(c->m_bSwitching);
    EXPECT_TRUE(c->m_bPaused);
    ASSERT_NE(c->m_pSwitchCover, nullptr) << "the black wipe";

    // Behind the wipe the new section comes in, the hero at its left end.
    for (int i = 0; i < 200 && c->m_pFrontground->GetTileMap()->fileName() != "Tile/0_1.tmx"; ++i) h.step();
    EXPECT_EQ(c->m_pFrontground->GetTileMap()->fileName(), "Tile/0_1.tmx");
    EXPECT_FLOAT_EQ(c->m_fHeroX, 50);
    EXPECT_FLOAT_EQ(c->m_fScreenX, 50);
    EXPECT_EQ(c->m_iMapWidth, 4);
    // The wipe slides out and the battle runs on: still holding the joystick, he drops onto the
    // new ground (90) and walks right on it.
    for (int i = 0; i < 200 && c->m_bSwitching; ++i) h.step();
    EXPECT_FALSE(c->m_bSwitching);
    EXPECT_FALSE(c->m_bPaused);
    EXPECT_FALSE(c->m_bWalkOut);
    EXPECT_EQ(c->m_pSwitchCover, nullptr);
    h.step(40);
    EXPECT_EQ(c->m_iMapIndex, 1);
    EXPECT_NEAR(c->m_fHeroY, 90.8f, 0.01);
    EXPECT_GT(c->m_fHeroX, 100);
    EXPECT_FLOAT_EQ(c->m_fHeroX, c->m_fScreenX) << "the camera starts at the new section's left end";
    EXPECT_EQ(c->m_pHero->GetAction(), kActRun);
    nlohmann::json j = c->ToJson();
    EXPECT_EQ(j["m_iMapIndex"], 1);
    h.touchUp({150, 81}, 9);
}

TEST_F(Level0Scenario, LandingAgainstAWallStandsOnTheGroundNotInIt) {
    CGameControler* c = Start(0);
    h.step(60);
    // Falling fast onto the 110 ground right before the 40-point block at x 1000, walking into it:
    // the landing sinks the feet by up to one frame's fall (here 10 points), and the block must
    // not keep them there.
    c->m_fHeroX = 990;
    c->m_fScreenX = 400;
    c->m_fHeroY = 130.8f;
    c->m_fVy = -14;
    h.touchDown({90, 80}, 9);
    h.touchMove({150, 81}, 9);
    h.step(40);
    EXPECT_FALSE(c->m_bInAir);
    EXPECT_GT(c->m_fHeroX, 995);
    EXPECT_LE(c->m_fHeroX, 1000);
    EXPECT_NEAR(c->m_fHeroY, 110.8f, 0.01);
    h.touchUp({150, 81}, 9);
}

}  // namespace
