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
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/layer.h"
#include "engine/core/ref.h"
#include "engine/core/scene.h"

namespace engine {
class AtlasLabel;
class BezierTo;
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
struct MonsterObject;
struct ItemObject;
struct BoxDown;
struct MapObject;
struct MapObjectRef;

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
    /// Health the escort companion starts with.
    static constexpr int kEscortHp = 150;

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

    /// What the battle's dump holds: every record (Full, the "battle" section), or the battle as
    /// someone playing it sees it (Live, the "battleLive" view the autoplay bot reads every frame):
    /// the same fields without the spawn list still to come, the map objects' inner records and
    /// the per-gun counters, and with only the map objects on screen.
    enum class DumpView { Full, Live };
    /// The controller's state for the headless dump (fields under their own names).
    nlohmann::json ToJson(DumpView view = DumpView::Full) const;
    /// The solid rectangles and the slopes of the map that show on screen (with a margin), as a
    /// player sees the ground: {"solids": [{x, y, width, height}], "slopes": [{x, y, width,
    /// height, poid}]} (map points, bottom-left corners; poid 0 rises to the right).
    nlohmann::json GroundOnScreenJson() const;
    /// What the HUD and the end of the battle show: targets, combo, overlays, the grade.
    nlohmann::json HudToJson() const;
    /// The story dialogue's state for the dump (story.cpp): open, level, line, speaker, typing.
    nlohmann::json PlotToJson() const;
    /// The character tip of levels 1 and 13 for the dump (story.cpp): shown, target kind, lines.
    nlohmann::json NpcTipToJson() const;

    // --- stages of the main loop owned by the other battle files ---------------------------------
    // weapons.cpp
    void WeaponChangeCheck();  ///< pending weapon change
    void GrenadeRun();         ///< grenade flight and blast
    void AttackRun();          ///< moves the hero's attacks
    void CreateAttack();       ///< a shot while the fire button is held
    void GrenadeThrowStep();   ///< the grenade throw instead of walking
    void SetupWeapons();       ///< both weapon slots from the profile at creation
    void SetupGunSlot();       ///< damage, speed, box, image, muzzle and flags of both slots (gun change)
    static bool IsOwnWeapon(int w);  ///< true for the weapon ids of guns
    static bool InOwnWeapon(int w);  ///< the player owns weapon w (out-of-range ids: false)
    static bool CheckGun(int w);     ///< false for guns 3, 17, 19 (larger pictures)
    bool GunIsEndless() const;       ///< gun 3 or a gun at the top upgrade level never runs out
    /// Appends an attack with the next serial and returns it.
    AttackingObject* AddAttack(std::unique_ptr<AttackingObject> attack);
    /// Removes attack `index` with its picture and trail; forgets the live flame if it is that one.
    void RemoveAttack(size_t index);
    void ClearAttacks();  ///< removes every attack of the hero (RemoveAttack on each)
    /// A shot of the gun slot at (x, y) flying at `angle` (radians), its sprite on `world`.
    AttackingObject* MakeShot(float x, float y, float angle, engine::Node* world);
    void SwingSpecial(engine::Node* world);    ///< one swing of the special slot
    void BulletCheck();                        ///< starts a reload when the clip is empty and rounds are left
    void SwitchClip(float dt);                 ///< keeps the reload bar above the hero (every frame)
    void ChangeBulleMark(engine::Node* node);  ///< end of the reload: bar gone, the gun fires again
    void RemoveReloadBar();                    ///< removes the reload bar and its frame
    void ShowBulletNum();                      ///< the clip rule on a gun change and the ammunition labels
    void PlaceRoundLabel();                    ///< puts the "/" rounds label right after the clip label
    void ShowBulletScore();                    ///< every frame: the round rule and the ammunition labels
    void GetBuyBullet();                       ///< fills the current gun's clip
    void GetFullBullet();                      ///< out of rounds: the 20-medal refill box
    void OkCallBack();                         ///< buys rounds for 20 medals
    void ShowLentGunGift();                    ///< out of rounds with a gun that is not in the bag
    std::vector<int> SwitchCandidates() const;  ///< the equipped guns the panel offers
    void ShowWeaponSwitch();                    ///< opens the gun-switch panel (freezes the battle)
    void CloseWeaponSwitch(bool resume);        ///< closes it
    void ChangeSelectedWeapon(int w);           ///< puts gun w into the gun slot
    void ShowNowWeapon(int w);                  ///< the weapon picture (tag 1000) of gun w
    void CreateWeaponDisplay();  ///< the weapon display the switch panel opens from, with the gun
    void ThrowGrenade();         ///< the grenade button
    void GrenadeCreate();        ///< the grenade leaves the hand
    void StartBlast(const char* prefix, int frames);  ///< a blast where the grenade is
    void GrenadeBomb();                               ///< the ground blast
    void GrenadeBomb1();                              ///< the air blast (on a monster)
    void GrenadeOver();                               ///< the blast has played: the grenade is gone
    void WeaponsForgetMap();  ///< drops every weapon node on the map before a map switch
    /// A parabolic flight from `from` to `to` over `seconds` (a Bezier movement).
    static engine::RefPtr<engine::BezierTo> PaowuXian(engine::Node* sprite, engine::Vec2 from,
                                                      engine::Vec2 to, float seconds);
    // monsters.cpp
    void CheckMonsterState();  ///< the special-weapon states every frame (damage.cpp)
    void MonsterFresh();       ///< spawns monsters
    void MonsterRun();         ///< monster behaviour
    void MonsterAttackRun();   ///< monsters' thrown objects
    // damage.cpp
    void AttackCheck();  ///< resolves the hero's attacks against monsters
    /// Is a living, hittable monster's body overlapping the box (x, y) .. (x + w, y + h)?
    bool MonsterInSquare(float x, float y, float w, float h) const;
    /// The damage of a hit with gun `gun`: a critical hit by the gun's chance and multiplier.
    static float CritValue(int gun, int damage);
    /// Did a walk over the monster list lose its footing (records freed since `generation`)?
    bool MonsterListChanged(uint32_t generation, size_t count) const;
    void SwingOrFlame(AttackingObject& a, bool flame, int heroType);  ///< hit tests of a swing or the flame
    void BuildMonsterIndex();      ///< the monsters sorted by x for the shot pass (large lists)
    bool ShotCheck(size_t index);  ///< hit tests of shot `index`; true when it was removed
    void ShotBurst(const AttackingObject& shot);  ///< the burst of guns 9, 20, 21 into chain pieces
    void BulletAimMonster(engine::Node* node);    ///< a chain shot where a piece came to rest
    void PlayMonsterSound(MonsterInfomation& m, bool death);  ///< hit or death sound (groups once a frame)
    /// One hit: source 0 swing, 1 shot or flame, 2 blast or effect. 1 when a non-boss was killed.
    int MonsterBeAttack(MonsterInfomation* m, int damage, int source);
    void KnockBack(MonsterInfomation& m);  ///< pushes a monster 50 back where there is ground
    void CountKillTargets(const MonsterInfomation& m, int source);  ///< the kill targets of a kill
    void ShowAreaClear();                                           ///< the area-clear banner (tag 348)
    void BossBoxStart(float x, float y);        ///< a boss died: every monster goes, the boss box opens
    void AddBuffEffect(int state);              ///< the state picture of the newest monster in the state list
    void CheckMonsterDead(engine::Node* node);  ///< ends the states; drops the first dead monster
    void ForgetSkillTarget(const MonsterInfomation* m);  ///< erases a record from the state list
    void StateListStep();                                ///< the state list's part of CheckMonsterState
    void EffectHits(engine::Node* effect, int damage);   ///< the phantom's or the strike's hits
    void CallhuanYing(float dt);                         ///< the phantom of special weapon 15 sets off
    void CallHanDi();                                    ///< the rock of special weapon 14 starts to fall
    void CallBackRoll();                                 ///< the rock has landed: the ground strike
    void CallBackRock();                                 ///< the ground strike is over
    void MonsterBeFire(engine::Node* node);              ///< hides a burning animation that has played
    void BeAttack(int damage, int source);               ///< the hero takes damage (not while invulnerable)
    void BloodRemove();                                  ///< removes the oldest blood splash
    void ChangToHurt(float dt);                          ///< the end of the invulnerability
    /// Shots (without `withShots` none: the live view), slots, grenade, kills and monster states.
    nlohmann::json WeaponsToJson(bool withShots = true) const;
    // monsters.cpp, monster_behaviour.cpp: spawning, creation, culling, death, behaviour, throws
    /// The level multiplier: reseeds the generator with the clock's whole seconds, draws r and
    /// answers (a + r mod (b - a + 1)) / 10, with a and b at least 0 and b at least a.
    float CreateNum(int a, int b);
    /// Item i (0..4) of the level's monster strength text (10 = 1x when missing or unreadable).
    int MonsterAdd(int i) const { return (i >= 0 && i < 5) ? m_iMonsterAdd[i] : 10; }
    /// Reads the monster strength of the level (monsteradd of levels.xml or hell_levels.xml).
    void LoadMonsterAdd();
    /// A monster from a spawn record (position spread and clamp, level multiplier, bar, body);
    /// appended to the monster list. Null (and one log line) for a kind outside 0..17.
    MonsterInfomation* CreateMonster(const MonsterObject& spawn);
    /// A monster of `kind` at (x, y) with catalogue health and the small bar, facing left (the
    /// summon request's way); appended to the monster list. Null for a kind outside 0..17. Kind 4
    /// with a `rockDrop` above 0 starts as a falling rock that comes down that far below.
    MonsterInfomation* SummonMonster(int kind, float x, float y, float rockDrop = 0);
    /// Culling of a monster's body: true while it should act (near the screen or an escort map);
    /// shows it only while it is on screen.
    bool SetVisible(engine::Node* armature, float x, float y);
    /// Damage of one hit of `m` on the hero (catalogue damage x the damage multiplier; halved
    /// while weakened).
    int HeroDamage(const MonsterInfomation& m);
    /// The ground under a monster at x near y: true and y snapped onto it (steps up to 25), false
    /// for a wall or no ground.
    bool MonsterMoveCheck1(float x, float& y);
    /// Would a monster's body stepping from fromX to toX walk into a shut area gate, a standing
    /// destructible wall or a locked door? A body already inside one may walk out of it.
    bool MonsterWalksIntoWall(float fromX, float toX, float y, float halfWidth, float height) const;
    /// One horizontal step in the monster's direction with the ground check; true if it moved.
    bool MonsterMoveCommon(MonsterInfomation& m, bool patrol, float speed);
    /// One walking step with the patrol rules and the walk movement.
    void MonsterMove(MonsterInfomation& m, int walkMovement, bool patrol);
    /// Plays movement `index` of the monster's body over `frames` (loop: ArmatureLoop).
    static void PlayMonster(MonsterInfomation& m, int index, int frames, int loop);
    /// Marks every monster dead so that the death step takes them away (a map switch).
    void MarkMonstersDead();
    /// The monsters, the flying pieces and the spawn list for the dump.
    nlohmann::json MonstersToJson() const;
    /// (With `threatsOnly` only the thrown pieces that can hurt, not a burst monster's body parts.)
    nlohmann::json ChoppersToJson(bool threatsOnly = false) const;
    nlohmann::json SpawnsToJson() const;
    // objects.cpp
    void ObjectRun();   ///< scene objects against the hero and his attacks
    void PrisonStep();  ///< the prison's health drain and effect
    /// Wakes a map object near the hero: sets it awake and makes its pictures (by kind).
    void WakeObject(MapObject& object);
    /// The map objects for the headless dump (the record's fields, and whether its picture shows).
    nlohmann::json MapObjectsJson() const;
    /// The map objects as a player sees them: kind, x, y, state ("asleep", "awake", "spent",
    /// "open", "lit", "inert"), and hp for those with health.
    nlohmann::json MapObjectsBrief(bool onScreenOnly = false) const;
    /// Breaks box `o`: its sound, the drop, the splinters.
    void BreakBox(MapObject& o);
    /// Breaks a destructible wall: sound, splinters, no longer solid.
    void BreakWall(MapObject& o);
    /// Lights oil can `o`: it burns 2.4 s, then OilcanBomb.
    void LightOilcan(MapObject& o);
    /// The explosion at the end of an oil can's burning (a blast on the attack list).
    void OilcanBomb(engine::Node* node);
    /// The end of a vent's puff: the vent sleeps until its next one.
    void CallBackGasOver(engine::Node* node, MapObjectRef object);
    /// The end of a drip's splash: the drip goes back to its start height and sleeps.
    void CallBackDropOver(engine::Node* node, MapObjectRef object);
    /// The record whose main picture `node` is, if `object` still names it (else null).
    MapObject* AnimatedObject(engine::Node* node, MapObjectRef object);
    bool IsDrawnKey(int number) const;  ///< is `number` one of the three key numbers drawn?
    /// The keys the hero holds plus those of the drawn numbers still lying on this map.
    int KeysWithin() const;
    void KeyTip();               ///< removes the key hint
    void CreateInPrisonPlist();  ///< the prison particles over the hero (once at a time)
    void CallBackInPrison();     ///< removes them
    /// Draws the three key numbers of levels above 48 (none below).
    void DrawKeyNumbers();
    void RunObject(MapObject& object);  ///< the behaviour of an awake object (by kind)
    /// Does attack `a` count against an object of `kind` in this frame (the swing windows)?
    bool AttackCounts(const AttackingObject& a, int kind) const;
    std::string MapName() const;  ///< the front map's file, for log lines
    // items.cpp
    void ItemCheck();  ///< ages the dropped items, picks up those under the hero, lets old ones go
    void VIPCheck();   ///< the escort companion: hit movement, warnings, its bar, the side indicators
    /// Drops an item at (x, y): `item` 0 or below draws from the drop table, otherwise kind + 1;
    /// `spread` is kept for gold of kind 2. Nothing is appended for a drop of nothing.
    void CreateItem(float& x, float& y, int item, int spread);
    /// Puts an energy pickup (kind 5 or 10; other kinds are refused) on the ground at (x, y).
    void CreateEnergyItem(float x, float y, int kind);
    /// Appends a new item record to the list with its pictures on the front map.
    void PlaceItem(std::unique_ptr<ItemObject> record);
    void PickUpItem(const ItemObject& item);  ///< what the item gives, its flight, the sparkle
    /// An energy pickup: particles flying to the skill button (then CallBackRemoveSelfP), a burst.
    void PickUpEnergy(const ItemObject& item, engine::Vec2 from);
    /// The flying copy of any other pickup, from `from` (screen) to its counter.
    void FlyToHud(const ItemObject& item, engine::Vec2 from);
    void ItemLanded(engine::Node* node);  ///< end of a pickup's flight to the HUD
    void GetItemEffectOver();             ///< end of the pickup sparkle
    void CreateEscort();  ///< the companion, its glow, bar, indicators and warnings (escort missions)
    nlohmann::json ItemsJson() const;   ///< the dropped items for the dump (kind, x, y, age)
    nlohmann::json EscortJson() const;  ///< the companion for the dump (null outside escort missions)
    // skills.cpp
    bool SkillCheck();                   ///< starts a requested skill strike; true when it did
    void OnSkillButton();                ///< the skill item button: the intro, then the strike
    void SkillStart();                   ///< the intro picture has burst
    void OpenSkill(engine::Node* node);  ///< the end of the intro: the strike is requested
    void SkillThunderSecond(float);      ///< the thunder lands: shake, marks, stun
    void SkillThunderThird(float);       ///< waits for the strike's end
    void SkillThunderOver(float);        ///< the strike's damage, the item used
    void SkillFullCheck();               ///< a full energy counter starts again; the item label
    void CallBackRemoveSelfP(engine::Node* particle, int itemKind);  ///< an energy pickup reached the HUD
    bool StrikeTargetOnScreen(const MonsterInfomation& m) const;     ///< the strike reaches it
    static float SkillCollTime(int weapon);   ///< cool-down of a special weapon's button, seconds
    static float SkillStallTime(int weapon);  ///< how long its states hold the monsters, seconds
    /// The special weapon's button images (normal, pressed) by weapon; null for a weapon with none.
    static const char* GetSkillNomal(int weapon);
    static const char* GetSkillSelected(int weapon);
    void OnSpecialButton();                      ///< the special weapon's button: a swing and its dial
    void CreateKongfuCool();                     ///< the cool-down dial over the special button (100002)
    void ChangeKongFuState(engine::Node* dial);  ///< end of the cool-down: the button is ready
    // bosses.cpp
    bool BossBoxRun();      ///< boss box and clear-all handling; true while it ends the frame
    void BossBoxOpened();   ///< the boss box opens: hero state, blank arena, the rain's countdown
    void BossBox();         ///< one frame of the reward box rain
    void BossMovie(float);  ///< the end of the boss entrance
    void BossPartHit(MonsterInfomation& m, int damage);  ///< kind 8: a hit on its nearest standing part
    nlohmann::json BossSkillsToJson() const;  ///< skill energy, the strike's state, the dials, boss effects
    void BossMonstersLeaveSet();              ///< every monster's bodies leave the hero's monster set
    void BossBarRefresh();                    ///< the big boss bar shows m_iBossBarPercent
    void BossEffectsClear();                  ///< takes the bosses' beams, laser and prison away
    void BossPrisonStep();  ///< counts the prison of kind 8's beam down and lets the hero go
    // hud.cpp
    void CheckBooldTips();       ///< removes the low-health warning once health is above 25
    void ShowScore();            ///< every-frame HUD refresh
    void ShowBlood(int hp);      ///< the health bar at hp / 250
    void ShowHealthAni();        ///< the looping low-health animation over the heal button (tag 5555)
    void ShowRedFlash();         ///< the full-screen red flash blinks twice (the hero is hit)
    void ShowTarget();           ///< the target line's icons and label by mission type, at load
    void GetMoney(int amount);   ///< gold picked up: gold gained, the gold target, the pulse
    void SetScheldue(float dt);  ///< ends the last-kill slow motion
    void LimitUpdata();          ///< the limit counter of mission types 1 and 3
    void LimitInit();            ///< the limit counter's intro count-up
    void CreateCombo();          ///< the combo pop-up
    void NeedKillShow();         ///< the kill counter of the current area
    void CreateHudLabels();      ///< the HUD labels and the health bar at load
    void
    CreateItemButtons();  ///< the heal-box and special weapon buttons (drawn; hero.cpp takes the touches)
    /// Where the HUD's pieces stand on the screen ([x, y, w, h] by name), for the dump.
    nlohmann::json HudLayoutToJson() const;
    void SetupTargets();  ///< the level's targets at load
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
    void WinCheck();                       ///< the victory rules by mission type
    void Win(float dt);                    ///< victory (once per battle)
    void Lose(float dt);                   ///< defeat (once per battle)
    void DeadCheck();                      ///< the hero's death and the revive offer
    void Sell3();                          ///< opens the revive dialog (tags 194..206) and its countdown
    void Sell3Resume1(engine::Ref* item);  ///< the revive button: 20 medals bring the hero back
    void Sell3Resume2(engine::Ref* item);  ///< as Sell3Resume1 (the dialog's second revive button)
    void Sell3Resume(engine::Ref* item);   ///< as Sell3Resume1
    void Sell3Back(engine::Ref* item);     ///< no revive: the dialog closes and the battle is lost
    void Sell2Back(engine::Ref* item);     ///< removes the dialog's nodes and clears the overlay flag
    void CloseRefile(engine::Ref* item);   ///< the dialog's close button (as Sell3Back)
    void FuhuoCallBack(float dt);          ///< the dialog's countdown, every second
    void Relife();                         ///< the hero comes back: health, position, the blast
    void RelifeMovie(float dt);            ///< the revive animations on the hero and the screen
    void CallBackRemoveSelfRelife(engine::Node* node);  ///< removes the hero's revive animation
    bool IsReviveOpen() const;                          ///< the revive dialog is up
    /// The stars of the targets met at victory, counted into m_iStars (not on boss levels).
    void CountWinStars();
    // story.cpp
    void StartTalk();          ///< the story step before play; marks the battle as started
    bool HasEndStory() const;  ///< true when the level has a story scene after the battle
    void ShowEndStory();       ///< shows it (it calls Win when closed)
    /// True when plot.xml holds a line with text for this battle's level (the first argument is
    /// not used) at `moment` 1 (the start) or 2 (after the goal); false for any other moment.
    bool IsPlot(int level, int moment) const;
    /// Opens the start dialogue over the running scene (the argument is not used).
    void ShowPlot(float delay);
    /// The character tip at the start of levels 1 and 13: a box on the battle layer (tag 197)
    /// with the talking character and his lines by the target kind; it goes by itself.
    void NPCTalkStart();
    /// Called when the start dialogue closes; the tutorial's step-34 overlay hooks in here.
    void StartTalkClosed();
    bool IsTutorialStep(int step) const;  ///< true while the tutorial is at that step
    void CheckGuide();                    ///< the tutorial's check on landing
    // Tutorial (tutorial.cpp): the step the battle's controls are at, the battle's overlays.
    bool TutorialRuns() const;          ///< the tutorial battle with the tutorial running
    bool TutorialUpTo(int step) const;  ///< true while the tutorial is at `step` or before
    void TutorialLoaded();              ///< the second loading stage: step 1
    void TutorialTimer();               ///< the main loop: step 3 where the road stops
    void TutorialFirePressed();         ///< the fire button: step 5
    void TutorialHealPressed();         ///< the heal button: step 11
    void TutorialSpecialPressed();      ///< the special weapon at step 8: its note
    void TutorialGiftStep();            ///< the newcomer gift at step 16: that step over it
    void TutorialStartTalkClosed();     ///< the start dialogue closed at step 34: that step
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
    /// `zonesBlock` false looks through kind-19 zones to what lies under them (the feet of a hero
    /// stopped inside a zone are still lifted out of the ground he sank into on landing).
    bool CheckCrash(float x, float& y, float halfWidth, float height, float lift, bool stopAtWall,
                    bool zonesBlock = true);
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

    // HUD, targets and results (hud.cpp, results.cpp). The kills, score, combo and stars are counted
    // by damage.cpp, the gold by the item pickup (GetMoney), the hits by BeAttack and the revive.
    int m_iGoldGained = 0;       ///< gold picked up in this battle
    int m_iGoldShown = 0;        ///< the gold gained the HUD shows (climbs 1 a frame)
    bool m_bComboShown = false;  ///< the pop-up of this run was shown
    int m_iHitCount = 0;         ///< times the hero was hit (and revived)
    bool m_bNoGun = true;        ///< no gun (nor the flame gun) was fired in this battle
    bool m_bTargetMet[8] = {};   ///< per target kind: met (the gold target during play)
    int m_iReliveCountdown = 5;  ///< seconds left on the revive dialog
    int m_iBloodSoundCool = 0;   ///< frames before the low-health sound may play again
    bool m_bReviveOpen = false;  ///< the revive dialog is up
    int m_iStartGun = -1;        ///< the gun at the battle's start (refunded on a pause quit)
    int m_iStartRounds = 0;      ///< its round count at the battle's start
    engine::AtlasLabel* m_pTargetLabel = nullptr;  ///< the target line's count
    engine::Node* m_pComboNode = nullptr;          ///< the combo pop-up while it shows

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

    // Monsters (monsters.cpp, monster_behaviour.cpp).
    int m_iSummonRequest = 0;   ///< summon request: kind + 1 (5: rock rain), 0 none (bosses raise it)
    int m_iSummonX = 0;         ///< where the summoned monster appears
    int m_iSummonY = 0;         ///< where the summoned monster appears
    bool m_bAllAggro = false;   ///< every monster chases the hero whatever its range
    bool m_bAimTarget = false;  ///< auto-aim: a monster in front of the gun was found this frame
    float m_fAimAngle = 0;      ///< auto-aim: its angle in radians
    int m_iArea = 0;            ///< the area number whose spawn records are live
    int m_iWave = 0;            ///< escort: the current wave number
    int m_iLastWave = 0;        ///< escort: the last wave whose records were loaded
    int m_iWavePause = 0;       ///< escort: frames to wait before the next wave
    int m_iMonsterAdd[5] = {10, 10, 10, 10, 10};  ///< monsteradd: health a..b, damage c..d, speed x10
    int m_iVipHp = 150;                           ///< escort companion's health
    int m_iVipHitTimer = 0;                       ///< escort companion: frames of its hit movement left
    int m_iVipHitFlag = -1;            ///< escort companion: 1 after a hit until its idle loop plays again
    int m_iVipWarnTimer = 0;           ///< escort companion: frames its edge warning stays shown
    engine::Node* m_pVip = nullptr;    ///< escort companion's armature, if made
    engine::Node* m_pVipWarn[2] = {};  ///< escort companion's two edge warning pictures
    bool m_bUnhurt = true;             ///< the hero has not been hurt in this battle
    bool m_bLowHpWarned = false;       ///< the low-health warning ran (until health is above 25 again)
    int64_t m_iHurtSoundFrame = -1;    ///< director frame of the last hurt sound (one per frame)
    // Weapons, shots and grenades (weapons.cpp).
    static constexpr int kClipLabelTag = 806;     ///< the clip label of the HUD
    static constexpr int kRoundLabelTag = 807;    ///< the "/" rounds label after it
    float m_fAttackWidth[2] = {300, 20};          ///< attack box width by slot
    float m_fAttackHeight[2] = {60, 5};           ///< attack box height by slot
    std::string m_sShotImage;                     ///< the gun's shot image ("" for the flame gun)
    int m_iFireMovement = -1;                     ///< the gun's muzzle-fire movement, -1 none
    int m_iShotCount = 0;                         ///< shots fired since the last reload
    bool m_bReloading = false;                    ///< a reload runs: the gun does not fire
    int m_iShellCool = 0;                         ///< frames until the next casing
    bool m_bFlameGun = false;                     ///< the flame gun is in the hand
    AttackingObject* m_pFlame = nullptr;          ///< the live flame's record (in m_vAttacks), or null
    bool m_bNoShells = false;                     ///< the gun leaves no casings
    bool m_bResumeClip = false;                   ///< ShowBulletNum keeps the clip a gun change gave back
    int m_iAttackSerial = 0;                      ///< serial of the newest attack
    uint32_t m_iAttackGeneration = 0;             ///< changes whenever the attack list does
    engine::Node* m_pGrenade = nullptr;           ///< the grenade in flight or blowing up (tile map)
    float m_fGrenadeX = 0, m_fGrenadeY = 0;       ///< its position
    float m_fGrenadeVx = 0, m_fGrenadeVy = 0;     ///< its speed
    float m_fGrenadeRotation = 0;                 ///< its spin in degrees
    int m_iGrenadeDir = 1;                        ///< the facing it was thrown with
    bool m_bGrenadeBomb = false;                  ///< it is exploding
    engine::Node* m_pSmoke = nullptr;             ///< the muzzle smoke puff (tile map), or null
    engine::ProgressBar* m_pReloadBar = nullptr;  ///< the reload bar (tile map), or null
    engine::Node* m_pReloadFrame = nullptr;       ///< its frame
    engine::Node* m_pSwitchPanel = nullptr;       ///< the open gun-switch panel, or null
    bool m_bWeaponChange = false;                 ///< a weapon change waits for the main loop
    bool m_bSwingRequested = false;               ///< the special button asked for one swing
    engine::AtlasLabel* m_pClipLabel = nullptr;   ///< rounds in the clip
    engine::AtlasLabel* m_pRoundLabel = nullptr;  ///< "/" + rounds beyond one clip
    int m_iRoundsBought[kWeaponIds] = {};         ///< rounds bought for medals in this battle, by gun
    bool m_bUnknownGunLogged = false;             ///< a gun slot that holds no gun was reported
    bool m_bUnknownSpecialLogged = false;         ///< a special slot that holds no special was reported
    bool m_bLentGiftLogged = false;               ///< the empty lent gun was reported

    // Hits, kills and the hero's damage (damage.cpp).
    struct MonsterAtX {
        float x;         ///< the monster's x
        uint32_t index;  ///< its place in m_vMonsters
    };
    uint32_t m_iMonsterGeneration = 0;        ///< raised whenever monster records are freed in bulk
    uint32_t m_iSoundGroups = 0;              ///< monster sound groups played in this frame (bits)
    std::vector<MonsterAtX> m_vMonsterByX;    ///< scratch: monsters by x for the shot pass
    std::vector<uint32_t> m_vShotCandidates;  ///< scratch: monsters one shot may reach
    float m_fMaxHalfWidth = 0;                ///< widest monster of this frame's index
    /// From this many shots and monsters on, the shot pass looks the monsters up by x instead of
    /// testing every pair (the result is the same; benchmarks compare the two).
    size_t m_iBroadPhaseMin = 24;
    int m_iBossBarPercent = 100;              ///< what the boss bar shows
    int m_iBurnTick = 0;                      ///< the burn tick shared by all burning monsters
    engine::Node* m_pPhantom = nullptr;       ///< the running phantom of weapon 15 (tile map), or null
    float m_fPhantomDir = 1;                  ///< the way it runs
    engine::Node* m_pRock = nullptr;          ///< the falling rock of weapon 14 (tile map), or null
    engine::Node* m_pGroundStrike = nullptr;  ///< the ground strike of weapon 14 (tile map), or null
    bool m_bGuideNext = false;                ///< the tutorial may go on (end of invulnerability)
    std::vector<engine::RefPtr<engine::Node>> m_vBlood;  ///< blood splashes, oldest first
    // Kill, target and combo counters: raised by the kill path, read by the HUD and the results.
    int m_iKills = 0;       ///< monsters killed in this battle
    int m_iNeedKill = 0;    ///< monsters still to kill in the current area (0: no count)
    int m_iCombo = 0;       ///< kills in the current combo run
    int m_iComboTimer = 0;  ///< frames left before the combo run lapses
    int m_iBestCombo = 0;   ///< longest combo run of the battle
    int m_iStars = 0;       ///< targets met
    // Bosses (bosses.cpp): the reward box rain after a boss's death.
    bool m_bBossBoxDone = false;                     ///< the reward layout has ended: the battle is won
    int m_iBoxesLanded = 0;                          ///< reward boxes landed as scene objects
    engine::Node* m_pBossBoxLayer = nullptr;         ///< the reward layout "26.ccbi" (a child), or null
    engine::RefPtr<engine::Node> m_pBeamEffects[3];  ///< kind 8's beams by part (tile map), held while shown
    engine::RefPtr<engine::Node> m_pLaser;           ///< kind 17's laser (tile map), held while shown
    int m_iBossPrisonFrames = 0;                     ///< frames left of the prison of kind 8's beam
    // Skills (skills.cpp): the skill item's sequence.
    bool m_bSkillIntro = false;     ///< the skill item's intro runs (the battle is paused)
    bool m_bStrikeRunning = false;  ///< the strike's marks stand: a new strike is refused
    // The HUD's item buttons (hud.cpp): drawn on the controller; their touches are hero.cpp's.
    engine::Node* m_pHealButton = nullptr;      ///< the heal-box button as drawn
    engine::Node* m_pHealButtonDown = nullptr;  ///< the same pressed, shown while it counts down
    engine::Node* m_pSpecialButton = nullptr;   ///< the special weapon's button, by weapon

    // Scene objects and drops (objects.cpp, items.cpp).
    engine::Node* m_pItemSparkle = nullptr;    ///< the pickup sparkle while it plays (tile map)
    engine::Node* m_pVipBarFrame = nullptr;    ///< escort companion: its health bar's frame (tile map)
    engine::ProgressBar* m_pVipBar = nullptr;  ///< escort companion: the bar in it
    engine::Node* m_pVipSide[2] = {};          ///< escort: monster indicators at the left and right edges
    int m_iKeys = 0;                           ///< keys picked up in this map section
    int m_iKeyNumbers[3] = {};                 ///< the three key objects that show (levels above 48)
    engine::Node* m_pKeyTip = nullptr;         ///< the door's "three keys" hint (controller)
    engine::Node* m_pPrisonEffect = nullptr;   ///< the prison particles over the hero (tile map)

    // Tutorial hints on the map (tutorial.cpp).
    engine::Node* HintParent();
    bool HasHints();
    void RemoveHints();
    void AddHints(engine::Vec2 at, bool arrowOnly = false);
    void ReplaceHints(engine::Vec2 at);
    void TutorialOverlay(int step);  ///< overlay `step` on the battle layer, tag 99999
    void TutorialGunPickup();        ///< the gun picture of section 1 becomes gun 5

    // In-battle store and gift offers (game/menus/store_and_gifts_battle.cpp): the offers the battle
    // raises on its gift layer and the single-item price box that follows a declined one.
    static constexpr int kPriceBoxTag = 99999;  ///< the single-item price box (z 100)
    void ShowDjGift();                          ///< the item gift on the battle's gift layer
    void ShowBjGift();                          ///< the bundle gift on the battle's gift layer
    void ShowWqGift(int mode);  ///< the weapon gift of the level's lent gun, unless it is owned
    void ShowNewGift();         ///< the newcomer gift of the tutorial
    /// An item button pressed with nothing left (type 1 grenade, 2 skill item, 3 invincibility,
    /// 4 heal box): the battle's count goes into the profile, itemtype is set, the offer opens.
    void RaiseItemOffer(int type);
    void BuyTips(int type);             ///< the price box of one item type (1..4; anything else: nothing)
    void BuyItemCallBack();             ///< its OK: the medals paid, the items added, the battle resumed
    nlohmann::json OffersJson() const;  ///< the open store, offer and price box for the dump

  private:
    CGameControler();
    static CGameControler* s_pGameControler;

    void CreateMapLayers();
    void CreateLayoutLayers();
    bool TimeLimitReached() const;
    void ClockStep();
    void CameraPanStep();
};
