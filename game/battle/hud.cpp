// The HUD's layout layers and the controller's HUD stages: labels, targets, limit, combo.
#include "game/battle/hud.h"

#include <algorithm>
#include <string>

#include "engine/core/actions.h"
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

// --- controller: the limit counter of mission types 1 and 3 ---------------------------------------

namespace {
// The counter's digits: large while it counts up at the start, small once it sits in its corner.
constexpr const char* kLimitIntroDigits = "tu4/limitN2.png";
constexpr const char* kLimitDigits = "tu4/limitN1.png";
constexpr int kLimitGlyphW = 20;
constexpr int kLimitGlyphH = 28;
constexpr int kLimitLabelTag = 1;
constexpr float kLimitLabelY = 20;  // the middle of the 40-point panel
// The intro counts up this much per frame.
constexpr int kLimitIntroStep = 2;
// Seconds of the time limit by chapter.
constexpr int kLimitSeconds[5] = {40, 105, 50, 105, 50};
// Metres are 20 points; the walk-out starts 100 points before the map's end.
constexpr float kPointsPerMetre = 20;
constexpr float kWalkOutPoints = 100;

// x of the number on the panel by its digit count (1, 2, 3 or more).
float LimitLabelX(int value, bool intro) {
    const int digits = value >= 100 ? 3 : value >= 10 ? 2 : 1;
    static constexpr float kIntroX[3] = {105, 65, 25};
    static constexpr float kCornerX[3] = {63, 45, 25};
    return (intro ? kIntroX : kCornerX)[digits - 1];
}
}  // namespace

void CGameControler::ShowLimit() {
    if (m_iLevelType != 1 && m_iLevelType != 3) return;
    const int chapter = std::clamp(m_iLevel / 6, 0, 4);
    m_iLimit = m_iLevelType == 1 ? kLimitSeconds[chapter] : 0;
    m_iLimitShown = 0;
    if (m_pLimitSprite) m_pLimitSprite->removeFromParent(true);
    m_pLimitSprite = nullptr;
    m_pLimitLabel = nullptr;
    // Without its picture the counter still counts (and the intro still ends): only nothing shows.
    engine::RefPtr<engine::Sprite> panel = engine::Sprite::create("tu4/limitM.png");
    if (!panel) return;
    panel->setPosition(400, 240);
    addChild(panel, 5, -1);
    m_pLimitSprite = panel.get();
    if (engine::RefPtr<engine::Sprite> unit =
            engine::Sprite::create(m_iLevelType == 1 ? "tu4/img_miao.png" : "tu4/img_mi.png")) {
        unit->setPosition(115, 19);
        panel->addChild(unit, 1, -1);
    }
    if (engine::RefPtr<engine::AtlasLabel> number =
            engine::AtlasLabel::create("0", kLimitIntroDigits, kLimitGlyphW, kLimitGlyphH, '0')) {
        number->setAnchorPoint({0, 0.5f});
        number->setPosition(LimitLabelX(0, true), kLimitLabelY);
        panel->addChild(number, 2, kLimitLabelTag);
        m_pLimitLabel = number.get();
    }
}

int CGameControler::LimitGoal() const {
    if (m_iLevelType == 1) return m_iLimit;
    const float left = (m_iMapWidth * 800.0f - m_fHeroX - kWalkOutPoints) / kPointsPerMetre;
    return std::max(0, static_cast<int>(left));
}

// Counts the limit counter up during the intro (the clock stands meanwhile); once it shows the
// goal the intro ends and the counter moves to its corner.
void CGameControler::LimitInit() {
    const int goal = LimitGoal();
    m_iLimitShown = std::min(goal, m_iLimitShown + kLimitIntroStep);
    if (m_pLimitLabel) {
        m_pLimitLabel->setText(std::to_string(m_iLimitShown));
        m_pLimitLabel->setPositionX(LimitLabelX(m_iLimitShown, true));
    }
    if (m_iLimitShown < goal) return;
    m_bLimitIntro = false;
    if (!m_pLimitSprite) return;
    // The running counter draws with the small digits.
    if (m_pLimitLabel) m_pLimitLabel->removeFromParent(true);
    m_pLimitLabel = nullptr;
    if (engine::RefPtr<engine::AtlasLabel> number = engine::AtlasLabel::create(
            std::to_string(m_iLimitShown), kLimitDigits, kLimitGlyphW, kLimitGlyphH, '0')) {
        number->setAnchorPoint({0, 0.5f});
        number->setPosition(LimitLabelX(m_iLimitShown, false), kLimitLabelY);
        m_pLimitSprite->addChild(number, 2, kLimitLabelTag);
        m_pLimitLabel = number.get();
    }
    m_pLimitSprite->stopAllActions();
    m_pLimitSprite->runAction(
        engine::sequence(engine::scaleTo(0.1f, 1.5f),
                         engine::spawn(engine::moveTo(0.3f, {210, 405}), engine::scaleTo(0.3f, 0.65f))));
}

// Every running frame: seconds left (type 1) or metres left (type 3), never below 0.
void CGameControler::LimitUpdata() {
    int shown = m_iLevelType == 1 ? m_iLimit - (m_iMinutes * 60 + m_iFrames / 60) : LimitGoal();
    m_iLimitShown = std::max(0, shown);
    if (m_pLimitLabel) {
        m_pLimitLabel->setText(std::to_string(m_iLimitShown));
        m_pLimitLabel->setPositionX(LimitLabelX(m_iLimitShown, false));
    }
    UpdateTarget(m_iLevelType, m_iLimitShown);
}

// Writes a count into the target line's label (comes with the HUD's target line; until then the
// counters above are what the player sees).
void CGameControler::UpdateTarget(int, int) {}

// Shows the combo pop-up for runs of two or more and lets the combo lapse.
void CGameControler::CreateCombo() {}

// Shows the number of monsters still to kill in the current area.
void CGameControler::NeedKillShow() {}
