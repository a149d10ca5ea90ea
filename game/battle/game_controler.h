#pragma once
// The battle: one CGameControler per battle scene. It is a layer inside the scene and owns what
// happens between the end of the battle loading screen and the return to the menus: the map layers,
// the hero, the on-screen controls, the HUD, the lists of shots, monsters, drops and scene objects,
// and the counters and flags that every battle stage reads and writes. Its per-frame step Timer is
// the battle's main loop; every other stage is a member function that Timer calls in a fixed order.
// The member functions live in the .cpp of their concern (hero.cpp, weapons.cpp, monsters.cpp,
// damage.cpp, objects.cpp, items.cpp, skills.cpp, bosses.cpp, hud.cpp, results.cpp, story.cpp,
// map_layers.cpp, collision.cpp).
//
// Life: NewGameControler (created, loading screen visible) → GameLoadingSecond (loaded) →
// GameStart (Timer runs) → Win or Lose stop the loop → GameOver or a replay replaces the scene,
// and the controller dies with it.

#include <cstdint>
#include <memory>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/layer.h"
#include "engine/core/ref.h"
#include "engine/core/scene.h"

namespace engine {
class AtlasLabel;
class ProgressBar;
class Sprite;
class TileMap;
}  // namespace engine

class CFrontground;
class CBackground;
class CHero;
class HRocker;
class ccbControlMenu;
class ccbPauseMenu;
class ccbGameoverBtnMenu;
class ccbGameStart;
class StoreLayer;
class GiftLayer;
struct AttackingObject;
struct Shells;
struct MonsterInfomation;
struct Chopper;
struct ItemObject;
struct BoxDown;

/// Tags and z-orders the battle gives its layers and overlays (children of the scene or the controller).
enum BattleTag {
    kControlerTag = 1,           ///< the controller in its scene (z 1)
    kControlMenuTag = 50,        ///< ccbControlMenu, "fight.ccbi" (z 4)
    kPauseMenuTag = 51,          ///< ccbPauseMenu, "pause.ccbi" (z 21)
    kStoreLayerTag = 52,         ///< StoreLayer, "store.ccbi" (z 22)
    kResultLayerTag = 53,        ///< ccbGameoverBtnMenu, "gamel.ccbi" (z 23)
    kGameStartTag = 55,          ///< ccbGameStart, "14.ccbi" (z 18, hidden)
    kGiftLayerTag = 100,         ///< GiftLayer, "gift.ccbi" (z 1000)
    kResultCoverTag = 10,        ///< the dark cover under the result screen (z 16)
    kPauseCoverTag = 1044,       ///< the dark cover under the pause menu (z 17)
    kRedFlashTag = 1045,         ///< the full-screen red flash "xue.png" (z 20, hidden)
    kRainTag = 1046,             ///< the rain particles of the first chapter (z 3)
    kJoystickTag = 1047,         ///< the joystick HRocker (z 1)
    kHeroFollowerTag1 = 100001,  ///< first of the hero's follower nodes paused with the battle
    kHeroFollowerTag2 = 100002,  ///< second of them
};

/// The battle controller and main loop (one per battle scene; the scene owns it).
class CGameControler : public engine::Layer {
  public:
    // --- process-wide ----------------------------------------------------------------------------
    /// Weapon ids (clip counters) of UseNum.
    static constexpr int kWeaponIds = 23;
    /// Per weapon id: rounds already fired from the weapon's current clip.
    static int32_t UseNum[kWeaponIds];
    /// Kind of the item last chosen in the in-battle store.
    static int32_t itemtype;
    /// The live controller, or null (in menu scenes). Every caller outside the battle checks for null.
    static CGameControler* GetGameControler() { return s_pGameControler; }

    /// Health the hero starts with and is capped at.
    static constexpr int kMaxHp = 250;

    /// Creates the controller inside `scene` for a level (-2 tutorial, 0..29) and a difficulty
    /// (-1 tutorial), makes it the live one and returns it; the scene keeps it alive.
    static CGameControler* NewGameControler(engine::Scene* scene, int level, int difficulty);
    /// Second half of loading: joystick, HUD labels, layout layers, start position, targets, music.
    void GameLoadingSecond();
    /// Starts play: level report to the host, start heights, limit display, the main loop.
    void GameStart();

    /// Mission type of a level index: 10 tutorial, 1 time limit, 3 distance, 2 escort, 5 boss,
    /// 8 countdown, 0 ordinary.
    static int MissionType(int level);
    /// Number of map sections of a level (3 for the tutorial; by index 0..30, 1 outside).
    static int MapSections(int level);
    /// The three (target kind, amount) slots of level 0..29; all empty for other levels.
    struct TargetSlot {
        int kind = 0;    ///< target kind 1..7, 0 for an empty slot
        int amount = 0;  ///< amount needed
    };
    /// The fixed target table of a level; empty slots outside 0..29.
    static std::vector<TargetSlot> LevelTargets(int level);

    ~CGameControler() override;
    const char* kind() const override { return "CGameControler"; }
    void onBackKey() override;

    // --- main loop ---------------------------------------------------------------------------------
    /// The main loop step (every frame; the time argument is ignored: the battle counts frames).
    void Timer(float dt);
    /// Per-frame step of the effect timer: counts it down to 0.
    void EffectTime();

    // --- pause ---------------------------------------------------------------------------------------
    /// Pause with the pause menu (refused before the start mark, during a skill, with the boss box
    /// open, when already paused or while the exit overlay is up). The argument is ignored.
    void PauseGame(int unused = 0);
    /// Freezes the battle without a menu (store, plot and weapon-switch overlays).
    void PauseAllGame();
    /// Undoes PauseAllGame.
    void ResumeGame();

    // --- screen shake, leaving ---------------------------------------------------------------------
    /// One frame of screen shake while the shake counter runs.
    void ShakeWindow();
    /// Ends a timed hero freeze (one-shot timer; the argument is ignored).
    void ShakeTime(float dt);
    /// Leaves the battle for the menu scene (chapter = level / 6; none for levels 30 and above).
    void GameOver(float dt);

    /// The controller's state for the headless dump (fields under their own names).
    nlohmann::json ToJson() const;

    // --- stages of the main loop owned by the other battle files ---------------------------------
    // weapons.cpp
    void WeaponChangeCheck();  ///< pending weapon change
    void GrenadeRun();         ///< grenade flight and blast
    void AttackRun();          ///< moves the hero's attacks
    void CreateAttack();       ///< a shot while the fire button is held
    void GrenadeThrowStep();   ///< the grenade throw instead of walking
    void SetupWeapons();       ///< both weapon slots from the profile at creation
    // monsters.cpp
    void CheckMonsterState();  ///< removes finished monster records, moves state effects
    void MonsterFresh();       ///< spawns monsters
    void MonsterRun();         ///< monster behaviour
    void MonsterAttackRun();   ///< monsters' thrown objects
    // damage.cpp
    void AttackCheck();  ///< resolves the hero's attacks against monsters
    // objects.cpp
    void ObjectRun();   ///< scene objects against the hero and his attacks
    void PrisonStep();  ///< the prison's health drain and effect
    // items.cpp
    void ItemCheck();  ///< drops, pickups and buffs
    void VIPCheck();   ///< the escort companion
    // skills.cpp
    bool SkillCheck();  ///< starts a requested skill strike; true when it did
    // bosses.cpp
    bool BossBoxRun();  ///< boss box and clear-all handling; true while it ends the frame
    // hud.cpp
    void CheckBooldTips();   ///< removes the low-health warning once health is above 25
    void ShowScore();        ///< every-frame HUD refresh
    void LimitUpdata();      ///< the limit counter of mission types 1 and 3
    void LimitInit();        ///< the limit counter's intro count-up
    void CreateCombo();      ///< the combo pop-up
    void NeedKillShow();     ///< the kill counter of the current area
    void CreateHudLabels();  ///< the HUD labels and the health bar at load
    void SetupTargets();     ///< the level's targets at load
    // hud.cpp, the limit counter
    /// Builds the limit counter at the start of mission types 1 and 3 (the limit by chapter).
    void ShowLimit();
    /// What the intro counts up to: type 1 the time limit, type 3 the metres left to the walk-out.
    int LimitGoal() const;
    /// Writes a target's count into the HUD's target line.
    void UpdateTarget(int kind, int value);
    // hero.cpp
    void ButtonPressCheck();        ///< pressed-button frame counters
    void HeroPhysics();             ///< vertical physics: gravity, jumps, landing
    void WalkStep();                ///< the walking step
    void HorizontalMove();          ///< horizontal move with wall test and camera follow
    void SetLocation();             ///< places hero, followers and camera
    void HeroAim();                 ///< turns the gun to the aim point
    void HeroAction();              ///< picks the hero's movement
    void TintHero();                ///< blue while slowed, green while hurt by the scene, else white
    void JoystickSample(float dt);  ///< per-frame joystick sampling (the argument is ignored)

    bool MoveCheck(int index, int value);   ///< sets a walking request when none is set; was any set
    void CreateHeroButtons();               ///< the table buttons, the invincibility indicator, joystick on
    void HeroJump();                        ///< the jump button: first and second jump
    void UseHealBox();                      ///< the heal-box button
    void UseNohurt();                       ///< the invincibility button
    void ShowHealBox();                     ///< refreshes the heal-box label
    void CreateNoHurtCool();                ///< the invincibility indicator's cool-down dial
    void CanUseNohurt(engine::Node* node);  ///< end of that cool-down
    void HealEffectOver1();                 ///< the back heal effect ended
    void HealEffectOver2();                 ///< the front heal effect ended
    void HealParticleOver(float dt);        ///< the end of the invincibility item (one-shot timer)
    bool TouchesIgnored() const;            ///< touches do nothing (paused, intro, throw, overlays ...)
    void onTouchesBegan(const std::vector<engine::Touch>& touches) override;      ///< the buttons
    void onTouchesMoved(const std::vector<engine::Touch>& touches) override;      ///< the fire finger
    void onTouchesEnded(const std::vector<engine::Touch>& touches) override;      ///< fire released
    void onTouchesCancelled(const std::vector<engine::Touch>& touches) override;  ///< as ended
    // results.cpp
    void WinCheck();      ///< the victory rules by mission type
    void Win(float dt);   ///< victory (once per battle)
    void Lose(float dt);  ///< defeat (once per battle)
    void DeadCheck();     ///< the hero's death and the revive offer
    // story.cpp
    void StartTalk();                     ///< the story step before play; marks the battle as started
    bool HasEndStory() const;             ///< true when the level has a story scene after the battle
    void ShowEndStory();                  ///< shows it (it calls Win when closed)
    bool IsTutorialStep(int step) const;  ///< true while the tutorial is at that step
    void CheckGuide();                    ///< the tutorial's check on landing
    // map_layers.cpp (camera, map switching) and collision.cpp (wall tests)
    /// True when the closed intervals [a, a + la] and [b, b + lb] overlap.
    static bool RectInRect(float a, float la, float b, float lb);
    /// Is the upright box (x - halfWidth, y) .. (x + halfWidth, y + height) inside a wall (solid map
    /// objects, rectangles, slopes)? Kind-19 zones are never walls here: they mark the hero as on an
    /// object and hold him up (m_bHeldUp) or end his jumps. The hero is tested as a line: 0, 88.
    bool CheckInWall(float x, float y, float halfWidth, float height);
    /// May a body step to x? True when blocked (a kind-19 zone, or a step of 25 points or more with
    /// `stopAtWall`). Otherwise false, and y is lifted onto a lower step (or onto any top without
    /// `stopAtWall`). Sets the slope mark. The hero calls it with 0, 88, lift 0, stop at wall.
    bool CheckCrash(float x, float& y, float halfWidth, float height, float lift, bool stopAtWall);
    /// The camera: right limit, horizontal scroll with the far background's parallax (half speed,
    /// repeating every 1600 points), vertical scroll above y 240, the exit arrow. Nothing while the
    /// clock is stopped (except the right limit).
    void ScrollCamera();
    /// Starts the switch to the next map section: false (and nothing happens) after the last one;
    /// true otherwise, also while a switch already runs (then it does nothing else).
    bool SwitchMapStart();
    /// Replaces the section's maps behind the black wipe, frees its records, makes the hero again.
    void SwitchMap();
    /// Ends the switch: removes the wipe, the battle runs again.
    void SwitchMapEnd();
    /// The exit arrow at the map's right end, hidden until the camera nears it (one-section
    /// distance and countdown missions).
    void CreateExitArrow();
    /// The top of the solid ground under x (rectangles and slopes), or 0 where there is none.
    float GroundTopAt(float x) const;

    // ---------------------------------------------------------------------------------------------
    // Fields, grouped by concern. Public: the battle's stages, overlays and tests read them.
    // ---------------------------------------------------------------------------------------------

    // Consumables and counters (copied from the profile at creation).
    int m_iSkillItems = 0;       ///< skill items (GameApp::m_Sell2)
    int m_iNohurtItems = 0;      ///< invincibility items (GameApp::s_Nohurt)
    bool m_bExitAsked = false;   ///< a modal overlay of another layer is up (exit question)
    bool m_bOverlay = false;     ///< a modal overlay of another layer is up
    int m_iHp = kMaxHp;          ///< hero health
    int m_iMoney = 0;            ///< gold at battle start (GameApp::s_Money)
    int m_iSkillEnergy[2] = {};  ///< the two skill energies (GameApp::s_SkillEnergy)
    int m_iClipLeft = 0;         ///< rounds left in the clip of the selected gun
    int m_iGrenades = 0;         ///< grenades (GameApp::s_GrenadeNum)
    int m_iThrowTimer = 0;       ///< frames left of a grenade throw
    int m_iHealBoxes = 0;        ///< heal boxes (GameApp::s_Healbox)
    int m_iScore = 0;            ///< score of this battle

    // Identity.
    int m_iLevel = 0;      ///< level index: -2 tutorial, 0..29
    int m_iLevelType = 0;  ///< mission type (MissionType)
    int m_iDifficult = 0;  ///< difficulty handed in by the loading screen (-1 tutorial)

    // Hero kinematics.
    float m_fHeroX = 0;         ///< hero x in map coordinates (feet)
    float m_fHeroY = 420;       ///< hero y in map coordinates; starts high so he drops onto the ground
    bool m_bPaused = false;     ///< set by PauseAllGame, cleared by ResumeGame
    CHero* m_pHero = nullptr;   ///< the hero (owned by the map layer's tree)
    float m_fMuzzleX = 0;       ///< muzzle offset from the hero, by weapon
    float m_fMuzzleY = 0;       ///< muzzle offset from the hero, by weapon
    int m_iMinutes = 0;         ///< elapsed whole minutes
    int m_iFrames = 0;          ///< elapsed frames within the minute, 0..3599
    int m_iSlot = 1;            ///< selected weapon slot: 0 special weapon, 1 gun
    int m_iJumps = 0;           ///< jumps since the hero last stood on ground
    float m_fScreenX = 0;       ///< hero x on screen; camera left = m_fHeroX - m_fScreenX
    float m_fFacing = 1;        ///< +1 facing right, -1 left
    float m_fVx = 0;            ///< horizontal step of this frame
    float m_fVy = 0;            ///< vertical speed
    int m_iSpeedDiv = 1;        ///< walking-speed divisor: 1, or 3 while slowed
    bool m_bInAir = false;      ///< no ground within 15 points below the feet
    int m_iShake = 0;           ///< frames of screen shake left
    float m_fShakeX = 0;        ///< current shake offset
    int m_pMoveKeys[9] = {};    ///< button states: 0 = 10 moving left, 1 = 11 moving right, ...
    bool m_bFiring = false;     ///< the fire button is held
    float m_fWalkSpeed = 4.3f;  ///< walking speed in points per frame

    // Hero movement, actions and the hero's buttons.
    bool m_bMoveOnScreen = false;     ///< this frame's step moves the hero on screen, not the map
    int m_iKnockBack = 0;             ///< knock-back frames left; 7 or more pushes the hero back
    int m_iActionPhase = 0;           ///< 2 after a jump press, 3 fire released mid-attack, 1 falling
    bool m_bJustLanded = false;       ///< the hero came down onto ground (set on landing)
    engine::Vec2 m_GroundPos;         ///< last position the hero stood still on ground
    engine::Vec2 m_SafePos;           ///< last ground position of a frame spent on ground
    bool m_bWeaponsDetached = false;  ///< the double jump took the weapons out of the hand
    int m_iAttackCool[2] = {};        ///< per slot: frames left of the current attack
    int m_iSpecialActions[7] = {1, 2, 3, 4, 41, 37, 15};  ///< special: stand run jump fall atk1 atk2 throw
    int m_iFireAction = 44;                               ///< the gun's firing action
    bool m_bNohurt = false;                               ///< invulnerable (the invincibility item runs)
    engine::Node* m_pNohurtButton = nullptr;              ///< the invincibility indicator (30, 220)
    engine::Node* m_pNohurtAura = nullptr;                ///< the aura over the hero (on the tile map)
    engine::Node* m_pHealBack = nullptr;   ///< the heal effect behind the hero (on the tile map)
    engine::Node* m_pHealFront = nullptr;  ///< the heal effect in front of the hero (on the tile map)

    // Targets and timers.
    int m_iTargetKind[3] = {};   ///< the level's three target kinds
    int m_bTargetOn[8] = {};     ///< per kind 1..7: a target of this level
    int m_iTargetNeed[8] = {};   ///< per kind: the amount needed (kind 1: a time limit in seconds)
    int m_iTargetParam[8] = {};  ///< per kind: a second value
    int m_iTargetDone[8] = {};   ///< per kind: the amount reached
    int m_iCountdown = 0;        ///< mission type 8: frames left

    // Loop state shared by the stages.
    bool m_bStarted = false;       ///< the start mark: pausing is possible only once it is set
    bool m_bBattleEnded = false;   ///< Win or Lose ran: the first caller wins, later ones do nothing
    bool m_bClockStopped = false;  ///< the clock does not run (death, end of battle)
    bool m_bLimitIntro = false;    ///< the limit counter's intro runs (types 1 and 3)
    bool m_bCameraPan = false;     ///< the camera pans right to the boss arena
    bool m_bCameraLocked = false;  ///< the camera stays where the pan left it
    bool m_bWinCountdown = false;  ///< the victory countdown runs
    int m_iWinFrames = 0;          ///< frames left of the victory countdown
    bool m_bWalkOut = false;       ///< the hero walks out to the right at the end of a section
    bool m_bBossBoxOpen = false;   ///< the boss reward box is open
    bool m_bInPrison = false;      ///< the hero is held in a prison
    int m_iPrisonFrames = 0;       ///< frames held, for the drain every 10 frames
    int m_iSlowFrames = 0;         ///< frames of slowing left
    bool m_bHurtByObject = false;  ///< a scene object harmed the hero in this frame
    int m_iSpecialLock = 0;        ///< frames of the special-weapon lock left
    int m_iPendingWeapon = -1;     ///< weapon waiting to be switched to, -1 none
    int m_iEffectTimer = 0;        ///< the effect timer counted down by EffectTime
    bool m_bHeroFrozen = false;    ///< the hero takes no input (time limit, boss entrance)
    int m_iMapWidth = 1;           ///< map size in screens (800 points)
    int m_iMapHeight = 1;          ///< map size in screens (480 points)
    int m_iSections = 1;           ///< map sections of the level
    int m_iSpecialWeapon = -1;     ///< the special slot's weapon
    int m_iGunWeapon = -1;         ///< the gun slot's weapon
    int m_iWeaponDamage[2] = {};   ///< damage of the special weapon and the gun
    int m_iWeaponSpeed[2] = {};    ///< fire speed of the special weapon and the gun
    int m_iWinCalls = 0;           ///< times Win went through (at most 1)
    int m_iLoseCalls = 0;          ///< times Lose went through (at most 1)

    // Map, collision and camera (map_layers.cpp, collision.cpp).
    bool m_bOnObject = false;                  ///< the wall tests found the hero on a map object
    bool m_bHeldUp = false;                    ///< a kind-19 zone holds the falling hero up this frame
    int m_iSlopeMark = 0;                      ///< 1 on a slope, -1 just above one while walking, else 0
    float m_fRightLimit = 0;                   ///< the hero's x may not pass it (0: no limit)
    float m_fOffsetY = 0;                      ///< vertical camera offset: 240 - hero y above 240, else 0
    int m_iMapIndex = 0;                       ///< current map section, 0 .. m_iSections - 1
    bool m_bSwitching = false;                 ///< a map switch runs
    engine::Node* m_pSwitchCover = nullptr;    ///< the black wipe of a map switch (on the scene)
    engine::Node* m_pSwitchPicture = nullptr;  ///< the picture "Tile/xingde.png" sliding with it
    engine::Node* m_pExitArrow = nullptr;      ///< the exit arrow at the map's right end, if any

    // Limit counter of mission types 1 (seconds left) and 3 (metres left), hud.cpp.
    engine::Sprite* m_pLimitSprite = nullptr;     ///< "tu4/limitM.png" on the controller, or null
    engine::AtlasLabel* m_pLimitLabel = nullptr;  ///< the number on it
    int m_iLimit = 0;                             ///< type 1: the time limit in seconds (by chapter)
    int m_iLimitShown = 0;                        ///< the value the counter shows
    bool m_bIntroDrop = true;                     ///< the hero has not landed since the battle began

    // Layers and nodes (non-owning: the scene, the controller or the map layer owns them).
    engine::Scene* m_pScene = nullptr;              ///< the battle scene
    CFrontground* m_pFrontground = nullptr;         ///< the map layer
    CBackground* m_pBackground = nullptr;           ///< the far background
    engine::Node* m_pBackdrop = nullptr;            ///< the layer holding the backdrop sprite
    engine::TileMap* m_pScenery = nullptr;          ///< the scenery tile map behind the map
    HRocker* m_pRocker = nullptr;                   ///< the joystick
    ccbControlMenu* m_pControlMenu = nullptr;       ///< HUD buttons ("fight.ccbi")
    ccbPauseMenu* m_pPauseMenu = nullptr;           ///< pause menu ("pause.ccbi")
    StoreLayer* m_pStoreLayer = nullptr;            ///< in-battle store ("store.ccbi")
    ccbGameoverBtnMenu* m_pResultLayer = nullptr;   ///< result screen ("gamel.ccbi")
    GiftLayer* m_pGiftLayer = nullptr;              ///< gift offers ("gift.ccbi")
    ccbGameStart* m_pGameStart = nullptr;           ///< wave banner ("14.ccbi")
    engine::AtlasLabel* m_pMoneyLabel = nullptr;    ///< gold
    engine::AtlasLabel* m_pMedalLabel = nullptr;    ///< medals
    engine::ProgressBar* m_pHpBar = nullptr;        ///< health bar
    engine::AtlasLabel* m_pHpLabel = nullptr;       ///< health text
    engine::AtlasLabel* m_pSkillLabel = nullptr;    ///< skill items
    engine::AtlasLabel* m_pNohurtLabel = nullptr;   ///< invincibility items
    engine::AtlasLabel* m_pGrenadeLabel = nullptr;  ///< grenades
    engine::AtlasLabel* m_pHealLabel = nullptr;     ///< heal boxes
    engine::Sprite* m_pRedFlash = nullptr;          ///< full-screen red flash
    engine::Node* m_pEffects[4] = {};               ///< the four battle effect nodes paused with the battle
    engine::Node* m_pFollowers[3] = {};             ///< the hero's three follower nodes
    engine::RefArray<engine::Ref> m_vPreloaded;     ///< textures loaded once at creation and kept

    // Lists (owned records; removal keeps order).
    std::vector<std::unique_ptr<AttackingObject>> m_vAttacks;     ///< the hero's live attacks
    std::vector<std::unique_ptr<MonsterInfomation>> m_vMonsters;  ///< live monsters
    std::vector<std::unique_ptr<Chopper>> m_vChoppers;            ///< flying body parts
    std::vector<std::unique_ptr<Shells>> m_vShells;               ///< spent casings
    std::vector<std::unique_ptr<ItemObject>> m_vItems;            ///< dropped items
    std::vector<std::unique_ptr<BoxDown>> m_vBoxDowns;            ///< falling boss reward boxes
    std::vector<MonsterInfomation*> m_vSkillTargets;  ///< monsters held in a special state (not owned)

    // Skills.
    bool m_bSkillRequested = false;                 ///< a skill strike was asked for
    bool m_bSkillPlaying = false;                   ///< the skill sequence runs
    bool m_bSpecialReady = true;                    ///< the special weapon is ready
    bool m_bNohurtCooling = false;                  ///< the invincibility item cools down
    engine::Node* m_pSkillPicture = nullptr;        ///< the skill picture
    engine::Node* m_pThunder = nullptr;             ///< the thunder strike
    engine::Node* m_pSkillGlow = nullptr;           ///< the skill glow
    engine::RefArray<engine::Node> m_pStrikeMarks;  ///< the strike marks (retained)

  private:
    CGameControler();
    static CGameControler* s_pGameControler;

    void CreateMapLayers();
    void CreateLayoutLayers();
    bool TimeLimitReached() const;
    void ClockStep();
    void CameraPanStep();
};
