// The controller's skill stages.
#include <algorithm>

#include "engine/core/actions.h"
#include "engine/nodes/progress_bar.h"
#include "engine/nodes/sprite.h"
#include "engine/platform/log.h"
#include "game/app/game_app.h"
#include "game/battle/game_controler.h"
#include "game/battle/hero.h"
#include "game/battle/weapons.h"
#include "game/menus/achievements.h"

// Starts the thunder strike when a skill was requested; true when it started.
bool CGameControler::SkillCheck() {
    return false;
}

// ---------------------------------------------------------------------------------------------------
// The special weapon's button: a swing of the special slot, its cool-down dial and the hold time of
// the states it puts on monsters.
// ---------------------------------------------------------------------------------------------------

namespace {

// Pressed image and achievement counter of each special weapon.
struct SpecialButton {
    int weapon;
    const char* pressed;
    int counter;
};
constexpr SpecialButton kSpecialButtons[] = {{2, "tu4/button_zdan5_down.png", 41},
                                             {6, "tu4/button_zdan7_down.png", 43},
                                             {13, "tu4/button_zdan6_down.png", 45},
                                             {14, "tu4/button_zdan4_down.png", 49},
                                             {15, "tu4/button_zdan8_down.png", 47}};

const SpecialButton* ButtonOf(int weapon) {
    for (const SpecialButton& b : kSpecialButtons)
        if (b.weapon == weapon) return &b;
    return nullptr;
}

int LevelOf(int weapon) {
    return std::clamp(GameApp::s_WeaponLevel[weapon], 0, GameApp::kMaxWeaponLevel);
}

}  // namespace

float CGameControler::SkillCollTime(int weapon) {
    switch (weapon) {
        case 2:
            return static_cast<float>(330 - 30 * LevelOf(2)) / 60;
        case 6:
            return 180.f / 60;
        case 13:
            return static_cast<float>(180 + 20 * LevelOf(13)) / 60;
        case 14:
            return 240.f / 60;
        case 15:
            return 300.f / 60;
        default:
            return 0;
    }
}

float CGameControler::SkillStallTime(int weapon) {
    if (weapon == 13) return static_cast<float>(180 + 20 * LevelOf(13)) / 60;
    return weapons::IsSpecial(weapon) ? 2.5f : 0;
}

void CGameControler::OnSpecialButton() {
    if (m_iLevelType == 10 && GameApp::s_FirstLogin <= 7) return;
    if (!m_bSpecialReady) return;
    const SpecialButton* button = ButtonOf(m_iSpecialWeapon);
    if (!button) {
        engine::log("battle: weapon %d in the special slot has no button; it does not swing",
                    m_iSpecialWeapon);
        return;
    }
    m_bSpecialReady = false;
    m_vSkillTargets.clear();
    CreateKongfuCool();
    AchieveAdd::Add(button->counter, 0, m_iLevel);
    // The hold: the states the swing puts on monsters end after the weapon's hold time.
    scheduleOnce(
        "SkillStall", [this](float) { CheckMonsterDead(nullptr); }, SkillStallTime(m_iSpecialWeapon));
    if (m_iSpecialWeapon == 14 || m_iSpecialWeapon == 15) AddBuffEffect(m_iSpecialWeapon);
    // The swing: the special slot fires while the finger stays on the button.
    m_iSlot = 0;
    g_pHero->m_iSlot = 0;
    if (m_pHero) m_pHero->ChangeWeapon(m_iSpecialWeapon);
    m_bWeaponChange = true;
    m_bFiring = true;
    m_bSwingRequested = true;
    m_pMoveKeys[2] = -1;  // no finger holds this fire: lifting one must not cancel the swing
}

void CGameControler::CreateKongfuCool() {
    const SpecialButton* button = ButtonOf(m_iSpecialWeapon);
    removeChildByTag(kHeroFollowerTag2, true);
    engine::RefPtr<engine::Sprite> image = button ? engine::Sprite::create(button->pressed) : nullptr;
    engine::RefPtr<engine::ProgressBar> dial = image ? engine::ProgressBar::create(image) : nullptr;
    const float seconds = SkillCollTime(m_iSpecialWeapon);
    if (!dial) {
        // No dial to show: the cool-down still runs.
        scheduleOnce(
            "ChangeKongFuState", [this](float) { ChangeKongFuState(nullptr); }, seconds);
        return;
    }
    dial->setMidpoint({0.5f, 0.5f});
    dial->setBarChangeRate({1, 1});
    dial->setPosition(640, 35);
    addChild(dial, 10, kHeroFollowerTag2);
    dial->runAction(engine::sequence(engine::progressFromTo(seconds, 0, 100),
                                     engine::callFuncN([this](engine::Node* n) { ChangeKongFuState(n); })));
}

void CGameControler::ChangeKongFuState(engine::Node* dial) {
    m_bSpecialReady = true;
    if (dial) dial->removeFromParent(true);
}
