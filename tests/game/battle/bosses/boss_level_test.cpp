// The shipped boss levels won for real (the brute, the siege boss, the gunner, the fortress): a
// player with a strong gun and heal boxes walks the level firing, fights the boss in its arena
// until it dies by his shots, and the box rain and the victory follow. The leaping boss of level 17
// is not in the list: this simple player, who only stands and shoots, loses to its pounces. The input is a
// player's: the joystick, the jump, the fire button held, a heal box when low; nothing is changed inside the
// battle.
#include <cmath>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/assets/file_system.h"
#include "engine/core/scene.h"
#include "engine/testing/harness.h"
#include "game/app/game_app.h"
#include "game/battle/game_controler.h"
#include "game/battle/map_layers.h"
#include "game/battle/monsters.h"
#include "game/menus/store_and_gifts.h"
#include "game/story/plot_layer.h"

namespace {

const engine::Vec2 kJoystick{90, 80};
const engine::Vec2 kJump{757, 155};
const engine::Vec2 kFire{740, 55};
const engine::Vec2 kHeal{550, 35};
constexpr int kJoystickFinger = 9, kJumpFinger = 2, kFireFinger = 1, kTapFinger = 3;
constexpr int kGun = 12;

class BossLevel : public ::testing::TestWithParam<int> {
  protected:
    BossLevel() {
        engine::files().setSearchPaths(
            {std::string(OUTBREAK_SOURCE_DIR) + "/assets", OUTBREAK_GENERATED_ASSETS});
        GameApp::ResetProfile();
        GameApp::levels_state = 0;
        StrongPlayer();
    }
    ~BossLevel() override { GameApp::levels_state = 0; }

    /// A player past the tutorial with his best gun fully upgraded and a bag of heal boxes.
    static void StrongPlayer() {
        GameApp::s_FirstLogin = 37;
        GameApp::s_WeaponOwn[kGun] = 1;
        GameApp::s_WeaponLevel[kGun] = GameApp::kMaxWeaponLevel;
        GameApp::s_BulletNum[kGun] = 100000;
        GameApp::s_WeaponUse[1] = kGun;
        GameApp::s_WeaponEquip[1] = kGun;
        GameApp::use_weaponindex = kGun;
        GameApp::s_Healbox = 99;
    }

    /// Plays boss level `level` from its start to its result screen.
    void WinBossLevel(int level);

    /// The joystick pushed -1 left, 0 let go, 1 right.
    void Push(int way) {
        if (way == joystick_) return;
        if (joystick_ != 0) h.touchUp({kJoystick.x + 60.0f * joystick_, kJoystick.y + 1}, kJoystickFinger);
        joystick_ = way;
        if (way == 0) return;
        h.touchDown(kJoystick, kJoystickFinger);
        h.touchMove({kJoystick.x + 60.0f * way, kJoystick.y + 1}, kJoystickFinger);
    }

    engine::Harness h;
    int joystick_ = 0;
};

void BossLevel::WinBossLevel(int level) {
    SCOPED_TRACE("level " + std::to_string(level));
    StrongPlayer();
    joystick_ = 0;
    engine::RefPtr<engine::Scene> scene = engine::Scene::create();
    h.run(scene);
    CGameControler* c = CGameControler::NewGameControler(scene.get(), level, 0);
    ASSERT_NE(c, nullptr);
    c->GameLoadingSecond();
    c->GameStart();
    ASSERT_EQ(c->m_iLevelType, 5);

    bool bossSeen = false, bossKilledByShot = false, rainSeen = false;
    int healAt = -1000, stuckSince = 0;
    float best = 0;
    bool fireHeld = false;
    for (int frame = 0; frame < 30000 && c->m_iWinCalls == 0 && c->m_iLoseCalls == 0; ++frame) {
        if (PlotLayer* plot = PlotLayer::Current(); plot && plot->IsOpen()) {
            Push(0);
            if (fireHeld) h.touchUp(kFire, kFireFinger);
            fireHeld = false;
            h.tap({400, 300}, kTapFinger);
            h.step();
            continue;
        }
        // A gift offer freezes the battle (a picked-up gun, the lent gun running dry): it is
        // answered as a player would, with the trial where there is one, else the close button.
        if (GiftLayer* gift = c->m_pGiftLayer; gift && !gift->OpenPanel().empty()) {
            const nlohmann::json offer = gift->Describe();
            const nlohmann::json& button =
                offer["tryButton"].is_array() ? offer["tryButton"] : offer["closeButton"];
            ASSERT_TRUE(button.is_array()) << "an offer without a way out: " << offer.dump();
            if (fireHeld) h.touchUp(kFire, kFireFinger);
            fireHeld = false;
            h.tap({button[0].get<float>(), button[1].get<float>()}, kTapFinger);
            h.step();
            continue;
        }
        // The trigger stays held; a press the battle let go of (the boss entrance does) is made
        // again, as a thumb would.
        if (fireHeld && !c->m_bFiring && !c->m_bReloading && frame % 20 == 0) {
            h.touchUp(kFire, kFireFinger);
            fireHeld = false;
        }
        if (!fireHeld && c->m_bStarted) {
            h.touchDown(kFire, kFireFinger);
            fireHeld = true;
        }
        if (c->m_iHp < 120 && frame - healAt > 150) {
            h.tap(kHeal, kTapFinger);
            healAt = frame;
        }
        // The boss, once it is there: turn to it, keep a little distance, shoot.
        const MonsterInfomation* boss = nullptr;
        for (const auto& m : c->m_vMonsters)
            if (m->alive && IsGatedBossKind(m->kind)) boss = m.get();
        if (boss) {
            bossSeen = true;
            const float dx = boss->x - c->m_fHeroX;
            const bool facing = dx * c->m_fFacing > 0;
            Push(!facing ? (dx > 0 ? 1 : -1) : std::fabs(dx) > 300 ? (dx > 0 ? 1 : -1) : 0);
            const int hp = boss->hp;
            h.step();
            if (c->m_bBossBoxOpen && !bossKilledByShot) bossKilledByShot = hp > 0;
        } else {
            Push(1);
            const bool onGround = c->m_iJumps == 0 && !c->m_bInAir && c->m_fVy == 0;
            if (c->m_fHeroX > best + 0.5f) {
                best = c->m_fHeroX;
                stuckSince = frame;
            }
            if (onGround && frame - stuckSince >= 3)
                h.tap(kJump, kJumpFinger);
            else if (c->m_iJumps == 1 && c->m_fVy > 0 && c->m_fVy < 1)
                h.tap(kJump, kJumpFinger);
            h.step();
        }
        if (c->m_bBossBoxOpen && !c->m_vBoxDowns.empty()) rainSeen = true;
    }
    EXPECT_TRUE(bossSeen) << "the hero got to x " << c->m_fHeroX;
    EXPECT_TRUE(bossKilledByShot);
    EXPECT_TRUE(rainSeen);
    EXPECT_EQ(c->m_iBoxesLanded, 16);
    ASSERT_EQ(c->m_iWinCalls, 1) << "hp " << c->m_iHp << ", boss box " << c->m_bBossBoxOpen;
    EXPECT_EQ(c->m_iLoseCalls, 0);
    // The victory's card flip: a card is taken, then the button that goes on to the result.
    auto centre = [](const nlohmann::json& rect) {
        return engine::Vec2{rect[0].get<float>() + rect[2].get<float>() / 2,
                            rect[1].get<float>() + rect[3].get<float>() / 2};
    };
    bool cardTaken = false;
    for (int frame = 0; frame < 1200 && c->HudToJson().at("resultLayer") != "win"; ++frame) {
        const nlohmann::json hud = c->HudToJson();
        if (frame % 10 == 0 && hud.contains("cardFlip") && hud["cardFlip"].is_object()) {
            const nlohmann::json& flip = hud["cardFlip"];
            if (flip.value("touchAllowed", false)) {
                h.tap(centre(flip["cards"][0]["rect"]), kTapFinger);
                cardTaken = true;
            } else if (flip.value("buttonsEnabled", false)) {
                h.tap(centre(flip["buttons"][flip["buttons"].size() - 1]["rect"]), kTapFinger);
            }
        }
        h.step();
    }
    EXPECT_TRUE(cardTaken);
    EXPECT_EQ(c->HudToJson().at("resultLayer"), "win");
}

// The brute (5), the siege boss (11), the gunner (23) and the fortress (29, won through the
// mini-boss it calls in, or itself).
TEST_P(BossLevel, TheBossIsShotDeadAndTheBoxRainEndsInVictory) {
    WinBossLevel(GetParam());
}
INSTANTIATE_TEST_SUITE_P(Shipped, BossLevel, ::testing::Values(5, 11, 23, 29),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Level" + std::to_string(info.param);
                         });

}  // namespace
