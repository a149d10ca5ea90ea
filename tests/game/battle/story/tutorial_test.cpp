// The tutorial inside the battle: the first step with the battle, the gun handed over in the
// middle section.
#include <gtest/gtest.h>

#include "engine/nodes/sprite.h"
#include "game/battle/map_layers.h"
#include "game/story/new_player.h"
#include "tests/game/battle/battle_fixture.h"

namespace {

class TutorialBattle : public BattleTest {
  protected:
    // The tutorial's step and its current overlay are statics that outlive a battle, so they are
    // reset before a test can start one.
    TutorialBattle() { NewPlayer::ResetStatics(); }
    /// The tutorial battle at `step` of its middle section, the hero at x, the first step's
    /// overlay put away.
    CGameControler* AtSectionOne(int step, float x) {
        CGameControler* c = Start(-2, -1);
        // With the first overlay gone, one found later must come from CheckGuide(). The section,
        // position and step are set after Start, which opens step one itself.
        if (NewPlayer* first = NewPlayer::s_newPlayer) first->removeFromParent(true);
        c->m_iMapIndex = 1;
        c->m_fHeroX = x;
        NewPlayer::currentNewPlayerIndex = step;
        return c;
    }
    static void AddGunPicture(CGameControler* c) {
        engine::RefPtr<engine::Sprite> gun = engine::Sprite::create("tu3/qiang/5.png");
        // 1010 is the tag by which the handover test looks the picture up again.
        c->m_pFrontground->GetWorld()->addChild(gun, 0, 1010);
    }
};

TEST_F(TutorialBattle, TheBattleOpensWithStepOne) {
    CGameControler* c = Start(-2, -1);
    ASSERT_NE(NewPlayer::s_newPlayer, nullptr);
    EXPECT_EQ(NewPlayer::s_newPlayer->parent(), c);
    EXPECT_EQ(NewPlayer::s_newPlayer->SetUpStep(), 1);
    EXPECT_EQ(GameApp::s_FirstLogin, 1);
}

TEST_F(TutorialBattle, ReachingX310AtStep13HandsOverGunFiveWithAnExtraClip) {
    struct Case {
        bool picture;
        float x;
        bool overlay;
    };
    // The overlay depends on x alone, the gun on x and the picture. At 320 without the picture the
    // overlay shows but no gun is given; at 300 neither happens.
    for (const Case k : {Case{true, 320, true}, Case{false, 320, true}, Case{true, 300, false}}) {
        SCOPED_TRACE(std::string(k.picture ? "with" : "without") + " the picture at x " +
                     std::to_string(k.x));
        // Without this, gun 5 and its rounds from the first case would carry over into the next
        // ones.
        GameApp::ResetProfile();
        CGameControler* c = AtSectionOne(13, k.x);
        if (k.picture) AddGunPicture(c);
        // Read before CheckGuide(), since the handover adds one clip to whatever was there.
        const int rounds = GameApp::s_BulletNum[5];
        const int gunBefore = c->m_iGunWeapon;
        c->CheckGuide();
        const bool handed = k.picture && k.x >= 310;
        EXPECT_EQ(c->getChildByTag(NewPlayer::kBattleTag) != nullptr, k.overlay);
        EXPECT_EQ(GameApp::s_WeaponUse[1] == 5, handed);
        EXPECT_EQ(GameApp::s_BulletNum[5], rounds + (handed ? GameApp::ClipNum[5] : 0));
        if (handed) {
            EXPECT_EQ(c->m_iClipLeft, GameApp::ClipNum[5]);
            EXPECT_EQ(c->m_pFrontground->GetWorld()->getChildByTag(1010), nullptr) << "the picture is taken";
            // The weapon slot and the full clip are set within CheckGuide(); the selected gun is
            // checked only after a frame.
            h.step();
            EXPECT_EQ(c->m_iGunWeapon, 5) << "and selected";
        } else {
            EXPECT_EQ(c->m_iGunWeapon, gunBefore);
        }
    }
}

}  // namespace
