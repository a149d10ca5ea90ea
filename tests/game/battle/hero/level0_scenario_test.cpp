// Scenario: the hero crosses the first section of level 0 ("Tile/0_0.tmx", four screens) with a
// scripted joystick and one jump, frame by frame through the real battle: up the 20-point step
// at x 640, stopped by the 40-point block at x 1000 until he jumps onto it, down the slope, up the
// far slope onto the 170 ledge, down to 130, and on to the right end where the camera has stopped.
#include <string>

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
    StepUntilStopped(c, 1200);
    // At the map's end the camera stops (within the one step that crossed the point) and he walks
    // on screen to 20 points from the right edge.
    EXPECT_NEAR(c->m_fScreenX, 780, 0.01);
    EXPECT_NEAR(c->m_fHeroX - c->m_fScreenX, 2400, 4.3f);
    EXPECT_NEAR(c->m_fHeroY, 130.8f, 0.01) << "on the last flat at 130";
    EXPECT_FALSE(c->m_bInAir);
    EXPECT_EQ(c->m_iJumps, 0);
    EXPECT_EQ(c->m_pHero->GetAction(), kActRun);
    h.touchUp({150, 81}, 9);
    h.step(5);
    EXPECT_EQ(c->m_pHero->GetAction(), kActStand);
}

}  // namespace
