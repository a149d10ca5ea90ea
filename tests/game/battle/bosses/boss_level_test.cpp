// The shipped boss levels won for real (the brute, the siege boss, the leaping boss, the gunner,
// the fortress): a player with a strong gun and heal boxes walks the level firing, fights the boss
// in its arena until it dies by his shots, and the box rain and the victory follow. The levels'
// monster strengths are loaded, so each boss has the health and blows it has in the game. The input
// is a player's: the joystick, the jump, the fire button held, a heal box when low, a step back out
// from under a boss that stands on him; nothing is changed inside the battle.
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
#include "game/data/items_configs.h"
#include "game/menus/store_and_gifts.h"
#include "game/story/plot_layer.h"

namespace {

const engine::Vec2 kJoystick{90, 80};
const engine::Vec2 kJump{757, 155};
const engine::Vec2 kFire{740, 55};
const engine::Vec2 kHeal{550, 35};
constexpr int kJoystickFinger = 9, kJumpFinger = 2, kFireFinger = 1, kTapFinger = 3;

/// One shipped boss level and the gun the player takes into it.
struct BossRun {
    int level;
    int gun;
};

class BossLevel : public ::testing::TestWithParam<BossRun> {
  protected:
    BossLevel() {
        engine::files().setSearchPaths(
            {std::string(OUTBREAK_SOURCE_DIR) + "/assets", OUTBREAK_GENERATED_ASSETS});
        GameApp::ResetProfile();
        GameApp::levels_state = 0;
        ItemsConfigs::GetInstance()->initLevels();
    }
    ~BossLevel() override { GameApp::levels_state = 0; }

    /// A player past the tutorial with his best gun fully upgraded and a bag of heal boxes.
    static void StrongPlayer(int gun) {
        GameApp::s_FirstLogin = 37;
        GameApp::s_WeaponOwn[gun] = 1;
        GameApp::s_WeaponLevel[gun] = GameApp::kMaxWeaponLevel;
        GameApp::s_BulletNum[gun] = 100000;
        GameApp::s_WeaponUse[1] = gun;
        GameApp::s_WeaponEquip[1] = gun;
        GameApp::use_weaponindex = gun;
        GameApp::s_Healbox = 99;
    }

    /// Plays boss level `level` from its start to its result screen.
    void WinBossLevel(int level, int gun);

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

void BossLevel::WinBossLevel(int level, int gun) {
    SCOPED_TRACE("level " + std::to_string(level));
    StrongPlayer(gun);
    joystick_ = 0;
    engine::RefPtr<engine::Scene> scene = engine::Scene::create();
    h.run(scene);
    CGameControler* c = CGameControler::NewGameControler(scene.get(), level, 0);
    ASSERT_NE(c, nullptr);
    c->GameLoadingSecond();
    c->GameStart();
    ASSERT_EQ(c->m_iLevelType, 5);

    bool bossSeen = false, bossKilledByShot = false, rainSeen = false, hurtInTheAir = false;
    int bossKind = -1, bossMaxHp = 0;
    bool stepping = false;
    float stepFrom = 0;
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
        // The boss, once it is there: turn to it, keep a little distance, shoot. A boss that
        // stands on the hero (the leaping boss lands on him) is inside the muzzle, out of reach
        // of the shots: he steps back out of it first, the way he came.
        const MonsterInfomation* boss = nullptr;
        for (const auto& m : c->m_vMonsters)
            if (m->alive && IsGatedBossKind(m->kind)) boss = m.get();
        if (boss) {
            bossSeen = true;
            const float dx = boss->x - c->m_fHeroX;
            const bool facing = dx * c->m_fFacing > 0;
            const bool tooClose = std::fabs(dx) < 110 && boss->y < c->m_fHeroY + 100;
            if (tooClose && !stepping) stepFrom = c->m_fHeroX;
            stepping = tooClose && std::fabs(c->m_fHeroX - stepFrom) < 200;
            Push(stepping ? -1 : !facing ? (dx > 0 ? 1 : -1) : std::fabs(dx) > 300 ? (dx > 0 ? 1 : -1) : 0);
            const int hp = boss->hp;
            const bool inTheAir = boss->kind == 12 && boss->bossFlag3 == 1;
            bossKind = boss->kind;
            bossMaxHp = boss->maxHp;
            h.step();
            if (c->m_bBossBoxOpen) {
                if (!bossKilledByShot) bossKilledByShot = hp > 0;
                hurtInTheAir = hurtInTheAir || inTheAir;
            } else if (inTheAir) {
                for (const auto& m : c->m_vMonsters)
                    if (m.get() == boss && m->hp < hp) hurtInTheAir = true;
            }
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
    EXPECT_GT(bossMaxHp, MonsterCatalogue(bossKind).health) << "the boss has the level's strength";
    if (bossKind == 12) {
        EXPECT_TRUE(hurtInTheAir) << "the leaping boss is shot in its air stance too";
    }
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
// mini-boss it calls in, or itself) with the flame gun. The leaping boss (17) with gun 11, a gun
// weak enough that the fight lasts into its air stance: it is shot in both stances, and after its
// pounces once the hero has stepped out from under it.
TEST_P(BossLevel, TheBossIsShotDeadAndTheBoxRainEndsInVictory) {
    WinBossLevel(GetParam().level, GetParam().gun);
}
INSTANTIATE_TEST_SUITE_P(Shipped, BossLevel,
                         ::testing::Values(BossRun{5, 12}, BossRun{11, 12}, BossRun{17, 11}, BossRun{23, 12},
                                           BossRun{29, 12}),
                         [](const ::testing::TestParamInfo<BossRun>& run) {
                             return "Level" + std::to_string(run.param.level);
                         });

}  // namespace
