// The result screen and the controller's victory, defeat and revive stages.
#include "game/battle/results.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/assets/texture_cache.h"
#include "engine/core/actions.h"
#include "engine/core/director.h"
#include "engine/core/layer.h"
#include "engine/nodes/atlas_label.h"
#include "engine/nodes/menu.h"
#include "engine/nodes/sprite.h"
#include "engine/nodes/text_label.h"
#include "engine/platform/log.h"
#include "game/app/game_app.h"
#include "game/app/menu_scene.h"
#include "game/app/pay_service.h"
#include "game/battle/game_controler.h"
#include "game/battle/hero.h"
#include "game/battle/hud.h"
#include "game/battle/map_layers.h"
#include "game/battle/monsters.h"
#include "game/data/items_configs.h"
#include "game/menus/achievements.h"
#include "game/menus/card_flip.h"
#include "game/menus/main_menu.h"
#include "game/menus/store_and_gifts.h"
#include "game/story/function_guide.h"
#include "game/ui/common.h"
#include "game/ui/system_message.h"

namespace {

// Levels with a row in the fixed per-level tables (targets, unlocks, lent guns, grading).
constexpr int kTableLevels = 30;
bool InTable(int level) {
    return level >= 0 && level < kTableLevels;
}
bool IsBossLevel(int level) {
    return InTable(level) && level % 6 == 5;
}
bool HellMode() {
    return GameApp::levels_state == 1;
}

// --- achievements counted by the end of a battle ------------------------------------------------
// The counters a battle's end advances (the tiers of one goal each), with their toasts.
void AdvanceCounters(int first, int last) {
    for (int i = first; i <= last; ++i) AchieveAdd::add(i);
}
// A perfect (no damage) or gunless victory advances its tiers once per level.
void AchieveLevelEvent(int flags[], int first, int level) {
    if (!InTable(level) || flags[level] != 0) return;
    flags[level] = 1;
    AdvanceCounters(first, first + 3);
}

// The dark cover of the result screen over the battle.
void CoverBattle(CGameControler& c) {
    if (c.getChildByTag(kResultCoverTag)) return;
    engine::RefPtr<engine::ColorLayer> cover = engine::ColorLayer::create(20, 20, 20, 230, 800, 480);
    cover->setPosition(0, 0);
    c.addChild(cover, 16, kResultCoverTag);
}

// The revive dialog's nodes on the controller: tags 194..206, drawn over the HUD.
enum ReviveTag {
    kReviveSwallowTag = 194,
    kReviveTitleBarTag,
    kReviveTitleTag,
    kReviveFrameTag,
    kReviveBloodTag,
    kRevivePictureTag,
    kReviveGrayTag,
    kRevivePriceIconTag,
    kRevivePriceTag,
    kReviveMedalsTag,
    kReviveAnimationTag,
    kReviveDigitTag,  // 205
    kReviveMenuTag,   // 206
};
constexpr int kReviveZ = 24;
constexpr int kRevivePrice = 20;
constexpr int kReviveSeconds = 5;
// The boss banner of the boss arena's entrance.
constexpr int kBossBannerTag = 798;
// Frames between two low-health sounds.
constexpr int kBloodSoundFrames = 180;

}  // namespace

// --- grading ---------------------------------------------------------------------------------------

namespace grading {

int TimeScore(int t) {
    return t <= 40 ? 100 : t <= 60 ? 80 : t <= 80 ? 60 : t <= 120 ? 40 : t <= 180 ? 20 : 0;
}
int HealthScore(int h) {
    return h >= 225 ? 100 : h >= 200 ? 80 : h >= 150 ? 60 : h >= 100 ? 40 : h >= 50 ? 20 : 0;
}
int HitScore(int n) {
    return n <= 0 ? 100 : n == 1 ? 80 : n == 2 ? 60 : n <= 4 ? 40 : n <= 9 ? 20 : 0;
}
int PointScore(int s) {
    return s >= 2500 ? 100 : s >= 2000 ? 80 : s >= 1500 ? 60 : s >= 1000 ? 40 : s >= 500 ? 20 : 0;
}

int Result(int type, int seconds, int hp, int hits, int score) {
    const float t = static_cast<float>(TimeScore(seconds));
    const float h = static_cast<float>(HealthScore(hp));
    const float n = static_cast<float>(HitScore(hits));
    const float s = static_cast<float>(PointScore(score));
    float r = 0;
    switch (type) {
        case 0:
        case 2:
            r = 0.6f * t + 0.3f * h + 0.1f * n;
            break;
        case 1:
            r = 0.4f * h + 0.1f * n + 0.5f * s;
            break;
        case 3:
        case 5:
        case 8:
            r = 0.3f * t + 0.2f * h + 0.1f * n + 0.4f * s;
            break;
        default:
            return 0;
    }
    return static_cast<int>(r);
}

int Stars(int result) {
    return result > 84 ? 5 : result >= 75 ? 4 : result >= 60 ? 3 : result >= 40 ? 2 : 1;
}

const char* Letter(int stars) {
    static constexpr const char* kLetters[6] = {"", "D", "C", "B", "A", "S"};
    return stars >= 1 && stars <= 5 ? kLetters[stars] : "";
}

const char* StampImage(int stars) {
    static constexpr const char* kImages[6] = {
        "", "tu5/img_pfd.png", "tu5/img_pfc.png", "tu5/img_pfb.png", "tu5/img_pfa.png", "tu5/img_pfs.png"};
    return stars >= 1 && stars <= 5 ? kImages[stars] : "";
}

}  // namespace grading

// --- the result layer ------------------------------------------------------------------------------

ccbGameoverBtnMenu* ccbGameoverBtnMenu::s_pccbGameoverBtnMenu = nullptr;

namespace {
// Children of the result layer and of its panel (child 1).
constexpr int kPanelTag = 1;
constexpr int kMedalLabelTag = 2;  // on the panel
constexpr int kStampTag = 2;
constexpr int kWinButtonsTag = 4;
constexpr int kWinHiddenTag = 5;
constexpr int kLoseButtonsTag = 6;
constexpr int kFlipTag = 1000;
constexpr int kGoldLabelTag = 10;  // on the panel
constexpr int kTimeLabelTag = 11;
constexpr int kScoreLabelTag = 12;
// Where the panel's number labels sit (the layout puts their icons beside them).
constexpr engine::Vec2 kGoldLabelAt{330, 300};
constexpr engine::Vec2 kTimeLabelAt{330, 262};
constexpr engine::Vec2 kScoreLabelAt{330, 224};
}  // namespace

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

const char* ccbGameoverBtnMenu::UnlockList(int level) {
    switch (level) {
        case 2:
            return "7";
        case 5:
            return "11|13";
        case 7:
            return "9|19";
        case 8:
            return "5";
        case 9:
            return "18";
        case 11:
            return "14|16";
        case 12:
            return "8|15";
        case 14:
            return "10|12";
        case 17:
            return "20|21";
        default:
            return "";
    }
}

int ccbGameoverBtnMenu::LentGun(int level) {
    switch (level) {
        case 2:
            return 7;
        case 5:
            return 11;
        case 7:
            return 9;
        case 9:
            return 18;
        case 11:
            return 16;
        case 14:
            return 8;
        case 17:
            return 12;
        case 20:
            return 10;
        default:
            return 0;
    }
}

int ccbGameoverBtnMenu::DefeatOffer(int level) {
    static constexpr int kOffer[kTableLevels] = {1, 1, 7,  7,  7,  11, 11, 9,  9,  18, 18, 16, 16, 16, 8,
                                                 8, 8, 12, 12, 12, 10, 10, 10, 10, 0,  0,  0,  0,  0,  0};
    return InTable(level) ? kOffer[level] : 0;
}

void ccbGameoverBtnMenu::FlipView() {
    // --- card flip hook (main menu and activities owner) ---
    // The victory's card flip (node 3); it ends through its buttons in CloseGoto. A layout
    // without the cards goes straight on to the graded result.
    setVisible(true);
    setTouchEnabled(true);
    if (CardFlipView::Begin(this)) {
        if (!RunTimeline("flipTimeline"))
            if (engine::Node* flip = getChildByTag(CardFlipView::kNodeTag)) flip->setVisible(true);
        return;
    }
    // --- end of the card flip hook ---
    CloseCallBack();
}

void ccbGameoverBtnMenu::CloseCallBack() {
    if (!m_sShown.empty()) return;
    Win();
}

void ccbGameoverBtnMenu::CloseGoto() {
    if (engine::Node* flip = getChildByTag(kFlipTag)) {
        flip->setVisible(false);
        removeChildByTag(kFlipTag);
    }
    CloseCallBack();
}

void ccbGameoverBtnMenu::OnClose(engine::Ref*) {
    CloseGoto();
}

namespace {
// Guides a victory or a defeat in the first levels makes due.
void UnlockGuides(int level) {
    const int up = GameApp::up_function, health = GameApp::health_function;
    FunctionGuide::BattleEnded(level);  // also makes the guide active for this run
    if (GameApp::up_function != up) GameApp::SaveUpFunction();
    if (GameApp::health_function != health) GameApp::SaveHealthFunction();
}

// The weapon offer of the result screen, on the battle's gift layer.
void OfferWeaponGift(int weapon, int mode) {
    engine::log("result: weapon gift %d (mode %d) offered", weapon, mode);
    CGameControler* game = CGameControler::GetGameControler();
    if (game && game->m_pGiftLayer) game->m_pGiftLayer->ShowWqGiftById(weapon, mode);
}

void SetItemsEnabled(engine::Node* menu, std::initializer_list<int> tags, bool on) {
    if (!menu) return;
    for (int tag : tags)
        if (auto* item = dynamic_cast<engine::MenuItem*>(menu->getChildByTag(tag))) item->setEnabled(on);
}
}  // namespace

void ccbGameoverBtnMenu::Win() {
    m_sShown = "win";
    setVisible(true);
    setTouchEnabled(true);
    RunTimeline("winTimeline");
    if (engine::Node* hidden = getChildByTag(kWinHiddenTag)) hidden->setVisible(false);
    CGameControler* game = Game();
    if (!game) return;
    const int level = game->m_iLevel;
    // 1. The next level opens.
    if (InTable(level) && level <= 28) {
        if (HellMode())
            GameApp::s_HellLevelOpen[level + 1] = 1;
        else
            GameApp::s_LevelOpen[level + 1] = 1;
    }
    // 2. Weapons this level unlocks, shown by the level map.
    const std::string unlocks = UnlockList(level);
    if (!unlocks.empty()) {
        if (!GameApp::islockid.empty()) GameApp::islockid += "|";
        GameApp::islockid += unlocks;
    }
    // 3. Grading.
    ShowWinHoner();
    // 4. A won boss level announces its achievement once.
    if (IsBossLevel(level)) {
        const int boss = level / 6;
        const int index = HellMode() ? 60 + boss : 4 + boss;
        const int grade = HellMode() ? GameApp::s_HellLevelStar[level] : GameApp::s_LevelStar[level];
        if (grade > 0 && GameApp::s_Achieve[index] == 0 && GameApp::s_ShowAchieve[index] == 0) {
            if (const Achieve* record = ItemsConfigs::GetInstance()->FindAchieve(index + 1)) {
                if (SystemMessageLayer* toasts = SystemMessageLayer::GetInstance())
                    toasts->addMessageInfo(static_cast<int>(record->reward), record->info);
            }
            GameApp::s_ShowAchieve[index] = 1;
            GameApp::SaveShowAchievement(index);
        }
    }
    // 5. Guides, 6. saving, then the offers and the buttons.
    UnlockGuides(level);
    SaveData();
    scheduleOnce(
        "WinGift", [this](float) { WinGift(); }, 1.1f);
}

void ccbGameoverBtnMenu::Lose() {
    m_sShown = "lose";
    setVisible(true);
    setTouchEnabled(true);
    RunTimeline("loseTimeline");
    engine::textures().removeUnusedTextures();
    if (engine::Node* buttons = getChildByTag(kLoseButtonsTag)) buttons->setVisible(false);
    CGameControler* game = Game();
    if (!game) return;
    UnlockGuides(game->m_iLevel);
    ShowHoner();
    SaveData();
    scheduleOnce(
        "LoseGift", [this](float) { LoseGift(); }, 1.1f);
}

int ccbGameoverBtnMenu::LevelsScore(int type) const {
    CGameControler* game = Game();
    if (!game) return 0;
    return grading::Result(type, m_iTime, game->m_iHp, game->m_iHitCount, game->m_iScore);
}

void ccbGameoverBtnMenu::ShowHoner() {
    CGameControler* game = Game();
    if (!game) return;
    m_iTime = game->m_iMinutes * 60 + game->m_iFrames / 60;
    const long long gold = static_cast<long long>(game->m_iKills) * 10 + game->m_iGoldGained;
    m_iGold = static_cast<int>(std::clamp(gold, 0LL, static_cast<long long>(INT32_MAX)));
    m_iGoldShown = 0;
    engine::Node* panel = getChildByTag(kPanelTag);
    if (!panel) return;
    auto label = [panel](int tag, engine::Vec2 at, int value) {
        auto* l = dynamic_cast<engine::AtlasLabel*>(panel->getChildByTag(tag));
        if (!l) {
            engine::RefPtr<engine::AtlasLabel> made =
                engine::AtlasLabel::create("0", "shop/img_sz18.png", 10, 15, '.');
            if (!made) return;
            made->setAnchorPoint({0, 0.5f});
            made->setPosition(at);
            panel->addChild(made, 3, tag);
            l = made.get();
        }
        l->setText(std::to_string(std::max(0, value)));
    };
    label(kGoldLabelTag, kGoldLabelAt, 0);
    label(kTimeLabelTag, kTimeLabelAt, m_iTime);
    label(kScoreLabelTag, kScoreLabelAt, game->m_iScore);
    schedule("UpdateNum", [this](float dt) { UpdateNum(dt); });
    scheduleOnce(
        "FinishScore", [this](float) { FinishScore(); }, 1.0f);
}

void ccbGameoverBtnMenu::ShowWinHoner() {
    CGameControler* game = Game();
    if (!game) return;
    ShowHoner();
    const int level = game->m_iLevel;
    const int type = game->m_iLevelType;
    // The time-limit missions are graded with a fixed time.
    if (type == 1) m_iTime = level == 1 ? 40 : level == 13 ? 50 : m_iTime;
    if (engine::Node* panel = getChildByTag(kPanelTag))
        if (auto* l = dynamic_cast<engine::AtlasLabel*>(panel->getChildByTag(kTimeLabelTag)))
            l->setText(std::to_string(m_iTime));
    // A battle outside the level tables (a bad level index) is shown but graded nothing.
    if (!InTable(level)) {
        engine::log("result: level %d has no grade", level);
        return;
    }
    m_iResult = LevelsScore(type);
    m_iGrade = grading::Stars(m_iResult);
    int& stored = HellMode() ? GameApp::s_HellLevelStar[level] : GameApp::s_LevelStar[level];
    const int before = stored;
    if (m_iGrade == 5) {
        if (before != 5) AdvanceCounters(9, 14);
        SetItemsEnabled(getChildByTag(kWinButtonsTag), {1, 2}, true);
    }
    stored = std::max(before, m_iGrade);
    // Medals for a first clear only.
    m_iMedals = 0;
    if (before == 0) m_iMedals = HellMode() ? (IsBossLevel(level) ? 10 : 5) : (IsBossLevel(level) ? 5 : 3);
    GameApp::AddMedal(m_iMedals);
    if (engine::Node* panel = getChildByTag(kPanelTag))
        if (auto* medals = dynamic_cast<engine::TextLabel*>(panel->getChildByTag(kMedalLabelTag)))
            medals->setText(std::to_string(m_iMedals));
    // The stamp: large and invisible, then it fades in, shrinks and turns once.
    if (auto* stamp = dynamic_cast<engine::Sprite*>(getChildByTag(kStampTag))) {
        stamp->setTexture(engine::textures().addImage(grading::StampImage(m_iGrade)));
        stamp->stopAllActions();
        stamp->setVisible(true);
        stamp->setScale(3);
        stamp->setOpacity(0);
        stamp->setRotation(0);
        stamp->runAction(engine::sequence(
            engine::delayTime(0.1f),
            engine::spawn(engine::fadeIn(0.5f), engine::scaleTo(0.5f, 1), engine::rotateBy(0.5f, 360)),
            engine::callFunc([this] { CallBackBg(); })));
    }
}

void ccbGameoverBtnMenu::UpdateNum(float) {
    if (m_iGoldShown >= m_iGold) return;
    m_iGoldShown = std::min(m_iGold, m_iGoldShown + std::max(1, m_iGold / 60));
    if (engine::Node* panel = getChildByTag(kPanelTag))
        if (auto* l = dynamic_cast<engine::AtlasLabel*>(panel->getChildByTag(kGoldLabelTag)))
            l->setText(std::to_string(m_iGoldShown));
}

void ccbGameoverBtnMenu::FinishScore() {
    unschedule("UpdateNum");
    m_iGoldShown = m_iGold;
    if (engine::Node* panel = getChildByTag(kPanelTag))
        if (auto* l = dynamic_cast<engine::AtlasLabel*>(panel->getChildByTag(kGoldLabelTag)))
            l->setText(std::to_string(m_iGold));
}

void ccbGameoverBtnMenu::CallBackBg() {
    if (auto* stamp = getChildByTag(kStampTag)) stamp->setRotation(0);
}

void ccbGameoverBtnMenu::SaveData() {
    CGameControler* game = Game();
    if (!game || m_bSaved) return;
    m_bSaved = true;
    GameApp::AddMoney(static_cast<int64_t>(game->m_iKills) * 10 + game->m_iGoldGained);
    GameApp::s_GrenadeNum = std::max(0, game->m_iGrenades);
    GameApp::s_Healbox = std::max(0, game->m_iHealBoxes);
    GameApp::s_Nohurt = std::max(0, game->m_iNohurtItems);
    GameApp::m_Sell2 = std::max(0, game->m_iSkillItems);
    GameApp::s_SkillEnergy[0] = game->m_iSkillEnergy[0];
    GameApp::s_SkillEnergy[1] = game->m_iSkillEnergy[1];
    const int gun = game->m_iGunWeapon;
    if (gun >= 0 && gun < GameApp::kWeaponCount)
        GameApp::s_BulletNum[gun] = std::max(0, GameApp::s_BulletNum[gun] - game->m_iShotCount);
    // A gun picked up in the battle and not bought stays behind: the next battle starts with the
    // player's own gun in hand, not an empty borrowed one.
    const int inHand = GameApp::s_WeaponUse[1];
    if (inHand >= 0 && inHand < GameApp::kWeaponCount && !GameApp::s_WeaponOwn[inHand]) {
        int own = GameApp::use_weaponindex;
        if (own < 0 || own >= GameApp::kWeaponCount || !GameApp::s_WeaponOwn[own])
            own = GameApp::s_WeaponEquip[1];
        if (own >= 0 && own < GameApp::kWeaponCount && GameApp::s_WeaponOwn[own])
            GameApp::s_WeaponUse[1] = own;
    }
    GameApp::s_KillMonster = static_cast<int>(std::min<int64_t>(
        INT32_MAX, static_cast<int64_t>(GameApp::s_KillMonster) + std::max(0, game->m_iKills)));
    const int level = game->m_iLevel;
    if (InTable(level)) {
        if (HellMode())
            GameApp::SaveHellLevel(level);
        else
            GameApp::SaveLevel(level);
    }
    GameApp::SaveAchievement();
    GameApp::SaveStatus();
}

void ccbGameoverBtnMenu::WinGift() {
    CGameControler* game = Game();
    const int lent = game ? LentGun(game->m_iLevel) : 0;
    if (lent > 0 && !GameApp::s_WeaponOwn[lent]) {
        GameApp::s_BulletNum[lent] = 0;
        GameApp::SaveBullet(lent);
        OfferWeaponGift(lent, 1);
    }
    if (engine::Node* buttons = getChildByTag(kWinButtonsTag)) buttons->setVisible(true);
}

void ccbGameoverBtnMenu::LoseGift() {
    CGameControler* game = Game();
    const int level = game ? game->m_iLevel : -1;
    const int lent = LentGun(level);
    if (lent > 0 && !GameApp::s_WeaponOwn[lent]) {
        GameApp::s_BulletNum[lent] = 0;
        GameApp::SaveBullet(lent);
        OfferWeaponGift(lent, 0);
    } else {
        const int w = DefeatOffer(level);
        if (w > 1 && w != 7 && w < GameApp::kWeaponCount && !GameApp::s_WeaponOwn[w]) OfferWeaponGift(w, 0);
    }
    if (engine::Node* buttons = getChildByTag(kLoseButtonsTag)) buttons->setVisible(true);
}

void ccbGameoverBtnMenu::Leave(bool replay) {
    CGameControler* game = Game();
    if (m_bLeaving || !game || m_sShown.empty()) return;
    m_bLeaving = true;
    GameApp::AudioPlayEffect(kClickSound);
    if (replay)
        GameApp::ChangeScene(CMainMenu::StartGame(game->m_iLevel, game->m_iDifficult).get());
    else
        game->GameOver(0);
}

void ccbGameoverBtnMenu::OnWinContinue(engine::Ref*) {
    Leave(false);
}

void ccbGameoverBtnMenu::OnReplay(engine::Ref*) {
    Leave(true);
}

void ccbGameoverBtnMenu::OnReturn(engine::Ref*) {
    Leave(false);
}

// --- controller: victory and defeat ---------------------------------------------------------------

namespace {
// The walk-out starts this far before the map's right end; the switch when the hero passes it.
constexpr float kWalkOutDistance = 100;
// Frames of the victory countdown when a walk-out or a climb ends the level.
constexpr int kExitCountdown = 5;
// Frames of the victory countdown after an escort's last wave.
constexpr int kWaveCountdown = 10;

// The banner over the boss arena ("12.ccbi").
class ccbGameBossMenu : public MenuLayoutLayer {
  public:
    const char* kind() const override { return "ccbGameBossMenu"; }
};
}  // namespace

// The victory rules by mission type: walk-out, section switch, win countdown (the limit counter of
// type 1, the last wave of type 2), the boss arena.
void CGameControler::WinCheck() {
    if (m_bWinCountdown || m_bBattleEnded) return;
    const float right = m_iMapWidth * 800.0f;
    const bool lastSection = m_iMapIndex + 1 >= m_iSections;
    auto winCountdown = [this](int frames) {
        m_bWinCountdown = true;
        m_iWinFrames = frames;
    };
    // Walk out at the right end, then the next section; true when the level has no section left.
    auto walkOutAndSwitch = [this, right] {
        if (!m_bWalkOut && m_fHeroX > right - kWalkOutDistance) m_bWalkOut = true;
        if (m_bWalkOut && m_fHeroX > right) return !SwitchMapStart();
        return false;
    };
    switch (m_iLevelType) {
        case 1:  // the limit counter has counted its seconds down
            if (m_iLimit > 0 && !m_bLimitIntro && m_iLimitShown < 1) winCountdown(kExitCountdown);
            return;
        case 2:  // the last wave is over
            if (m_iWave > 3) winCountdown(kWaveCountdown);
            return;
        case 0:
            if (!lastSection) walkOutAndSwitch();
            return;
        case 5:
        case 10:
            if (!lastSection) {
                walkOutAndSwitch();
                return;
            }
            // The boss arena: once the camera reaches it, it locks and pans on to it.
            if (m_iLevelType == 5 && !m_bCameraLocked && m_fHeroX - m_fScreenX > (m_iMapWidth - 1.4f) * 800) {
                m_bCameraLocked = true;
                m_bCameraPan = true;
                m_bHeroFrozen = true;
                m_bFiring = false;
                m_pMoveKeys[0] = m_pMoveKeys[1] = 0;
                if (m_pFrontground) {
                    // The objects' pictures and their running actions go with them.
                    for (MapObject& o : m_pFrontground->GetMapObjects()) {
                        for (engine::Node** n : {&o.state1, &o.state2, &o.state3}) {
                            if (!*n) continue;
                            (*n)->stopAllActions();
                            (*n)->removeFromParent(true);
                            *n = nullptr;
                        }
                    }
                    m_pFrontground->GetMapObjects().clear();
                }
                engine::RefPtr<ccbGameBossMenu> banner =
                    MenuLayoutLayer::Load<ccbGameBossMenu>("12.ccbi", "ccbGameBossMenu");
                addChild(banner, 10, kBossBannerTag);
                banner->RunTimeline("Default Timeline");
                scheduleOnce(
                    "BossMovie", [this](float dt) { BossMovie(dt); }, 3.0f);
            }
            return;
        case 8:
            if (m_fHeroX <= right - kWalkOutDistance) return;
            if (m_iLevel == 21) {
                if (!SwitchMapStart()) winCountdown(kExitCountdown);
                return;
            }
            {
                const float top = m_iMapHeight * 480.0f;
                const float need = m_iLevel == 25 ? 360 : m_iLevel == 27 ? 200 : m_iLevel == 9 ? 400 : -1;
                if (need > 0 && m_fHeroY > top - need) winCountdown(kExitCountdown);
            }
            return;
        default:  // 3 and others: the walk-out of the last section wins
            if (walkOutAndSwitch()) winCountdown(kExitCountdown);
            return;
    }
}

void CGameControler::CountWinStars() {
    if (IsBossLevel(m_iLevel)) return;
    const int seconds = m_iMinutes * 60 + m_iFrames / 60;
    auto met = [this](int kind) {
        if (m_bTargetMet[kind] && kind != 5) return;
        m_bTargetMet[kind] = true;
        ++m_iStars;
    };
    if (m_bTargetOn[1] && seconds <= m_iTargetNeed[1]) met(1);
    if (m_bTargetOn[2] && m_iTargetNeed[2] > 0) met(2);
    if (m_bTargetOn[4]) met(4);
    if (m_bTargetOn[5] && m_bTargetMet[5]) met(5);
    // The companion starts with 150 health, so a larger amount asks for an unharmed companion.
    if (m_bTargetOn[6] && std::min(m_iTargetNeed[6], kEscortHp) <= m_iVipHp) met(6);
}

void CGameControler::Win(float) {
    // The battle ends once: a second Win (or a Win after a Lose) would pay and save twice.
    if (m_bBattleEnded) return;
    m_bBattleEnded = true;
    ++m_iWinCalls;
    unschedule("Timer");
    // A victory that lands while the revive offer is up (the last kill's slow motion) takes it away.
    if (m_bReviveOpen) Sell2Back(nullptr);
    const int number = PayService::LevelNumber(m_iLevel, GameApp::levels_state == 1);
    // 1. The tutorial's battle pays its gold and leads to the main menu.
    if (m_iLevelType == 10) {
        GameApp::AddMoney(m_iGoldGained);
        GameApp::SaveGuide();
        GameApp::SaveStatus();
        PayService::getInstance()->Faspay(PayService::LevelCommand(number, 2), true);
        PauseAllGame();
        ccbLoginMenu::CreateScene();
        return;
    }
    // 2. Achievements of a perfect and of a gunless victory.
    if (m_bUnhurt) AchieveLevelEvent(GameApp::s_LevelPerfect, 27, m_iLevel);
    if (m_bNoGun) AchieveLevelEvent(GameApp::s_LevelUnfire, 31, m_iLevel);
    // 3. The stars of the targets met.
    CountWinStars();
    // 4. Freeze, cover, report, the result.
    m_bPaused = true;
    m_bFiring = false;
    CoverBattle(*this);
    PayService::getInstance()->Faspay(PayService::LevelCommand(number, 2), true);
    if (m_pRocker) m_pRocker->Inactive();
    if (m_pResultLayer) m_pResultLayer->FlipView();
}

void CGameControler::Lose(float) {
    if (m_bBattleEnded) return;
    m_bBattleEnded = true;
    ++m_iLoseCalls;
    unschedule("Timer");
    m_bPaused = true;
    m_bFiring = false;
    CoverBattle(*this);
    int number = PayService::LevelNumber(m_iLevel, GameApp::levels_state == 1);
    PayService::getInstance()->Faspay(PayService::LevelCommand(number, 1), true);
    if (m_pRocker) m_pRocker->Inactive();
    if (m_pResultLayer) m_pResultLayer->Lose();
}

// --- controller: death and the revive offer -------------------------------------------------------

void CGameControler::DeadCheck() {
    if (m_bClockStopped) return;
    m_iHp = std::min(m_iHp, kMaxHp);
    ShowBlood(m_iHp);
    if (m_iBloodSoundCool > 0) --m_iBloodSoundCool;
    if ((m_iHp < 1 && m_iHealBoxes > 0) || m_iHp < 0 || m_fHeroY < -200) {
        if (m_iLevelType == 10)
            m_iHp = kMaxHp;
        else
            Sell3();
    } else if (m_iLevelType == 2 && m_iVipHp < 1) {
        // The companion has fallen: the battle is lost at once.
        m_bPaused = true;
        m_bClockStopped = true;
        Lose(0);
    } else if (m_iHp <= 34 && m_iBloodSoundCool == 0) {
        GameApp::AudioPlayEffect("MS/Sound/EfBloodLess.mp3");
        m_iBloodSoundCool = kBloodSoundFrames;
    }
}

bool CGameControler::IsReviveOpen() const {
    return m_bReviveOpen;
}

void CGameControler::Sell3() {
    if (m_bReviveOpen || m_bBattleEnded) return;
    m_bReviveOpen = true;
    m_bOverlay = true;
    m_bFiring = false;
    m_pMoveKeys[0] = m_pMoveKeys[1] = 0;
    m_iReliveCountdown = kReviveSeconds;

    auto sprite = [this](const char* image, engine::Vec2 at, int tag) -> engine::Sprite* {
        engine::RefPtr<engine::Sprite> s = engine::Sprite::create(image);
        if (!s) return nullptr;
        s->setPosition(at);
        addChild(s, kReviveZ, tag);
        return s.get();
    };
    // A full-screen button that takes every touch away from the battle behind.
    {
        engine::RefPtr<engine::Menu> swallow = engine::Menu::create();
        engine::RefPtr<engine::ImageItem> item =
            engine::ImageItem::create("shop/img_80mb.png", "shop/img_80mb.png");
        if (item) {
            item->setPosition(400, 240);
            engine::Size size = item->contentSize();
            if (size.width > 0 && size.height > 0) item->setScale(800 / size.width, 480 / size.height);
            swallow->addItem(item);
        }
        swallow->setPosition(0, 0);
        addChild(swallow, kReviveZ, kReviveSwallowTag);
    }
    sprite("shop/img_bt0.png", {400, 457}, kReviveTitleBarTag);
    sprite("sell/8/img_fhts.png", {400, 457}, kReviveTitleTag);
    if (engine::Sprite* frame = sprite("shop/img_tyk.png", {400, 240}, kReviveFrameTag)) {
        engine::Size size = frame->contentSize();
        if (size.width > 0 && size.height > 0) frame->setScale(500 / size.width, 350 / size.height);
    }
    sprite("xue_bg.png", {320, 270}, kReviveBloodTag);
    sprite("sell/8/tu.png", {500, 300}, kRevivePictureTag);
    sprite("sell/8/img_gray.png", {510, 195}, kReviveGrayTag);
    sprite("shop/item_zs.png", {455, 195}, kRevivePriceIconTag);
    if (engine::RefPtr<engine::TextLabel> price =
            engine::TextLabel::create(std::to_string(kRevivePrice), "Arial", 16)) {
        price->setPosition(485, 195);
        addChild(price, kReviveZ, kRevivePriceTag);
    }
    if (engine::RefPtr<engine::TextLabel> medals =
            engine::TextLabel::create(std::to_string(GameApp::s_Medal), "Arial", 16)) {
        medals->setPosition(565, 195);
        addChild(medals, kReviveZ, kReviveMedalsTag);
    }
    sprite("sell/8/5.png", {270, 270}, kReviveDigitTag);
    {
        engine::RefPtr<engine::Sprite> glow =
            common::CreateAnimation("", {320, 270}, {0.5f, 0.5f}, "sell/relife/", 4, {}, true, false, 0.1f);
        addChild(glow, kReviveZ, kReviveAnimationTag);
    }
    {
        engine::RefPtr<engine::Menu> menu = engine::Menu::create();
        menu->setPosition(0, 0);
        if (engine::RefPtr<engine::ImageItem> revive =
                engine::ImageItem::create("sell/8/button_fhan.png", "sell/8/button_fhan_down.png")) {
            revive->setPosition(510, 140);
            revive->setHandler([this](engine::Ref* item) { Sell3Resume1(item); });
            menu->addItem(revive, 0, 1);
        }
        if (engine::RefPtr<engine::ImageItem> close =
                engine::ImageItem::create("shop/img_tsktc.png", "shop/img_tsktc_down.png")) {
            close->setPosition(670, 365);
            close->setHandler([this](engine::Ref* item) { CloseRefile(item); });
            menu->addItem(close, 0, 2);
        }
        addChild(menu, kReviveZ, kReviveMenuTag);
    }
    schedule(
        "FuhuoCallBack", [this](float dt) { FuhuoCallBack(dt); }, 1.0f);
}

void CGameControler::FuhuoCallBack(float) {
    if (m_iReliveCountdown > 0) {
        --m_iReliveCountdown;
        if (auto* digit = dynamic_cast<engine::Sprite*>(getChildByTag(kReviveDigitTag)))
            digit->setTexture(
                engine::textures().addImage("sell/8/" + std::to_string(m_iReliveCountdown) + ".png"));
        return;
    }
    m_iReliveCountdown = kReviveSeconds;
    unschedule("FuhuoCallBack");
    Sell3Back(nullptr);
}

void CGameControler::Sell3Resume1(engine::Ref*) {
    if (!m_bReviveOpen) return;
    GameApp::AudioPlayEffect(kClickSound);
    if (GameApp::s_Medal < kRevivePrice) {
        // Not enough medals: the dialog stays, its countdown stops.
        unschedule("FuhuoCallBack");
        Toast(1002);
        return;
    }
    m_iReliveCountdown = kReviveSeconds;
    unschedule("FuhuoCallBack");
    PayService::getInstance()->Faspay(PayService::PurchaseCommand(1034, 1, kRevivePrice), true);
    GameApp::AddMedal(-kRevivePrice);
    // Paid at once: closing the game now must not give the medals back.
    GameApp::SaveMedal();
    m_iGrenades += 2;
    m_iHealBoxes += 2;
    ++m_iHitCount;
    Relife();
    ShowHealBox();
    ShowScore();
    DeadCheck();
    Sell2Back(nullptr);
}

void CGameControler::Sell3Resume2(engine::Ref* item) {
    Sell3Resume1(item);
}

void CGameControler::Sell3Resume(engine::Ref* item) {
    Sell3Resume1(item);
}

void CGameControler::CloseRefile(engine::Ref* item) {
    if (!m_bReviveOpen) return;
    Sell3Back(item);
}

void CGameControler::Sell3Back(engine::Ref* item) {
    Sell2Back(item);
    GameApp::AudioPlayEffect("MS/Sound/EfHeroDead.mp3");
    m_bClockStopped = true;
    // The special weapons' own tables have no dying movement: the body falls as with the gun.
    if (m_pHero) m_pHero->RunAction(13);
    Lose(0);
}

void CGameControler::Sell2Back(engine::Ref*) {
    unschedule("FuhuoCallBack");
    for (int tag = kReviveSwallowTag; tag <= kReviveMenuTag; ++tag) removeChildByTag(tag);
    m_bOverlay = false;
    m_bReviveOpen = false;
}

void CGameControler::Relife() {
    m_iShake = 20;
    m_iHp = kMaxHp;
    m_iKnockBack = 0;
    m_fHeroX = m_SafePos.x;
    m_fHeroY = m_SafePos.y;
    const float right = m_iMapWidth * 800.0f;
    if (!m_bCameraLocked) {
        if (m_fHeroX > right - 400)
            m_fScreenX = m_fHeroX + 800 - right;
        else
            m_fScreenX = std::min(400.0f, m_fHeroX);
    }
    m_fVy = 0;
    scheduleOnce(
        "RelifeMovie", [this](float dt) { RelifeMovie(dt); }, 0.1f);
    ScrollCamera();
    SetLocation();
    // A blast clears the screen around the revived hero (a rock still falling is spared). A kill
    // may free records, so the walk stops when the list changes under it.
    const float left = m_fHeroX - m_fScreenX;
    const uint32_t generation = m_iMonsterGeneration;
    const size_t count = m_vMonsters.size();
    for (size_t i = 0; i < m_vMonsters.size(); ++i) {
        MonsterInfomation* m = m_vMonsters[i].get();
        if (!m || !m->alive || m->falling || m->hp < 0 || m->hp > 200000) continue;
        if (m->x < left || m->x > left + 800) continue;
        MonsterBeAttack(m, 12000, 2);
        if (MonsterListChanged(generation, count)) break;
    }
}

void CGameControler::RelifeMovie(float) {
    engine::Node* world = m_pFrontground ? m_pFrontground->GetWorld() : nullptr;
    if (world) {
        engine::RefPtr<engine::Sprite> back = common::CreateAnimation(
            "", {m_fHeroX, m_fHeroY}, {0.5f, 0.13f}, "Animation/relife/", 8, {}, false, false, 0.1f,
            [this](engine::Node* node) { CallBackRemoveSelfRelife(node); });
        world->addChild(back, (m_pHero ? m_pHero->zOrder() : 4) - 1, -1);
    }
    engine::RefPtr<engine::Sprite> screen =
        common::CreateAnimation("", {400, 96}, {0.5f, 0.2f}, "Animation/skill/4/", 6, {}, false, false, 0.1f,
                                [](engine::Node* node) { node->removeFromParent(true); });
    addChild(screen, 19, -1);
}

void CGameControler::CallBackRemoveSelfRelife(engine::Node* node) {
    if (node) node->removeFromParent(true);
}
