// The hero and the controls on small fixture maps ("Tile/4_0.tmx": a floor 40 high over two
// screens, a 24-point step at x 600..700 and a 25-point step at x 1000..1400; "Tile/6_0.tmx": the
// floor and a low ledge), driven through the real battle's touch routing: the joystick, the jump,
// heal and invincibility buttons.
#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "../battle_fixture.h"
#include "engine/app/dump_sections.h"
#include "engine/armature/armature.h"
#include "engine/nodes/atlas_label.h"
#include "game/battle/hero.h"
#include "game/battle/map_layers.h"
#include "game/menus/store_and_gifts.h"

namespace {

constexpr float kFloor = 40;             // top of the fixture's floor
constexpr float kStand = kFloor + 0.8f;  // where the hero stands on it
constexpr int kJoystickId = 7;
const engine::Vec2 kCentre{90, 80};

class HeroTest : public BattleTest {
  protected:
    /// Times an effect was played.
    int EffectCount(const std::string& file) {
        int n = 0;
        for (const auto& play : h.audio().effectPlays())
            if (play.file == file) ++n;
        return n;
    }
    HeroTest() {
        engine::files().setSearchPaths({std::string(OUTBREAK_SOURCE_DIR) + "/tests/game/battle/hero/fixtures",
                                        std::string(OUTBREAK_SOURCE_DIR) + "/tests/game/battle/fixtures",
                                        std::string(OUTBREAK_SOURCE_DIR) + "/assets",
                                        OUTBREAK_GENERATED_ASSETS});
    }

    /// The fixture battle started, the hero dropped onto the floor.
    CGameControler* StartOnFloor() {
        CGameControler* c = Start(4);
        h.step(60);
        return c;
    }
    /// A finger down on the joystick's centre, then moved to `to` (the centre follows the finger
    /// where it lands, so the direction comes from the move).
    void Hold(engine::Vec2 to) {
        h.touchDown(kCentre, kJoystickId);
        h.touchMove(to, kJoystickId);
        h.step();
    }
    void Release() {
        h.touchUp(kCentre, kJoystickId);
        h.step();
    }
};

TEST_F(HeroTest, BodyAndMuzzleFireFromTheShippedArmatures) {
    CGameControler* c = Create(4);
    CHero* hero = c->m_pHero;
    ASSERT_NE(hero, nullptr);
    engine::Armature* body = hero->GetArmature();
    engine::Armature* fire = hero->GetFire();
    ASSERT_NE(body, nullptr);
    ASSERT_NE(fire, nullptr);
    engine::Node* map = c->m_pFrontground->GetTileMap();
    EXPECT_EQ(body->parent(), map);
    EXPECT_EQ(fire->parent(), map);
    EXPECT_EQ(body->zOrder(), 4);
    EXPECT_EQ(fire->zOrder(), 4);
    // Action ids are movement index + 1; the weapons' set-up played action 1 again.
    EXPECT_EQ(hero->GetAction(), 1);
    EXPECT_EQ(body->animation().movementIndex(), 0);
    // 15 gun skins on the arm; the gun of the profile is shown (weapon 3 -> skin 0).
    engine::Bone* arm = body->bone("shou1");
    ASSERT_NE(arm, nullptr);
    EXPECT_GE(arm->displayCount(), 15);
    EXPECT_EQ(arm->displayIndex(), GameApp::WeaponIndex(c->m_iGunWeapon));
    for (const char* name : kFireBones) EXPECT_NE(fire->bone(name), nullptr) << name;

    // Aim turns arm and head by the angle and the muzzle bones by minus it.
    hero->HeroAim(20, 1);
    EXPECT_FLOAT_EQ(arm->rotation(), 20);
    EXPECT_FLOAT_EQ(body->bone("tou")->rotation(), 20);
    EXPECT_FLOAT_EQ(fire->bone("sdhuo 1")->rotation(), -20);

    // RunAction: 0 and the current id change nothing; others play looping.
    hero->RunAction(0);
    hero->RunAction(1);
    EXPECT_EQ(body->animation().movementIndex(), 0);
    hero->RunAction(kActRun);
    EXPECT_EQ(hero->GetAction(), 2);
    EXPECT_EQ(body->animation().movementIndex(), 1);
    EXPECT_TRUE(body->animation().loops());
    g_pHero->Combat(26);
    EXPECT_EQ(hero->GetAction(), 26);
    g_pHero->Fire(3, -1);
    EXPECT_EQ(fire->animation().movementIndex(), 3);
    EXPECT_EQ(fire->scaleX(), -1);
    g_pHero->Fire(-1, 1);  // a gun without muzzle fire
    EXPECT_EQ(fire->animation().movementIndex(), 3);
}

TEST_F(HeroTest, TheFactoryForgetsADeadHero) {
    Create(4);
    ASSERT_NE(g_pHero->GetHero(), nullptr);
    h.run(engine::Scene::create());  // the battle scene goes
    h.step(2);
    EXPECT_EQ(g_pHero->GetHero(), nullptr);
    g_pHero->Fire(0, 1);  // no hero: nothing, and no crash
    g_pHero->Combat(1);
}

TEST_F(HeroTest, DropsOntoTheFloorAndStandsThere) {
    CGameControler* c = StartOnFloor();
    EXPECT_NEAR(c->m_fHeroY, kStand, 0.01);
    EXPECT_FALSE(c->m_bInAir);
    EXPECT_EQ(c->m_fVy, 0);
    EXPECT_EQ(c->m_iJumps, 0);
    EXPECT_EQ(c->m_pHero->GetAction(), kActStand);
    h.step(30);
    EXPECT_NEAR(c->m_fHeroY, kStand, 0.01) << "standing still stays put";
    EXPECT_EQ(c->m_fHeroX, 80);
}

TEST_F(HeroTest, JoystickDirections) {
    CGameControler* c = StartOnFloor();
    HRocker* rocker = c->m_pRocker;
    ASSERT_NE(rocker, nullptr);
    EXPECT_TRUE(rocker->m_bActive);

    // Exactly left of the centre reads (1, 0), the resting value: no request, no walking.
    Hold({40, 80});
    EXPECT_TRUE(rocker->InTouch());
    EXPECT_EQ(rocker->getDirection(), (engine::Vec2{1, 0}));
    h.step(30);
    EXPECT_EQ(c->m_pMoveKeys[0], 0);
    EXPECT_EQ(c->m_pMoveKeys[1], 0);
    EXPECT_EQ(c->m_fHeroX, 80);

    // A point below that line walks left.
    h.touchMove({40, 79}, kJoystickId);
    h.step(5);
    EXPECT_EQ(c->m_pMoveKeys[0], 10);
    EXPECT_EQ(c->m_fFacing, -1);
    EXPECT_LT(c->m_fHeroX, 80);

    // Right of the centre walks right; the knob stays within the radius.
    h.touchMove({300, 80}, kJoystickId);
    h.step();
    EXPECT_EQ(c->m_pMoveKeys[0], 0);
    EXPECT_EQ(c->m_pMoveKeys[1], 11);
    EXPECT_FLOAT_EQ(rocker->getVelocity(), 70);
    float x = c->m_fHeroX;
    h.step(10);
    EXPECT_NEAR(c->m_fHeroX, x + 43, 0.01);
    EXPECT_EQ(c->m_fFacing, 1);
    EXPECT_EQ(c->m_pHero->GetAction(), kActRun);

    // Letting go: the joystick rests at (90, 80) again and the hero stops.
    Release();
    EXPECT_FALSE(rocker->InTouch());
    EXPECT_EQ(rocker->m_centre, kCentre);
    EXPECT_EQ(rocker->m_knob, kCentre);
    x = c->m_fHeroX;
    h.step(10);
    EXPECT_EQ(c->m_fHeroX, x);
    EXPECT_EQ(c->m_pHero->GetAction(), kActStand);
}

TEST_F(HeroTest, JoystickFollowsTheFingerAndSwallowsItsTouches) {
    CGameControler* c = StartOnFloor();
    HRocker* rocker = c->m_pRocker;
    // The centre jumps to where a touch lands inside x < 280, y < 120.
    h.touchDown({200, 100}, kJoystickId);
    h.step();
    EXPECT_EQ(rocker->m_centre, (engine::Vec2{200, 100}));
    EXPECT_EQ(c->m_fHeroX, 80) << "a finger that has not moved asks for nothing";
    h.touchUp({200, 100}, kJoystickId);
    // Outside the area the joystick takes nothing.
    h.touchDown({285, 60}, 3);
    h.step();
    EXPECT_FALSE(rocker->InTouch());
    h.touchUp({285, 60}, 3);
    h.step();

    // A second finger on the jump button works while the joystick is held (multi-touch); a
    // finger on the joystick never reaches the buttons.
    Hold({150, 81});
    h.touchDown({757, 155}, 2);
    h.step();
    EXPECT_EQ(c->m_iJumps, 1);
    EXPECT_GT(c->m_fVy, 0);
    h.touchUp({757, 155}, 2);
    Release();
}

TEST_F(HeroTest, TwoJumpsNeverAThird) {
    CGameControler* c = StartOnFloor();
    const engine::Vec2 jump{757, 155};
    h.tap(jump, 2);
    h.step();
    EXPECT_EQ(c->m_iJumps, 1);
    EXPECT_NEAR(c->m_fHeroY, kStand + 14 - 0.8f, 0.01) << "risen by the first frame's speed";
    EXPECT_EQ(c->m_pMoveKeys[3], 20 - 1) << "drawn pressed for 20 frames, counting down";
    EXPECT_EQ(EffectCount("MS/Sound/EfJump.mp3"), 1);
    h.step(5);
    h.tap(jump, 2);
    h.step();
    EXPECT_EQ(c->m_iJumps, 2);
    h.step(5);
    float vy = c->m_fVy;
    float y = c->m_fHeroY;
    h.tap(jump, 2);
    h.step();
    EXPECT_EQ(c->m_iJumps, 2) << "no third jump";
    EXPECT_LT(c->m_fVy, vy) << "gravity goes on";
    EXPECT_GT(c->m_fHeroY, y);
    EXPECT_EQ(EffectCount("MS/Sound/EfJump.mp3"), 2);
    // Down again: the count is back to 0 and the landing dust plays at his feet.
    h.step(120);
    EXPECT_EQ(c->m_iJumps, 0);
    EXPECT_NEAR(c->m_fHeroY, kStand, 0.01);
    EXPECT_FALSE(c->m_bInAir);
}

TEST_F(HeroTest, KeepsTwentyPointsFromEachScreenEdge) {
    CGameControler* c = StartOnFloor();
    // Left: the hero starts at screen x 70 near the map's left end, so he walks on screen.
    Hold({40, 79});
    h.step(60);
    EXPECT_FLOAT_EQ(c->m_fScreenX, 20);
    EXPECT_FLOAT_EQ(c->m_fHeroX, 30);
    Release();
    // Right: at the map's right end the camera stops and he walks on screen up to 780 (on the
    // level's last section, where the right end does not lead out).
    c->m_iMapIndex = c->m_iSections - 1;
    c->m_fHeroX = 1500;
    c->m_fScreenX = 700;
    Hold({150, 81});
    h.step(60);
    EXPECT_FLOAT_EQ(c->m_fScreenX, 780);
    EXPECT_NEAR(c->m_fHeroX, 1580, 0.01);
    Release();
}

TEST_F(HeroTest, StepsBelow25PointsAreClimbedHigherOnesStopTheHero) {
    CGameControler* c = StartOnFloor();
    Hold({150, 81});
    // Up the 24-point step at x 600.
    while (c->m_fHeroX < 650 && h.frame() < 2000) h.step();
    EXPECT_NEAR(c->m_fHeroY, kFloor + 24 + 0.8f, 0.01);
    // Down from it on the far side, then against the 25-point step at x 1000: he stops there.
    h.step(200);
    EXPECT_LE(c->m_fHeroX, 1000);
    EXPECT_GT(c->m_fHeroX, 1000 - 4.3f);
    EXPECT_NEAR(c->m_fHeroY, kStand, 0.01);
    float x = c->m_fHeroX;
    h.step(30);
    EXPECT_EQ(c->m_fHeroX, x);
    EXPECT_EQ(c->m_pMoveKeys[1], 11) << "still asking to walk right";
    // A jump takes him onto it.
    h.tap({757, 155}, 2);
    h.step(10);
    while ((c->m_bInAir || c->m_fVy != 0) && h.frame() < 4000) h.step();
    EXPECT_GT(c->m_fHeroX, 1000);
    EXPECT_NEAR(c->m_fHeroY, kFloor + 25 + 0.8f, 0.01);
    Release();
}

TEST_F(HeroTest, AJumpUnderALowLedgeStopsBelowItAndFallsBack) {
    // "Tile/6_0.tmx": the floor and a ledge over x 400..560 whose underside (140) is 11.2 over the
    // head of a hero standing on the floor. Jumping just before it, the first frame's step takes
    // him under it while he rises: he must stop below it, not rise into it.
    constexpr float kLedgeLeft = 400, kLedgeRight = 560, kUnderside = 140;
    CGameControler* c = Start(6);
    h.step(60);
    c->m_fHeroX = c->m_fScreenX = 393;
    Hold({150, 81});  // one step: x 397.3, the ledge 2.7 ahead
    ASSERT_LT(c->m_fHeroX, kLedgeLeft);
    h.tap({757, 155}, 2);
    bool landed = false;
    for (int i = 0; i < 60; ++i) {
        h.step();
        const bool under = c->m_fHeroX >= kLedgeLeft && c->m_fHeroX < kLedgeRight;
        if (under) {
            ASSERT_LE(c->m_fHeroY + 88, kUnderside)
                << "head in the ledge at x " << c->m_fHeroX << " frame " << i;
        }
        if (i > 0 && c->m_iJumps == 0) landed = true;
    }
    EXPECT_TRUE(landed) << "he falls back onto the floor";
    EXPECT_GT(c->m_fHeroX, kLedgeRight) << "and walks on under the ledge";
    EXPECT_NEAR(c->m_fHeroY, kStand, 0.01);

    // Jumping from under the ledge: the head hits at once and he stays on the floor.
    Release();
    c->m_fHeroX = c->m_fScreenX = 450;
    h.step(5);
    h.tap({757, 155}, 2);
    h.step();
    EXPECT_NEAR(c->m_fHeroY, kStand, 0.01);
    EXPECT_EQ(c->m_fVy, 0);
    EXPECT_EQ(c->m_iJumps, 0);
}

TEST_F(HeroTest, SlowedWalkingAndItsTint) {
    CGameControler* c = StartOnFloor();
    c->m_iSlowFrames = 30;
    Hold({150, 81});
    float x = c->m_fHeroX;
    h.step(9);
    EXPECT_EQ(c->m_iSpeedDiv, 3);
    EXPECT_NEAR(c->m_fHeroX, x + 9 * 4.3f / 3, 0.01) << "a third of the speed";
    EXPECT_EQ(c->m_pHero->GetArmature()->color(), (engine::Color3B{0, 0, 200}));
    h.step(40);
    EXPECT_EQ(c->m_iSlowFrames, 0);
    EXPECT_EQ(c->m_iSpeedDiv, 1);
    EXPECT_EQ(c->m_pHero->GetArmature()->color(), (engine::Color3B{255, 255, 255}));
    x = c->m_fHeroX;
    h.step();
    EXPECT_NEAR(c->m_fHeroX, x + 4.3f, 0.01);
    Release();
    c->m_bHurtByObject = true;
    h.step();
    EXPECT_EQ(c->m_pHero->GetArmature()->color(), (engine::Color3B{0, 200, 0}));
    // The harm was in that frame only: with nothing hurting him the hero's colour comes back.
    h.step(2);
    EXPECT_EQ(c->m_pHero->GetArmature()->color(), (engine::Color3B{255, 255, 255}));
}

TEST_F(HeroTest, KnockBackPushesAgainstTheFacingAndBlocksTheJump) {
    CGameControler* c = StartOnFloor();
    c->m_fHeroX = 300;
    c->m_fScreenX = 300;
    c->m_iKnockBack = 10;
    h.step();
    EXPECT_FLOAT_EQ(c->m_fHeroX, 295);
    EXPECT_FLOAT_EQ(c->m_fScreenX, 295);
    h.tap({757, 155}, 2);
    h.step();
    EXPECT_EQ(c->m_iJumps, 0) << "no jump during a knock-back";
    h.step(10);
    EXPECT_EQ(c->m_iKnockBack, 0);
    EXPECT_FLOAT_EQ(c->m_fHeroX, 300 - 4 * 5) << "pushed while the counter was 7 or more";
}

TEST_F(HeroTest, HealBox) {
    GameApp::s_Healbox = 2;
    CGameControler* c = StartOnFloor();
    const engine::Vec2 heal{550, 35};
    // At full health: the click, and nothing else.
    h.tap(heal, 4);
    h.step();
    EXPECT_EQ(EffectCount("SoundEffect/click.mp3"), 1);
    EXPECT_EQ(EffectCount("MS2/heal.mp3"), 0);
    EXPECT_EQ(c->m_iHealBoxes, 2);
    EXPECT_EQ(c->m_iHp, 250);
    EXPECT_EQ(c->m_pHealBack, nullptr);
    EXPECT_EQ(c->m_pMoveKeys[5], 0);

    // Hurt and held in a prison: one box heals by WeaponDamage(0), frees him, shows both effects.
    c->m_iHp = 100;
    c->m_bInPrison = true;
    const int achieved = GameApp::s_AchieveNum[51];
    h.tap(heal, 4);
    h.step();
    EXPECT_EQ(c->m_iHealBoxes, 1);
    EXPECT_EQ(c->m_iHp, 100 + GameApp::WeaponDamage(0));
    EXPECT_FALSE(c->m_bInPrison);
    EXPECT_EQ(EffectCount("MS2/heal.mp3"), 1);
    EXPECT_EQ(GameApp::s_AchieveNum[51], achieved + 1);
    ASSERT_NE(c->m_pHealBack, nullptr);
    ASSERT_NE(c->m_pHealFront, nullptr);
    EXPECT_EQ(c->m_pHealBack->zOrder(), 3);
    EXPECT_EQ(c->m_pHealFront->zOrder(), 4);
    EXPECT_EQ(c->m_pHealLabel->text(), "1");
    // The effects remove themselves (6 and 9 frames of 0.1 s).
    h.step(60);
    EXPECT_EQ(c->m_pHealBack, nullptr);
    EXPECT_EQ(c->m_pHealFront, nullptr);

    // Never above 250.
    c->m_iHp = 240;
    h.tap(heal, 4);
    h.step();
    EXPECT_EQ(c->m_iHp, 250);
    EXPECT_EQ(c->m_iHealBoxes, 0);
    // None left: the gift offer.
    c->m_iHp = 100;
    h.tap(heal, 4);
    h.step();
    EXPECT_EQ(c->m_iHp, 100);
    EXPECT_TRUE(c->m_pGiftLayer->isVisible());
}

TEST_F(HeroTest, Invincibility) {
    GameApp::s_Nohurt = 2;
    GameApp::s_WeaponLevel[22] = 2;  // (30 * 2 + 120) / 60 = 3 s
    CGameControler* c = StartOnFloor();
    const engine::Vec2 button{30, 220};
    ASSERT_NE(c->m_pNohurtButton, nullptr);
    h.tap(button, 5);
    h.step();
    EXPECT_TRUE(c->m_bNohurt);
    EXPECT_TRUE(c->m_bNohurtCooling);
    EXPECT_EQ(c->m_iNohurtItems, 1);
    ASSERT_NE(c->m_pNohurtAura, nullptr);
    EXPECT_EQ(c->m_pNohurtAura->parent(), c->m_pFrontground->GetTileMap());
    EXPECT_EQ(c->m_pNohurtAura->zOrder(), 10);
    // Pressed again while active: nothing.
    h.tap(button, 5);
    h.step();
    EXPECT_EQ(c->m_iNohurtItems, 1);
    // It ends after 3 s (180 frames from the press).
    h.step(170);
    EXPECT_TRUE(c->m_bNohurt);
    h.step(12);
    EXPECT_FALSE(c->m_bNohurt);
    EXPECT_EQ(c->m_pNohurtAura, nullptr);
    // The indicator cools down for 6 s before the next use.
    h.tap(button, 5);
    h.step();
    EXPECT_EQ(c->m_iNohurtItems, 1);
    h.step(200);
    EXPECT_FALSE(c->m_bNohurtCooling);
    h.tap(button, 5);
    h.step();
    EXPECT_TRUE(c->m_bNohurt);
    EXPECT_EQ(c->m_iNohurtItems, 0);
    EXPECT_EQ(GameApp::s_Nohurt, 2) << "the profile's count is settled when the battle ends";
}

TEST_F(HeroTest, ButtonsAndTouchesWhileFrozen) {
    CGameControler* c = StartOnFloor();
    // The four table buttons: normal sprite 20 + i and pressed sprite 40 + i at z 10.
    for (int i : {2, 3, 6, 8}) {
        engine::Node* normal = c->getChildByTag(20 + i);
        engine::Node* pressed = c->getChildByTag(40 + i);
        ASSERT_NE(normal, nullptr) << i;
        ASSERT_NE(pressed, nullptr) << i;
        EXPECT_EQ(normal->zOrder(), 10);
        EXPECT_TRUE(normal->isVisible());
        EXPECT_FALSE(pressed->isVisible());
    }
    // The fire button is drawn pressed while held.
    h.touchDown({740, 55}, 6);
    h.step();
    EXPECT_TRUE(c->m_bFiring);
    EXPECT_TRUE(c->getChildByTag(42)->isVisible());
    h.touchUp({740, 55}, 6);
    h.step();
    EXPECT_FALSE(c->m_bFiring);
    EXPECT_FALSE(c->getChildByTag(42)->isVisible());
    // The jump button for 20 frames.
    h.tap({757, 155}, 2);
    h.step();
    EXPECT_TRUE(c->getChildByTag(43)->isVisible());
    h.step(20);
    EXPECT_FALSE(c->getChildByTag(43)->isVisible());
    h.step(60);

    // Paused: touches do nothing.
    c->PauseAllGame();
    h.tap({757, 155}, 2);
    h.step();
    EXPECT_EQ(c->m_iJumps, 0);
    c->ResumeGame();
    // During a grenade throw neither.
    c->m_iThrowTimer = 30;
    h.tap({757, 155}, 2);
    h.step();
    EXPECT_EQ(c->m_iJumps, 0);
}

TEST_F(HeroTest, DumpCarriesTheHeroState) {
    CGameControler* c = StartOnFloor();
    Hold({150, 81});
    h.step(5);
    nlohmann::json j = c->ToJson();
    EXPECT_FLOAT_EQ(j["m_fHeroX"].get<float>(), c->m_fHeroX);
    EXPECT_FLOAT_EQ(j["m_fHeroY"].get<float>(), c->m_fHeroY);
    EXPECT_EQ(j["m_fFacing"].get<float>(), 1);
    EXPECT_EQ(j["m_iJumps"].get<int>(), 0);
    EXPECT_EQ(j["m_bInAir"].get<bool>(), false);
    EXPECT_EQ(j["m_fVy"].get<float>(), 0);
    EXPECT_FLOAT_EQ(j["m_fScreenX"].get<float>(), c->m_fScreenX);
    EXPECT_EQ(j["m_iHeroAction"].get<int>(), kActRun);
    Release();
}

}  // namespace
