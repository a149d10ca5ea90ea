// The battle controller: creation, loading, start, the main loop, pause, shake and leaving.
#include "game/battle/game_controler.h"
#include "game/story/new_player.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/app/dump_sections.h"
#include "engine/assets/sprite_frame_cache.h"
#include "engine/assets/texture_cache.h"
#include "engine/core/director.h"
#include "engine/nodes/particle_system.h"
#include "engine/nodes/sprite.h"
#include "engine/platform/log.h"
#include "engine/tilemap/tile_map.h"
#include "game/app/game_app.h"
#include "game/app/menu_scene.h"
#include "game/app/pay_service.h"
#include "game/battle/bosses.h"
#include "game/battle/hero.h"
#include "game/battle/hud.h"
#include "game/battle/items.h"
#include "game/battle/map_layers.h"
#include "game/battle/monsters.h"
#include "game/battle/results.h"
#include "game/battle/weapons.h"
#include "game/data/resource_catalogue.h"
#include "game/menus/store_and_gifts.h"

int32_t CGameControler::UseNum[CGameControler::kWeaponIds] = {};
int32_t CGameControler::itemtype = 0;
CGameControler* CGameControler::s_pGameControler = nullptr;

namespace {

// The "battle" section of the headless dump: the live controller, or null outside a battle.
[[maybe_unused]] const bool s_dumpRegistered = engine::registerDumpSection("battle", [] {
    CGameControler* c = CGameControler::GetGameControler();
    if (!c) return nlohmann::json();
    nlohmann::json j = c->ToJson();
    j["tutorial"] = NewPlayer::StateToJson();  // tutorial overlays: the step and its hole
    return j;
});

// The "battleLive" view: the battle as a player sees it, read by the autoplay bot every frame
// (never written into the whole dump, which has the "battle" section).
[[maybe_unused]] const bool s_liveViewRegistered = engine::registerDumpView("battleLive", [] {
    CGameControler* c = CGameControler::GetGameControler();
    if (!c) return nlohmann::json();
    nlohmann::json j = c->ToJson(CGameControler::DumpView::Live);
    j["tutorial"] = NewPlayer::StateToJson();
    return j;
});

// A layout layer of the battle: read from its file with its own loader class (or built in code when
// the file is missing), added to the controller at its z and tag.
template <class T>
T* AddLayoutLayer(engine::Node* parent, const char* file, const char* className, int z, int tag) {
    engine::RefPtr<T> layer = MenuLayoutLayer::Load<T>(file, className);
    parent->addChild(layer, z, tag);
    return layer.get();
}

}  // namespace

CGameControler::CGameControler() = default;

int CGameControler::MissionType(int level) {
    if (level < 0) return 10;
    switch (level) {
        case 1:
        case 13:
            return 1;
        case 3:
            return 3;
        case 7:
        case 15:
        case 19:
            return 2;
        case 5:
        case 11:
        case 17:
        case 23:
        case 29:
            return 5;
        case 9:
        case 21:
        case 25:
        case 27:
            return 8;
        default:
            return 0;
    }
}

int CGameControler::MapSections(int level) {
    static constexpr int kSections[31] = {3, 1, 3, 1, 4, 4, 3, 1, 3, 1, 4, 4, 3, 1, 3, 1,
                                          4, 4, 3, 1, 3, 1, 4, 4, 3, 1, 1, 1, 4, 4, 1};
    if (level < 0) return 3;
    if (level > 30) return 1;
    return kSections[level];
}

CGameControler* CGameControler::NewGameControler(engine::Scene* scene, int level, int difficulty) {
    if (!scene) {
        engine::log("battle: no scene to create level %d in", level);
        return nullptr;
    }
    // 1. Defaults, consumables from the profile, the live controller.
    engine::RefPtr<CGameControler> self(new CGameControler());
    CGameControler* c = self.get();
    c->m_iSkillItems = GameApp::m_Sell2;
    c->m_iNohurtItems = GameApp::s_Nohurt;
    c->m_iMoney = GameApp::s_Money;
    c->m_iSkillEnergy[0] = GameApp::s_SkillEnergy[0];
    c->m_iSkillEnergy[1] = GameApp::s_SkillEnergy[1];
    c->m_iGrenades = GameApp::s_GrenadeNum;
    c->m_iHealBoxes = GameApp::s_Healbox;
    g_pHero->m_iSlot = c->m_iSlot;
    // A new battle starts with full clips, whatever an older controller still alive left behind.
    for (int32_t& used : UseNum) used = 0;
    s_pGameControler = c;
    c->setBackKeyEnabled(true);

    // 2. Identity, scale, place in the scene.
    c->m_pScene = scene;
    c->m_iLevel = level;
    c->m_iDifficult = difficulty;
    engine::Size win = engine::director().winSize();
    c->setAnchorPoint({0, 0});
    c->setScale(win.width / 800, win.height / 480);
    scene->addChild(self, 1, kControlerTag);

    // 3. Mission type.
    c->m_iLevelType = MissionType(level);
    c->m_iSections = MapSections(level);
    c->LoadMonsterAdd();

    // 4.–7. Map layer, backdrop, far background, scenery map.
    c->CreateMapLayers();

    // 8. The hero on the map.
    c->m_pHero = g_pHero->CreateHero(c, c->m_pFrontground ? c->m_pFrontground->GetWorld() : nullptr);

    c->DrawKeyNumbers();
    // 9. Escort missions: the companion and its props.
    if (c->m_iLevelType == 2) c->CreateEscort();

    // 10. Weapons.
    c->SetupWeapons();

    // 11. Textures and frames used by many objects, loaded once and kept for the battle.
    auto keep = [c](const std::string& name) {
        if (engine::RefPtr<engine::Texture> t = engine::textures().addImage(name))
            c->m_vPreloaded.push_back(t);
    };
    keep("Tile/xiangzi.png");
    keep(c->m_iGunWeapon == 8 ? "shortgunshell.png" : "shells.png");
    for (int i = 1; i <= 5; ++i) keep("Animation/drops/a" + std::to_string(i) + ".png");
    for (int i = 1; i <= 6; ++i) keep("Animation/drops/b" + std::to_string(i) + ".png");
    for (int i = 1; i <= 5; ++i) keep("Animation/drops/tou" + std::to_string(i) + ".png");
    engine::spriteFrames().addSpriteFramesWithFile("tu4/health/effects_ui_hdts.plist");
    return c;
}

void CGameControler::CreateMapLayers() {
    engine::Vec2 scale{scaleX(), scaleY()};
    auto place = [scale](engine::Node* node) {
        node->setPosition(0, 0);
        node->setAnchorPoint({0, 0});
        node->setScale(scale.x, scale.y);
    };

    engine::RefPtr<CFrontground> front = CFrontground::Create(m_iLevel);
    m_pFrontground = front.get();
    m_iMapWidth = front->GetMapWidth();
    m_iMapHeight = front->GetMapHeight();
    // Nothing to play on without the front map: leave the battle as soon as the scene runs.
    if (!front->GetTileMap())
        scheduleOnce(
            "GameOver", [this](float dt) { GameOver(dt); }, 0);

    // The backdrop sprite inside a plain layer; the tutorial's own backdrop and weapon slot 0.
    engine::RefPtr<engine::Layer> backdrop = engine::Layer::create();
    place(backdrop.get());
    const char* image =
        m_iLevelType == 10 ? catalogue::kTutorialBackgroundImage : catalogue::LevelBackgroundImage(m_iLevel);
    if (engine::RefPtr<engine::Sprite> sprite = engine::Sprite::create(image)) {
        sprite->setAnchorPoint({0.5f, 0});
        sprite->setPosition(400, 0);
        backdrop->addChild(sprite, 0, -1);
    }
    m_pScene->addChild(backdrop, 0, -1);
    m_pBackdrop = backdrop.get();
    if (m_iLevelType == 10) {
        m_iSlot = 0;
        g_pHero->m_iSlot = 0;
    }

    engine::RefPtr<CBackground> background = CBackground::Create(m_iLevel);
    place(background.get());
    m_pScene->addChild(background, 0, -1);
    m_pBackground = background.get();
    place(front.get());
    m_pScene->addChild(front, 0, -1);

    char file[64];
    if (m_iLevelType == 10)
        std::snprintf(file, sizeof file, "%s", catalogue::kTutorialMiddleMap);
    else
        std::snprintf(file, sizeof file, "Tile/%d_0jg.tmx", m_iLevel);
    if (engine::RefPtr<engine::TileMap> scenery = engine::TileMap::create(file)) {
        front->addChild(scenery, -1, -1);
        m_pScenery = scenery.get();
    }
}

void CGameControler::GameLoadingSecond() {
    // 1. Joystick, sampled every frame.
    engine::RefPtr<HRocker> rocker =
        HRocker::HRockerWithCenter({90, 80}, 70, "tu4/button_ztyg1.png", "tu4/button_ztyg0_down.png", true);
    addChild(rocker, 1, kJoystickTag);
    m_pRocker = rocker.get();
    engine::director().scheduler().scheduleUpdate(this, "JoystickSample",
                                                  [this](float dt) { JoystickSample(dt); });

    // 2. HUD labels and the health bar.
    CreateHudLabels();

    // 3. Layout layers, each given the controller.
    CreateLayoutLayers();

    // 4. Start position: the escort companion's missions start in the middle of the map.
    if (m_iLevelType == 2 || m_iLevel == 1) {
        m_fHeroX = m_iMapWidth * 800 / 2.0f;
        m_fScreenX = 400;
    } else {
        m_fHeroX = 80;
        m_fScreenX = 70;
    }

    // 5. Targets (and the countdown of mission type 8).
    SetupTargets();

    // 6. Music by chapter and level.
    int chapter = m_iLevel >= 0 ? m_iLevel / 6 : 0;
    char music[64];
    std::snprintf(music, sizeof music, "MS/Music/level%d/%d.mp3", chapter + 1,
                  (((m_iLevel % 6) + 6) % 6) % 2 + 1);
    GameApp::AudioPlayBgm(music, true);

    // 7. The tutorial's first overlay comes with the tutorial; rain over the first chapter.
    TutorialLoaded();  // tutorial.cpp
    if (m_iLevel >= 0 && m_iLevel <= 5 && GameApp::levels_state == 0) {
        if (engine::RefPtr<engine::ParticleSystem> rain = engine::ParticleSystem::create("tu4/rain.plist")) {
            rain->setPosition(0, 0);
            addChild(rain, 3, kRainTag);
        }
    }
}

void CGameControler::CreateLayoutLayers() {
    m_pControlMenu = AddLayoutLayer<ccbControlMenu>(this, "fight.ccbi", "ccbControlMenu", 4, kControlMenuTag);
    m_pControlMenu->SetLevel(m_iLevel);
    m_pControlMenu->SetGame(this);
    ShowTarget();
    m_pPauseMenu = AddLayoutLayer<ccbPauseMenu>(this, "pause.ccbi", "ccbPauseMenu", 21, kPauseMenuTag);
    m_pPauseMenu->SetGame(this);
    m_pStoreLayer = AddLayoutLayer<StoreLayer>(this, "store.ccbi", "StoreLayer", 22, kStoreLayerTag);
    m_pStoreLayer->SetControler(this);  // the store resumes the battle when it closes
    m_pResultLayer =
        AddLayoutLayer<ccbGameoverBtnMenu>(this, "gamel.ccbi", "ccbGameoverBtnMenu", 23, kResultLayerTag);
    m_pResultLayer->SetGame(this);
    m_pGiftLayer = AddLayoutLayer<GiftLayer>(this, "gift.ccbi", "GiftLayer", 1000, kGiftLayerTag);
    m_pGiftLayer->SetControler(this);  // an offer freezes the battle while it is open
    m_pGameStart = AddLayoutLayer<ccbGameStart>(this, "14.ccbi", "ccbGameStart", 18, kGameStartTag);
    m_pGameStart->setVisible(false);
}

void CGameControler::GameStart() {
    // 1. Level start report.
    int number = PayService::LevelNumber(m_iLevel, GameApp::levels_state == 1);
    PayService::getInstance()->Faspay(PayService::LevelCommand(number, 0), true);

    // 2. Start heights.
    if (m_iLevel == 27) m_fHeroY = 110;
    if (m_iLevelType == 10) {
        // The camera keeps the left edge the start position gave it: the hero moves on screen too.
        m_fScreenX += 200 - m_fHeroX;
        m_fHeroX = 200;
        m_fHeroY = 105;
    }

    // 3. The limit intro (types 1 and 3; no start mark, so no pause) or the story step.
    if (m_iLevelType == 1 || m_iLevelType == 3) {
        ShowLimit();
        m_bLimitIntro = true;
    } else {
        StartTalk();
    }
    // The character tip of levels 1 and 13 (story.cpp). Both are limit missions, so it comes
    // whichever way the start took.
    NPCTalkStart();

    // 4. Main loop on, HUD buttons shown.
    m_bPaused = false;
    engine::director().scheduler().scheduleUpdate(this, "Timer", [this](float dt) { Timer(dt); });
    if (m_pControlMenu) m_pControlMenu->Appear();

    // 5. The exit arrow of the one-section distance and countdown missions.
    if (m_iLevel == 3 || m_iLevel == 9 || m_iLevel == 21 || m_iLevel == 25 || m_iLevel == 27)
        CreateExitArrow();
    // 6. The hero's buttons and the joystick (weapon and skill buttons come with their work); the
    // red flash and touches.
    CreateHeroButtons();
    CreateItemButtons();
    CreateWeaponDisplay();
    if (engine::RefPtr<engine::Sprite> flash = engine::Sprite::create("xue.png")) {
        flash->setPosition(400, 240);
        flash->setVisible(false);
        addChild(flash, 20, kRedFlashTag);
        m_pRedFlash = flash.get();
    }
    setTouchEnabled(true);

    // 7. Boss levels start unpaused; the story before play comes with the plot dialogue.
    if (m_iLevel % 6 == 5 || m_iLevel >= 29) ResumeGame();
}

void CGameControler::onBackKey() {
    // Accepted and ignored: the back key does nothing during a battle.
}

// ---------------------------------------------------------------------------------------------------
// The main loop: one frame of the battle, stage by stage.
// ---------------------------------------------------------------------------------------------------

void CGameControler::Timer(float) {
    // 1. Time limit: lost, once, and the loop stops in this frame.
    if (TimeLimitReached()) {
        m_bHeroFrozen = true;
        if (!isScheduled("Lose"))
            scheduleOnce(
                "Lose", [this](float dt) { Lose(dt); }, 0);
        unschedule("Timer");
        return;
    }
    // 2. Pending weapon change.
    WeaponChangeCheck();
    // 3. Monster clean-up, low-health warning.
    CheckMonsterState();
    CheckBooldTips();
    // 4. Paused or under a modal overlay (the tutorial's step 7 keeps the world running).
    if (!IsTutorialStep(7) && (m_bPaused || m_bExitAsked || m_bOverlay)) return;
    // 5. Shake, HUD refresh, the skill sequence.
    ShakeWindow();
    ShowScore();
    ShowBulletScore();
    if (m_bSkillPlaying) return;
    if (SkillCheck()) return;
    // 6. Camera pan to the boss arena: nothing else runs.
    if (m_bCameraPan) {
        CameraPanStep();
        return;
    }
    // 7. Boss box and clear-all; the end of the victory countdown.
    if (BossBoxRun()) return;
    if (m_bWinCountdown && --m_iWinFrames <= 0) {
        m_bWinCountdown = false;
        if (HasEndStory())
            ShowEndStory();
        else
            Win(0);
    }
    if (m_bBattleEnded) return;
    // 8. Victory walk-out: the hero walks right, nothing else runs.
    if (m_bWalkOut) {
        // Near the right end the camera stays and the hero walks off the screen.
        m_fHeroX += m_fWalkSpeed;
        if (m_fHeroX >= m_iMapWidth * 800.0f - 400) m_fScreenX += m_fWalkSpeed;
        m_fFacing = 1;
        if (m_pHero) m_pHero->RunAction(kActRun);
        ScrollCamera();
        SetLocation();
        WinCheck();
        return;
    }
    // 9. Clock (or the limit intro's count-up instead).
    if (m_bLimitIntro)
        LimitInit();
    else if (!m_bClockStopped)
        ClockStep();
    const bool clockRuns = !m_bClockStopped && !m_bLimitIntro;
    // 10. Vertical physics, landing (the wall tests mark standing and holding afresh).
    m_bOnObject = false;
    m_bHeldUp = false;
    HeroPhysics();
    // 11. Prison.
    PrisonStep();
    // 12. Grenade, scene objects.
    GrenadeRun();
    ObjectRun();
    // 13. Attacks, items, monsters, hits, combo, walking or throwing.
    if (clockRuns) {
        AttackRun();
        ItemCheck();
        if (!m_bWinCountdown && !m_bBossBoxOpen) {
            MonsterFresh();
            MonsterRun();
            MonsterAttackRun();
        }
        AttackCheck();
        CreateCombo();
        if (m_iThrowTimer > 0)
            GrenadeThrowStep();
        else
            WalkStep();
    }
    // 14. Horizontal move, shot, kill counter, placement.
    HorizontalMove();
    if (m_bFiring) CreateAttack();
    NeedKillShow();
    ScrollCamera();
    SetLocation();
    TutorialTimer();  // tutorial.cpp: step 3 where the road stops
    // 15. Special-weapon lock, companion, aim, action, death, tint.
    if (clockRuns) {
        if (m_iSpecialLock > 0) --m_iSpecialLock;
        if (m_iLevelType == 2) VIPCheck();
        HeroAim();
        HeroAction();
        DeadCheck();
        TintHero();
    }
}

bool CGameControler::TimeLimitReached() const {
    if (!m_bTargetOn[1]) return false;
    return m_iMinutes * 60 + m_iFrames / 60 >= m_iTargetNeed[1];
}

void CGameControler::ClockStep() {
    if (++m_iFrames >= 3600) {
        m_iFrames = 0;
        ++m_iMinutes;
    }
    if (m_iLevelType == 8) --m_iCountdown;
    EffectTime();
    if (m_iLevelType == 1 || m_iLevelType == 3) LimitUpdata();
    ButtonPressCheck();
}

void CGameControler::CameraPanStep() {
    float target = (m_iMapWidth - 1) * 800.0f;
    float left = m_fHeroX - m_fScreenX;
    if (left < target) {
        m_fScreenX -= std::min(3.0f, target - left);
        ScrollCamera();
        SetLocation();
        return;
    }
    m_bCameraPan = false;
    WinCheck();
}

void CGameControler::EffectTime() {
    if (m_iEffectTimer > 0) --m_iEffectTimer;
}

// ---------------------------------------------------------------------------------------------------
// Pause and resume.
// ---------------------------------------------------------------------------------------------------

void CGameControler::PauseGame(int) {
    if (m_bSkillPlaying || !m_bStarted || m_bBossBoxOpen || m_bPaused || m_bExitAsked) return;
    PauseAllGame();
    if (!getChildByTag(kPauseCoverTag)) {
        engine::RefPtr<engine::ColorLayer> cover = engine::ColorLayer::create(20, 20, 20, 230, 800, 480);
        cover->setPosition(0, 0);
        addChild(cover, 17, kPauseCoverTag);
    }
    if (m_pPauseMenu) m_pPauseMenu->Appear();
}

namespace {
// Every node PauseAllGame freezes and ResumeGame lets go, in that order (null entries skipped).
template <class Fn>
void ForEachFrozen(CGameControler& c, Fn fn) {
    for (int tag : {kHeroFollowerTag2, kHeroFollowerTag1}) {
        if (engine::Node* n = c.getChildByTag(tag)) fn(n);
    }
    for (MonsterInfomation* m : c.m_vSkillTargets) {
        if (m && m->armature) fn(m->armature.get());
    }
    for (engine::Node* n : c.m_pEffects) {
        if (n) fn(n);
    }
    for (engine::Node* n : c.m_pFollowers) {
        if (n) fn(n);
    }
}
}  // namespace

void CGameControler::PauseAllGame() {
    ForEachFrozen(*this, [](engine::Node* n) { n->pauseSchedulerAndActions(); });
    pauseSchedulerAndActions();
    if (m_pHero) m_pHero->PauseHero();
    m_bPaused = true;
    m_bFiring = false;
    m_pMoveKeys[0] = m_pMoveKeys[1] = 0;
}

void CGameControler::ResumeGame() {
    ForEachFrozen(*this, [](engine::Node* n) { n->resumeSchedulerAndActions(); });
    m_bPaused = false;
    resumeSchedulerAndActions();
    if (m_pHero) m_pHero->ResumeHero();
    setTouchEnabled(true);
    GameApp::AudioResume();
}

// ---------------------------------------------------------------------------------------------------
// Screen shake, timed freeze, leaving.
// ---------------------------------------------------------------------------------------------------

void CGameControler::ShakeWindow() {
    if (m_iShake == 0 || m_bPaused || m_bExitAsked || m_bBossBoxOpen) return;
    --m_iShake;
    if (m_iShake % 2 == 0) return;
    engine::TileMap* map = m_pFrontground ? m_pFrontground->GetTileMap() : nullptr;
    if (m_iShake == 1) {
        m_fShakeX = 0;
    } else {
        float offset = static_cast<float>(std::rand() % 10);
        m_fShakeX = m_fShakeX >= 0 ? -offset : offset;
    }
    if (m_pScenery) m_pScenery->setPositionX(m_fShakeX);
    if (map) map->setPositionX(m_fShakeX);
}

void CGameControler::ShakeTime(float) {
    unschedule("ShakeTime");
    m_bHeroFrozen = false;
}

void CGameControler::GameOver(float) {
    // A slow motion still running (the last kill's) must not outlive the battle.
    engine::director().setTimeScale(1);
    if (m_pScene) m_pScene->setScale(1);
    int chapter = m_iLevel / 6;
    int difficulty = m_iDifficult;
    if (m_iLevel >= 30) chapter = difficulty = -1;
    GameApp::ChangeScene(CMainMenu::StartMenu(chapter, difficulty, false).get());
}

CGameControler::~CGameControler() {
    m_pFlame = nullptr;
    m_vAttacks.clear();
    m_vSkillTargets.clear();
    m_vMonsters.clear();
    m_vChoppers.clear();
    m_vShells.clear();
    m_vItems.clear();
    m_vBoxDowns.clear();
    m_pStrikeMarks.clear();
    for (int tag : {kControlMenuTag, kPauseMenuTag, kStoreLayerTag}) removeChildByTag(tag);
    // Only the live battle owns the clip counters and the static; an older controller that dies
    // after a new one was made must not wipe the new battle's state.
    if (s_pGameControler == this) {
        for (int32_t& used : UseNum) used = 0;
        s_pGameControler = nullptr;
    }
    engine::director().setTimeScale(1);
    // Textures are reference counted: this drops the cache's references only, never one a live
    // sprite of the next scene holds.
    m_vPreloaded.clear();
    engine::textures().removeAllTextures();
}

nlohmann::json CGameControler::ToJson(DumpView view) const {
    const bool full = view == DumpView::Full;
    auto arr = [](const int* v, int n) {
        nlohmann::json a = nlohmann::json::array();
        for (int i = 0; i < n; ++i) a.push_back(v[i]);
        return a;
    };
    nlohmann::json j;
    j["m_iSkillItems"] = m_iSkillItems;
    j["offers"] = OffersJson();  // the store, the gift offer and the price box (store_and_gifts_battle.cpp)
    j["m_iNohurtItems"] = m_iNohurtItems;
    j["m_bExitAsked"] = m_bExitAsked;
    j["m_bOverlay"] = m_bOverlay;
    j["m_iHp"] = m_iHp;
    j["m_iMoney"] = m_iMoney;
    j["m_iSkillEnergy"] = arr(m_iSkillEnergy, 2);
    j["m_iClipLeft"] = m_iClipLeft;
    j["m_iGrenades"] = m_iGrenades;
    j["m_iThrowTimer"] = m_iThrowTimer;
    j["m_iHealBoxes"] = m_iHealBoxes;
    j["m_iScore"] = m_iScore;
    j["m_iLevel"] = m_iLevel;
    j["m_iLevelType"] = m_iLevelType;
    j["m_iDifficult"] = m_iDifficult;
    j["m_fHeroX"] = m_fHeroX;
    j["m_fHeroY"] = m_fHeroY;
    j["m_bPaused"] = m_bPaused;
    j["m_fMuzzleX"] = m_fMuzzleX;
    j["m_fMuzzleY"] = m_fMuzzleY;
    j["m_iMinutes"] = m_iMinutes;
    j["m_iFrames"] = m_iFrames;
    j["m_iSlot"] = m_iSlot;
    j["m_iJumps"] = m_iJumps;
    j["m_fScreenX"] = m_fScreenX;
    j["m_fFacing"] = m_fFacing;
    j["m_fVx"] = m_fVx;
    j["m_fVy"] = m_fVy;
    j["m_iSpeedDiv"] = m_iSpeedDiv;
    j["m_bInAir"] = m_bInAir;
    j["m_iShake"] = m_iShake;
    j["m_fShakeX"] = m_fShakeX;
    if (full) j["m_pMoveKeys"] = arr(m_pMoveKeys, 9);
    j["m_bFiring"] = m_bFiring;
    j["m_fWalkSpeed"] = m_fWalkSpeed;
    j["m_iKnockBack"] = m_iKnockBack;
    j["m_iActionPhase"] = m_iActionPhase;
    j["m_bNohurt"] = m_bNohurt;
    j["m_iHeroAction"] = m_pHero ? m_pHero->GetAction() : 0;
    if (full) j["m_iTargetKind"] = arr(m_iTargetKind, 3);
    if (full) j["m_bTargetOn"] = arr(m_bTargetOn, 8);
    if (full) j["m_iTargetNeed"] = arr(m_iTargetNeed, 8);
    if (full) j["m_iTargetParam"] = arr(m_iTargetParam, 8);
    if (full) j["m_iTargetDone"] = arr(m_iTargetDone, 8);
    j["m_iCountdown"] = m_iCountdown;
    j["m_bStarted"] = m_bStarted;
    j["m_bBattleEnded"] = m_bBattleEnded;
    j["m_bClockStopped"] = m_bClockStopped;
    j["m_bLimitIntro"] = m_bLimitIntro;
    j["m_iLimit"] = m_iLimit;
    j["m_iLimitShown"] = m_iLimitShown;
    j["exitArrow"] = m_pExitArrow ? (m_pExitArrow->isVisible() ? "shown" : "hidden") : "none";
    j["m_bWinCountdown"] = m_bWinCountdown;
    j["m_bWalkOut"] = m_bWalkOut;
    j["m_iMapWidth"] = m_iMapWidth;
    j["m_iMapHeight"] = m_iMapHeight;
    j["m_iSections"] = m_iSections;
    j["m_iMapIndex"] = m_iMapIndex;
    j["m_bSwitching"] = m_bSwitching;
    if (full) j["m_vMapObjects"] = MapObjectsJson();
    j["mapObjects"] = MapObjectsBrief(!full);
    if (full) j["mapSpawns"] = SpawnsToJson();
    // (The parts made elsewhere are moved in, not copied: the bot reads this every frame.)
    nlohmann::json ground = GroundOnScreenJson();  // map_layers.cpp
    for (auto it = ground.begin(); it != ground.end(); ++it) j[it.key()] = std::move(it.value());
    j["m_iSpecialWeapon"] = m_iSpecialWeapon;
    j["m_iGunWeapon"] = m_iGunWeapon;
    nlohmann::json weapons = WeaponsToJson(full);
    for (auto it = weapons.begin(); it != weapons.end(); ++it) j[it.key()] = std::move(it.value());
    j["m_vMonsters"] = MonstersToJson();
    j["m_vChoppers"] = ChoppersToJson(!full);
    j["m_vShells"] = m_vShells.size();
    j["m_vItems"] = ItemsJson();
    j["escort"] = EscortJson();
    j["m_vBoxDowns"] = m_vBoxDowns.size();
    // Bosses and skills.
    j["m_bBossBoxOpen"] = m_bBossBoxOpen;
    j["m_bBossBoxDone"] = m_bBossBoxDone;
    j["m_iWinFrames"] = m_iWinFrames;
    j["m_iBoxesLanded"] = m_iBoxesLanded;
    j["m_iBossBarPercent"] = m_iBossBarPercent;
    j["m_vSkillTargets"] = m_vSkillTargets.size();
    j["m_bSkillRequested"] = m_bSkillRequested;
    j["m_bSkillPlaying"] = m_bSkillPlaying;
    j["m_bSpecialReady"] = m_bSpecialReady;
    j["m_bNohurtCooling"] = m_bNohurtCooling;
    nlohmann::json skills = BossSkillsToJson();  // skills.cpp
    for (auto it = skills.begin(); it != skills.end(); ++it) j[it.key()] = std::move(it.value());
    if (full) j["UseNum"] = arr(UseNum, kWeaponIds);
    j["itemtype"] = itemtype;
    j["hud"] = HudToJson();
    j["plot"] = PlotToJson();
    j["npcTip"] = NpcTipToJson();
    return j;
}
