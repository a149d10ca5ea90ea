// An escort mission played to its end through the on-screen controls: the hero stays by the
// companion and shoots at whatever comes nearest to her, throws a grenade at a crowd and uses a
// heal box when low, until the last wave is beaten. The player is one who has just reached the
// level: he picks up the gun it lends him from the ground near her and tries it.
#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "game/app/game_app.h"
#include "game/battle/game_controler.h"
#include "game/battle/map_layers.h"
#include "game/battle/monsters.h"
#include "game/menus/store_and_gifts.h"
#include "game/story/plot_layer.h"
#include "tests/game/battle/battle_fixture.h"

namespace {

const engine::Vec2 kFire{740, 55};
const engine::Vec2 kGrenade{660, 120};
const engine::Vec2 kHeal{550, 35};
const engine::Vec2 kJoystick{90, 80};
constexpr int kFireFinger = 1, kStickFinger = 2, kTapFinger = 3;
// How far the lent gun's shots reach.
constexpr float kReach = 400;

class EscortPlay : public BattleTest {
  protected:
    /// Where the lent gun lies while it is there to pick up.
    static const MapObject* LentGun(CGameControler* c) {
        for (const MapObject& o : c->m_pFrontground->GetMapObjects())
            if (o.id == 20 && o.state1) return &o;
        return nullptr;
    }
    /// One frame of the player's decisions, then the frame.
    void Play(CGameControler* c, float companionX) {
        if (PlotLayer* plot = PlotLayer::Current(); plot && plot->IsOpen()) {
            h.tap({400, 300}, kTapFinger);
            h.step();
            firing_ = false;
            return;
        }
        // The gun picked up is offered with a trial: tried.
        if (GiftLayer* gift = c->m_pGiftLayer; gift && !gift->OpenPanel().empty()) {
            const nlohmann::json offer = gift->Describe();
            const nlohmann::json& button =
                offer["tryButton"].is_array() ? offer["tryButton"] : offer["closeButton"];
            ASSERT_TRUE(button.is_array()) << "an offer without a way out: " << offer.dump();
            if (firing_) h.touchUp(kFire, kFireFinger);
            if (stick_) h.touchUp(stickAt_, kStickFinger);
            firing_ = stick_ = false;
            h.tap({button[0].get<float>(), button[1].get<float>()}, kTapFinger);
            h.step();
            return;
        }
        // The monster nearest to the companion is the one to stop.
        const MonsterInfomation* threat = nullptr;
        for (const auto& m : c->m_vMonsters)
            if (m->hp > 0 && (!threat || std::fabs(m->x - companionX) < std::fabs(threat->x - companionX)))
                threat = m.get();
        // The fire button held while the threat is in front and in reach (the lent gun's rounds are
        // few); pressed again when something (a banner, a reload) let go of it.
        const bool aim = threat && (threat->x - c->m_fHeroX) * c->m_fFacing > 0 &&
                         std::fabs(threat->x - c->m_fHeroX) < kReach;
        if (firing_ && (!aim || (!c->m_bFiring && --refireWait_ <= 0))) {
            h.touchUp(kFire, kFireFinger);
            firing_ = false;
        } else if (!firing_ && aim) {
            h.touchDown(kFire, kFireFinger);
            firing_ = true;
            refireWait_ = 30;
        }
        float want = c->m_fFacing;  // the facing he wants
        float step = 0;             // and a walk back to her side when he drifted away
        if (threat) want = threat->x < c->m_fHeroX ? -1.0f : 1.0f;
        if (std::fabs(c->m_fHeroX - companionX) > 120) step = companionX < c->m_fHeroX ? -1.0f : 1.0f;
        // Over to the lent gun while nothing is near her.
        if (const MapObject* gun = LentGun(c); gun && (!threat || std::fabs(threat->x - companionX) > 400) &&
                                               std::fabs(c->m_fHeroX - gun->x) > 10)
            step = gun->x < c->m_fHeroX ? -1.0f : 1.0f;
        if (stick_) {
            h.touchUp(stickAt_, kStickFinger);
            stick_ = false;
        } else if (step != 0 || want != c->m_fFacing) {
            // (A knob exactly left of the centre reads as the joystick at rest: tilted by a point.)
            const float to = step != 0 ? step : want;
            stickAt_ = {kJoystick.x + 45 * to, kJoystick.y + (to < 0 ? 1.0f : 0.0f)};
            h.touchDown(kJoystick, kStickFinger);
            h.touchMove(stickAt_, kStickFinger);
            stick_ = true;
        }
        if (--grenadeWait_ <= 0 && threat && std::fabs(threat->x - c->m_fHeroX) < 260 && c->m_iGrenades > 0) {
            h.tap(kGrenade, kTapFinger);
            grenadeWait_ = 90;
        } else if (c->m_iHp < 120 && c->m_iHealBoxes > 0 && --healWait_ <= 0) {
            h.tap(kHeal, kTapFinger);
            healWait_ = 60;
        }
        h.step();
    }

    bool firing_ = false, stick_ = false;
    engine::Vec2 stickAt_;
    int grenadeWait_ = 0, healWait_ = 0, refireWait_ = 0;
};

TEST_F(EscortPlay, TheLastWaveBeatenWinsTheBattleWithTheCompanionAlive) {
    CGameControler* c = Start(7);
    ASSERT_EQ(c->m_iLevelType, 2);
    ASSERT_NE(c->m_pVip, nullptr);
    ASSERT_NE(LentGun(c), nullptr) << "the level lends a gun";
    const float companionX = c->m_pVip->position().x;
    int wavesSeen = 0;
    bool lentGunInHand = false;
    for (int frame = 0; frame < 30000 && !c->m_bBattleEnded; ++frame) {
        Play(c, companionX);
        wavesSeen = std::max(wavesSeen, c->m_iWave);
        lentGunInHand = lentGunInHand || c->m_iGunWeapon == 9;
        ASSERT_EQ(CGameControler::GetGameControler(), c) << "frame " << frame;
    }
    nlohmann::json end = c->ToJson();
    ASSERT_TRUE(c->m_bBattleEnded) << "the waves never ended; wave " << c->m_iWave << ", kills "
                                   << c->m_iKills << ", companion " << c->m_iVipHp;
    EXPECT_EQ(c->m_iWinCalls, 1) << "kills " << c->m_iKills << ", companion " << c->m_iVipHp << ", hero "
                                 << c->m_iHp;
    EXPECT_EQ(c->m_iLoseCalls, 0);
    EXPECT_GT(end["escort"]["hp"].get<int>(), 0) << "the companion lives";
    EXPECT_GE(wavesSeen, 4) << "all three waves came";
    EXPECT_GE(c->m_iKills, 20);
    EXPECT_TRUE(lentGunInHand) << "the lent gun was picked up and tried";
}

}  // namespace
