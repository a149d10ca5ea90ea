// The result screen and the controller's victory and defeat stages.
#include "game/battle/results.h"

#include "engine/core/layer.h"
#include "game/app/game_app.h"
#include "game/app/menu_scene.h"
#include "game/app/pay_service.h"
#include "game/battle/game_controler.h"
#include "game/battle/hud.h"

ccbGameoverBtnMenu* ccbGameoverBtnMenu::s_pccbGameoverBtnMenu = nullptr;

ccbGameoverBtnMenu::ccbGameoverBtnMenu() {
    setVisible(false);
    s_pccbGameoverBtnMenu = this;
    AddSelector("OnWinContinue", [this](engine::Ref* sender) { OnWinContinue(sender); });
    AddSelector("On2", [this](engine::Ref* sender) { OnClose(sender); });
    AddSelector("On3", [this](engine::Ref* sender) { OnReplay(sender); });
    AddSelector("On4", [this](engine::Ref* sender) { OnReturn(sender); });
}

ccbGameoverBtnMenu::~ccbGameoverBtnMenu() {
    if (s_pccbGameoverBtnMenu == this) s_pccbGameoverBtnMenu = nullptr;
}

CGameControler* ccbGameoverBtnMenu::Game() const {
    CGameControler* live = CGameControler::GetGameControler();
    return m_pGame && m_pGame != live ? nullptr : live;
}

void ccbGameoverBtnMenu::Win() {
    setVisible(true);
    setTouchEnabled(true);
    RunTimeline("winTimeline");
}

void ccbGameoverBtnMenu::Lose() {
    setVisible(true);
    setTouchEnabled(true);
    RunTimeline("loseTimeline");
}

void ccbGameoverBtnMenu::OnWinContinue(engine::Ref*) {
    CGameControler* game = Game();
    if (m_bLeaving || !game) return;
    m_bLeaving = true;
    GameApp::AudioPlayEffect(kClickSound);
    game->GameOver(0);
}

// Ends the card flip (comes with the card flip).
void ccbGameoverBtnMenu::OnClose(engine::Ref*) {}

void ccbGameoverBtnMenu::OnReplay(engine::Ref*) {
    CGameControler* game = Game();
    if (m_bLeaving || !game) return;
    m_bLeaving = true;
    GameApp::AudioPlayEffect(kClickSound);
    GameApp::ChangeScene(CMainMenu::StartGame(game->m_iLevel, game->m_iDifficult).get());
}

void ccbGameoverBtnMenu::OnReturn(engine::Ref* sender) {
    OnWinContinue(sender);
}

// --- controller: victory and defeat ---------------------------------------------------------------

namespace {
// The walk-out starts this far before the map's right end; the switch when the hero passes it.
constexpr float kWalkOutDistance = 100;
// Frames of the victory countdown when a walk-out or a climb ends the level.
constexpr int kExitCountdown = 5;
}  // namespace

// The victory rules by mission type: walk-out, section switch, win countdown, the limit counter of
// type 1. The waves of type 2 and the boss entrance of the last boss section come with their
// stages; until then those missions end only through them.
void CGameControler::WinCheck() {
    if (m_bWinCountdown || m_bBattleEnded) return;
    const float right = m_iMapWidth * 800.0f;
    const bool lastSection = m_iMapIndex + 1 >= m_iSections;
    auto winCountdown = [this] {
        m_bWinCountdown = true;
        m_iWinFrames = kExitCountdown;
    };
    // Walk out at the right end, then the next section; true when the level has no section left.
    auto walkOutAndSwitch = [this, right] {
        if (!m_bWalkOut && m_fHeroX > right - kWalkOutDistance) m_bWalkOut = true;
        if (m_bWalkOut && m_fHeroX > right) return !SwitchMapStart();
        return false;
    };
    switch (m_iLevelType) {
        case 1:  // the limit counter: won once it has counted its seconds down
            if (m_iLimit > 0 && !m_bLimitIntro && m_iLimitShown < 1) winCountdown();
            return;
        case 2:  // the waves
            return;
        case 0:
        case 5:
        case 10:
            if (!lastSection) walkOutAndSwitch();
            return;
        case 8:
            if (m_fHeroX <= right - kWalkOutDistance) return;
            if (m_iLevel == 21) {
                if (!SwitchMapStart()) winCountdown();
                return;
            }
            {
                const float top = m_iMapHeight * 480.0f;
                const float need = m_iLevel == 25 ? 360 : m_iLevel == 27 ? 200 : m_iLevel == 9 ? 400 : -1;
                if (need > 0 && m_fHeroY > top - need) winCountdown();
            }
            return;
        default:  // 3 and others: the walk-out of the last section wins
            if (walkOutAndSwitch()) winCountdown();
            return;
    }
}

namespace {
// The dark cover of the result screen over the battle.
void CoverBattle(CGameControler& c) {
    if (c.getChildByTag(kResultCoverTag)) return;
    engine::RefPtr<engine::ColorLayer> cover = engine::ColorLayer::create(20, 20, 20, 230, 800, 480);
    cover->setPosition(0, 0);
    c.addChild(cover, 16, kResultCoverTag);
}
}  // namespace

void CGameControler::Win(float) {
    // The battle ends once: a second Win (or a Win after a Lose) would pay and save twice.
    if (m_bBattleEnded) return;
    m_bBattleEnded = true;
    ++m_iWinCalls;
    unschedule("Timer");
    // Stars, achievements, rewards, the card flip and the tutorial's own ending come with the results.
    m_bPaused = true;
    CoverBattle(*this);
    int number = PayService::LevelNumber(m_iLevel, GameApp::levels_state == 1);
    PayService::getInstance()->Faspay(PayService::LevelCommand(number, 2), true);
    if (m_pResultLayer) m_pResultLayer->Win();
}

void CGameControler::Lose(float) {
    if (m_bBattleEnded) return;
    m_bBattleEnded = true;
    ++m_iLoseCalls;
    unschedule("Timer");
    m_bPaused = true;
    CoverBattle(*this);
    int number = PayService::LevelNumber(m_iLevel, GameApp::levels_state == 1);
    PayService::getInstance()->Faspay(PayService::LevelCommand(number, 1), true);
    if (m_pResultLayer) m_pResultLayer->Lose();
}

// Caps and shows the health, and opens the revive offer or loses when the hero dies.
void CGameControler::DeadCheck() {}
