// The hero's body as a player sees it in level 0: standing still the limbs rest, walking they swing,
// so a walking frame shows another pose than a standing one.
#include <cmath>
#include <string>

#include "../battle_fixture.h"
#include "engine/armature/armature.h"
#include "game/battle/hero.h"

namespace {

class HeroLook : public BattleTest {
  protected:
    HeroLook() {
        engine::files().setSearchPaths(
            {std::string(OUTBREAK_SOURCE_DIR) + "/assets", OUTBREAK_GENERATED_ASSETS});
    }
    /// Where the bone's tip (20 points down its length) is drawn, in the armature's space.
    static engine::Vec2 Foot(engine::Armature& body, const char* bone) {
        engine::Bone* b = body.bone(bone);
        return b ? b->boneToNodeTransform().apply(engine::Vec2{0, -20}) : engine::Vec2{};
    }
};

TEST_F(HeroLook, WalkingSwingsTheLegsThatStandingKeepsStill) {
    CGameControler* c = Start(0);
    h.step(60);  // dropped onto the ground and standing
    engine::Armature* body = c->m_pHero->GetArmature();
    ASSERT_NE(body, nullptr);
    for (const char* bone : {"leg_f", "leg_b", "arm_b", "torso", "tou", "shou1"})
        ASSERT_NE(body->bone(bone), nullptr) << bone;
    ASSERT_EQ(c->m_pHero->GetAction(), kActStand);
    const engine::Vec2 still1 = Foot(*body, "leg_f");
    h.step(20);
    const engine::Vec2 still2 = Foot(*body, "leg_f");
    EXPECT_NEAR(still1.x, still2.x, 1.0f) << "standing, the front foot stays";

    // Walk right: the run movement blends in over 40 frames, then the legs swing.
    h.touchDown({90, 80}, 9);
    h.touchMove({150, 81}, 9);
    h.step(50);
    ASSERT_EQ(c->m_pHero->GetAction(), kActRun);
    float lo = 1e9f, hi = -1e9f, gap = 0;
    for (int i = 0; i < 40; ++i) {
        h.step();
        const engine::Vec2 f = Foot(*body, "leg_f"), b = Foot(*body, "leg_b");
        lo = std::min(lo, f.x), hi = std::max(hi, f.x);
        gap = std::max(gap, std::fabs(f.x - b.x));
    }
    h.touchUp({150, 81}, 9);
    EXPECT_GT(hi - lo, 12) << "the front foot swings back and forth";
    EXPECT_GT(gap, 12) << "the feet part while walking";
    EXPECT_TRUE(lo < still1.x - 4 || hi > still1.x + 4) << "a walking frame differs from the standing pose";
}

}  // namespace
