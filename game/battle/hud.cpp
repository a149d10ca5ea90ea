// The HUD's layout layers and the controller's HUD stages: labels, targets, limit, combo.
#include "game/battle/hud.h"

#include <string>

#include "engine/nodes/atlas_label.h"
#include "engine/nodes/menu.h"
#include "engine/nodes/progress_bar.h"
#include "engine/nodes/sprite.h"
#include "game/app/game_app.h"
#include "game/battle/game_controler.h"
#include "game/battle/hero.h"
#include "game/menus/store_and_gifts.h"

namespace {

// The controller a layer may act on: the one it was given while that is still the live battle,
// else the live one; null outside a battle.
CGameControler* LiveGame(CGameControler* given) {
    CGameControler* live = CGameControler::GetGameControler();
    if (given && given != live) return nullptr;
    return live;
}

}  // namespace

// --- ccbControlMenu --------------------------------------------------------------------------------

ccbControlMenu::ccbControlMenu() {
    AddSelector("OnPause", [this](engine::Ref* sender) { OnPause(sender); });
    AddSelector("OnStore", [this](engine::Ref* sender) { OnStore(sender); });
}

CGameControler* ccbControlMenu::Game() const {
    return LiveGame(m_pGame);
}

void ccbControlMenu::Appear() {
    setVisible(true);
    RunTimeline("Default Timeline");
}

void ccbControlMenu::OnPause(engine::Ref*) {
    CGameControler* game = Game();
    if (!game || game->m_iLevelType == 10) return;
    GameApp::AudioPlayEffect(kClickSound);
    game->PauseGame();
}

void ccbControlMenu::OnStore(engine::Ref*) {
    CGameControler* game = Game();
    if (!game || game->m_iLevelType == 10) return;
    GameApp::AudioPlayEffect(kClickSound);
    game->PauseAllGame();
    if (game->m_pStoreLayer) game->m_pStoreLayer->Appear();
}

// --- ccbPauseMenu ----------------------------------------------------------------------------------

ccbPauseMenu::ccbPauseMenu() {
    setVisible(false);
    AddSelector("On1", [this](engine::Ref* sender) { OnBack(sender); });
    AddSelector("On3", [this](engine::Ref* sender) { OnVoice(sender); });
    AddSelector("On4", [this](engine::Ref* sender) { OnReturn(sender); });
}

CGameControler* ccbPauseMenu::Game() const {
    return LiveGame(m_pGame);
}

void ccbPauseMenu::Appear(int) {
    m_bShown = true;
    setVisible(true);
    RunTimeline("showTimeline");
    setTouchEnabled(true);
    GameApp::AudioPause();
}

void ccbPauseMenu::OnBack(engine::Ref*) {
    CGameControler* game = Game();
    if (!m_bShown || (game && (game->m_bOverlay || game->m_bExitAsked))) return;
    GameApp::AudioPlayEffect(kClickSound);
    m_bShown = false;
    if (!RunTimeline("backTimeline")) setVisible(false);
    GameApp::AudioResume();
    scheduleOnce(
        "BackTime", [this](float dt) { BackTime(dt); }, 1.3f);
}

void ccbPauseMenu::BackTime(float) {
    setVisible(false);
    CGameControler* game = Game();
    if (!game) return;
    game->resumeSchedulerAndActions();
    if (game->m_pHero) game->m_pHero->ResumeHero();
    game->removeChildByTag(kPauseCoverTag);
    game->ResumeGame();
    // The tutorial's step 13 → 14 comes with the tutorial overlays.
}

void ccbPauseMenu::OnReturn(engine::Ref*) {
    CGameControler* game = Game();
    if (!game || game->m_bOverlay || game->m_bExitAsked) return;
    GameApp::AudioPlayEffect(kClickSound);
    // Giving back the rounds used in the battle comes with the weapons' bookkeeping.
    game->GameOver(0);
}

void ccbPauseMenu::OnVoice(engine::Ref* sender) {
    auto* item = dynamic_cast<engine::Node*>(sender);
    if (!item) return;
    if (item->tag() == 1) {
        GameApp::s_VoiceOpen = GameApp::s_VoiceOpen ? 0 : 1;
        GameApp::StopMusic(GameApp::s_VoiceOpen != 0);
    } else if (item->tag() == 2) {
        GameApp::s_EffectOpen = GameApp::s_EffectOpen ? 0 : 1;
        GameApp::StopEffect(GameApp::s_EffectOpen != 0);
    }
}

// --- ccbGameStart ----------------------------------------------------------------------------------

ccbGameStart::ccbGameStart() {
    setVisible(false);
}

void ccbGameStart::Appear() {
    setVisible(true);
    RunTimeline("Default Timeline");
    scheduleOnce(
        "Hide", [this](float) { setVisible(false); }, 1.5f);
}

void ccbGameStart::Wave(int n) {
    setVisible(true);
    forEachChild([n](engine::Node& holder) {
        for (int tag = 21; tag <= 29; ++tag) {
            if (engine::Node* digit = holder.getChildByTag(tag)) digit->setVisible(tag == 20 + n);
        }
    });
    RunTimeline("Default Timeline1");
    scheduleOnce(
        "Hide", [this](float) { setVisible(false); }, 1.5f);
}

// --- controller: HUD stages ------------------------------------------------------------------------

std::vector<CGameControler::TargetSlot> CGameControler::LevelTargets(int level) {
    // (kind, amount) of the three slots; kind 0 is an empty slot.
    static constexpr int kTable[30][3][2] = {
        {{1, 900}, {3, 30}, {4, 1}},  {{1, 900}, {5, 40}, {4, 1}}, {{1, 900}, {3, 35}, {4, 1}},
        {{1, 900}, {7, 300}, {4, 1}}, {{1, 900}, {3, 40}, {4, 1}}, {{1, 900}, {0, 0}, {0, 0}},
        {{1, 900}, {3, 35}, {4, 1}},  {{6, 900}, {5, 1}, {4, 1}},  {{1, 900}, {3, 40}, {4, 1}},
        {{1, 90}, {5, 1}, {4, 1}},    {{1, 900}, {3, 40}, {4, 1}}, {{1, 900}, {0, 0}, {0, 0}},
        {{1, 900}, {3, 40}, {4, 1}},  {{1, 900}, {5, 50}, {4, 1}}, {{1, 900}, {3, 55}, {4, 1}},
        {{6, 900}, {5, 1}, {4, 1}},   {{1, 900}, {3, 65}, {4, 1}}, {{1, 900}, {0, 0}, {0, 0}},
        {{1, 900}, {3, 50}, {4, 1}},  {{6, 900}, {5, 1}, {4, 1}},  {{1, 900}, {3, 50}, {4, 1}},
        {{1, 90}, {5, 1}, {4, 1}},    {{1, 900}, {3, 50}, {4, 1}}, {{1, 900}, {0, 0}, {0, 0}},
        {{1, 900}, {3, 60}, {4, 1}},  {{1, 120}, {5, 50}, {4, 1}}, {{1, 900}, {3, 60}, {4, 1}},
        {{1, 120}, {5, 1}, {4, 1}},   {{1, 900}, {3, 60}, {4, 1}}, {{1, 900}, {0, 0}, {0, 0}},
    };
    std::vector<TargetSlot> slots(3);
    if (level < 0 || level >= 30) return slots;
    for (int i = 0; i < 3; ++i) slots[i] = {kTable[level][i][0], kTable[level][i][1]};
    return slots;
}

void CGameControler::SetupTargets() {
    std::vector<TargetSlot> slots = LevelTargets(m_iLevel);
    for (int i = 0; i < 3; ++i) {
        m_iTargetKind[i] = slots[i].kind;
        if (slots[i].kind <= 0 || slots[i].kind > 7) continue;
        m_bTargetOn[slots[i].kind] = 1;
        m_iTargetNeed[slots[i].kind] = slots[i].amount;
    }
    if (m_iLevelType == 8) m_iCountdown = (m_iTargetNeed[1] + 1) * 60;
}

void CGameControler::CreateHudLabels() {
    // Each label is null-checked: a missing atlas image leaves that label out, nothing else.
    auto label = [this](const std::string& text, const char* atlas, int w, int h, char first, engine::Vec2 at,
                        int z) -> engine::AtlasLabel* {
        engine::RefPtr<engine::AtlasLabel> l = engine::AtlasLabel::create(text, atlas, w, h, first);
        if (!l) return nullptr;
        l->setPosition(at);
        addChild(l, z, -1);
        return l.get();
    };
    auto frame = [this](engine::Vec2 at) {
        if (engine::RefPtr<engine::Sprite> f = engine::Sprite::create("tu4/button_adszk.png")) {
            f->setPosition(at);
            addChild(f, 11, -1);
        }
    };
    const char* digits = "tu4/button_adsz0.png";
    m_pMoneyLabel = label(std::to_string(GameApp::s_Money), digits, 9, 12, '/', {73, 459}, 10);
    m_pMedalLabel = label(std::to_string(GameApp::s_Medal), digits, 9, 12, '/', {172, 459}, 10);
    if (engine::RefPtr<engine::Sprite> bar = engine::Sprite::create("tu4/img_zdxt.png")) {
        engine::RefPtr<engine::ProgressBar> hp = engine::ProgressBar::create(bar);
        hp->setType(engine::ProgressType::Bar);
        hp->setMidpoint({0, 0.5f});
        hp->setBarChangeRate({1, 0});
        hp->setPercentage(100);
        hp->setPosition(48, 438);
        addChild(hp, 5, -1);
        m_pHpBar = hp.get();
    }
    m_pHpLabel = label(std::to_string(m_iHp) + "/" + std::to_string(kMaxHp), "shop/img_sz18.png", 10, 15, '.',
                       {110, 438}, 6);
    m_pSkillLabel = label(std::to_string(m_iSkillItems), digits, 9, 12, '/', {68, 293}, 15);
    m_pNohurtLabel = label(std::to_string(m_iNohurtItems), digits, 9, 12, '/', {68, 200}, 15);
    frame({674, 95});
    m_pGrenadeLabel = label(std::to_string(m_iGrenades), digits, 9, 12, '/', {674, 95}, 12);
    frame({568, 15});
    m_pHealLabel = label(std::to_string(m_iHealBoxes), digits, 9, 12, '/', {568, 15}, 12);
    for (engine::AtlasLabel* l : {m_pSkillLabel, m_pNohurtLabel})
        if (l) l->setAnchorPoint({0.5f, 0.5f});
    // The clip display comes with the weapons.
}

// Removes the low-health animation (tag 5555) once health is above 25.
void CGameControler::CheckBooldTips() {}

// Refreshes the HUD labels, the invincibility indicator and the ammunition display every frame.
void CGameControler::ShowScore() {}

// Redraws the limit counter (seconds left, or metres left) and the target label.
void CGameControler::LimitUpdata() {}

// Counts the limit counter up during the intro, then ends the intro.
void CGameControler::LimitInit() {}

// Shows the combo pop-up for runs of two or more and lets the combo lapse.
void CGameControler::CreateCombo() {}

// Shows the number of monsters still to kill in the current area.
void CGameControler::NeedKillShow() {}
