#pragma once
// Monsters: the kind catalogue (the constant table of the eighteen kinds), the spawn record of a
// map or an escort wave (MonsterObject), the live monster (MonsterInfomation) and the flying piece
// (Chopper: a thrown cleaver or grenade, a monster bullet, a body part of a burst monster).
//
// The live records are owned by the controller's lists (m_vMonsters, m_vChoppers); the spawn
// records by the map layer's spawn list. The nodes a record points at live in the map's tree and are
// also held by the record, so a field never dangles (a damage number that removed itself is still
// a valid, detached node); releasing a record takes every node it points at out of the tree.

#include <cstdint>

#include "engine/armature/armature.h"
#include "engine/core/ref.h"
#include "engine/nodes/atlas_label.h"
#include "engine/nodes/progress_bar.h"
#include "engine/nodes/sprite.h"

namespace engine {
class Node;
class Sprite;
class ProgressBar;
class AtlasLabel;
}  // namespace engine

/// Number of monster kinds (0..17).
inline constexpr int kMonsterKinds = 18;

/// The constant values of one monster kind (values at level multiplier 1).
struct MonsterKind {
    const char* armature;  ///< armature name (its files are in the resource catalogue)
    bool bossBar;          ///< shows the big boss bar instead of the small bar
    float halfWidth;       ///< half the body width
    float height;          ///< body height
    int health;            ///< health
    int damage;            ///< damage of one hit on the hero
    float speed;           ///< walking speed, points per frame
    int aggroRange;        ///< distance at which it turns to the hero
    int coolDown;          ///< frames between attacks
    int appearDelay;       ///< frames it stands still after creation
    int firstAnim;         ///< movement played at creation
    bool revives;          ///< may get up once after death
    int score;             ///< added to the battle score on a kill
    int hitStun;           ///< frames it stands after a hit
    int hitAnim;           ///< movement of a hit, -1 none
    int deathAnim;         ///< movement of a death by an ordinary hit
    int blastDeathAnim;    ///< movement of a death by an explosion or a heavy hit
    int loopFrames;        ///< frames of one loop of a movement
};

/// The catalogue entry of `kind`; kinds outside 0..17 give the entry of kind 0 (callers check
/// IsMonsterKindValid first where the kind comes from outside).
const MonsterKind& MonsterCatalogue(int kind);
/// True for kinds 0..17.
inline bool IsMonsterKindValid(int kind) {
    return kind >= 0 && kind < kMonsterKinds;
}
/// Boss kinds that wait for the end of the map before they spawn (5, 8, 12, 13, 14, 17).
bool IsGatedBossKind(int kind);
/// Kinds with the big boss bar (5, 8, 12, 13, 14, 15, 17).
inline bool HasBossBar(int kind) {
    return IsMonsterKindValid(kind) && MonsterCatalogue(kind).bossBar;
}

/// Movements of kinds 3 and 4 after they got up.
enum RevivedMovement {
    kRevivedGetUp = 6,
    kRevivedWalk = 7,
    kRevivedAttack = 8,
    kRevivedDeath = 9,
    kRevivedHit = 10,
};

/// One monster spawn record of "zuobiao2" (or of the escort waves), owned by the spawn list.
struct MonsterObject {
    float x = 0;      ///< spawn x
    float y = 0;      ///< spawn y
    float dist = 0;   ///< kind 4: the rock's drop distance
    int kind = 0;     ///< monster kind 0..17
    int delay = 0;    ///< frames to wait ("time" x 50)
    int count = 0;    ///< further repeats; negative: for ever
    int range = 0;    ///< random spread of x (only when count is not 0)
    int timeMax = 0;  ///< upper bound of the repeat delay in 50-frame units (only when count is not 0)
    int timeMin = 0;  ///< lower bound of it ("timmin"; only when count is not 0)
    int area = 0;     ///< the area in which the record is live ("z")
    int toward = 0;   ///< escort waves: 0 enters from the left edge, else from the right ("toward")
    int id = 0;       ///< the record's number in its list at load (for the dump and log lines)
};

/// One live monster, owned by CGameControler::m_vMonsters. Defaults are those of a new record.
struct MonsterInfomation {
    MonsterInfomation() = default;
    MonsterInfomation(const MonsterInfomation&) = delete;
    MonsterInfomation& operator=(const MonsterInfomation&) = delete;
    /// Takes every node it points at (body, parts, bars, rock, effects, labels) out of the tree.
    ~MonsterInfomation();

    // Nodes.
    engine::RefPtr<engine::Node> rockSprite;         ///< falling rock while kind 4 drops (owned)
    engine::RefPtr<engine::Node> rockShadow;         ///< warning mark / landing of a falling rock (owned)
    engine::RefPtr<engine::Sprite> hpBarFrame;       ///< small bar frame "Monster/xue1.png" (tile map, z 3)
    engine::RefPtr<engine::ProgressBar> hpBar;       ///< the bar "Monster/xue2.png" inside the frame
    engine::RefPtr<engine::Node> effectSprite;       ///< effect following the monster (flames) (owned)
    engine::RefPtr<engine::Armature> armature;       ///< the body (tile map, z 3), or null
    engine::RefPtr<engine::Armature> partArmature1;  ///< extra body of a multi-part boss
    engine::RefPtr<engine::Armature> partArmature2;  ///< extra body of a multi-part boss
    engine::RefPtr<engine::Armature> partArmature3;  ///< extra body of a multi-part boss
    engine::RefPtr<engine::Node> stateSprite;        ///< picture of the special-weapon state (owned)
    engine::RefPtr<engine::AtlasLabel> damageLabel;  ///< last floating damage number
    engine::RefPtr<engine::Sprite> critBadge;        ///< badge behind a critical damage number

    // Kind, place and size.
    int skillState = 0;   ///< special-weapon state: 0 none; 2 ice, 6 fire, 13 weak, 14, 15 immune
    int kind = 0;         ///< monster kind 0..17
    float spawnX = 0;     ///< x at creation
    float spawnY = 0;     ///< y at creation
    float x = 0;          ///< current x (feet)
    float y = 0;          ///< current y (feet)
    float halfWidth = 0;  ///< half the body width
    float height = 0;     ///< body height
    float paramX = 0;     ///< free per-kind value (kind 16)
    float paramY = 0;     ///< free per-kind value (kind 16)
    float vy = 0;         ///< vertical speed while falling (rocks start at -1.5)

    // Health and movement state.
    int hp = 0;                ///< health
    int maxHp = 0;             ///< health at creation
    int anim = 4;              ///< movement playing now, -1 none
    int dir = -1;              ///< facing: -1 left, 1 right
    int patrolTurn = 0;        ///< direction forced by the patrol range: -1, 0 or 1
    int barTimer = 0;          ///< frames the small bar stays shown
    uint8_t alive = 1;         ///< 1 alive, 0 dead
    uint8_t flinches = 1;      ///< ordinary hits play the hit movement and stun
    uint8_t canRevive = 0;     ///< may get up once after death
    uint8_t reviving = 0;      ///< dead but will get up
    uint8_t revived = 0;       ///< got up once; uses the second set of movements
    uint8_t falling = 0;       ///< kind 4 still dropping as a rock
    int fallDelay = 100;       ///< frames before a rock starts to drop
    int deathCountdown = 100;  ///< frames until removal; -1 bursts into pieces
    int appearDelay = 20;      ///< frames it stands still after creation
    int attackTimer = 0;       ///< 0 ready, -n n frames into an attack, +n cool-down
    int hitStun = 0;           ///< frames of hit stun left

    // Bosses.
    int bossTimer1 = 1;  ///< boss skill timer (kind 10: its firing cycle)
    int bossTimer2 = 0;  ///< boss skill timer
    int bossTimer3 = 0;  ///< boss skill timer
    int bossTimer4 = 0;  ///< boss skill timer
    int bossTimer5 = 0;  ///< boss skill timer
    int bossTimer6 = 0;  ///< boss skill timer
    int bossTimer7 = 0;  ///< extra boss timer (kind 16)
    int partHp1 = 0;     ///< kind 8: health of its first part
    int partHp2 = 0;     ///< kind 8: health of its second part
    int partHp3 = 0;     ///< kind 8: health of its third part
    int bossPhase = 0;   ///< kind 8: phase counter

    // Sound, hits and special states.
    int idleSoundTimer = 0;  ///< frames to the next idle sound
    int soundId = -1;        ///< last sound effect it started, -1 none
    uint8_t frozen = 0;      ///< armature paused and no behaviour while set
    int lastSerial = -1;     ///< serial of the last hero attack that tested it
    uint8_t bossFlag2 = 0;   ///< boss flag (kind 14)
    uint8_t burnt = 0;       ///< died in flames: leaves ash instead of a corpse
    int bossFlag3 = 0;       ///< boss flag (kind 12)
    uint8_t hittable = 1;    ///< 0: ordinary hits do not count
    uint8_t partAlive1 = 1;  ///< kind 8: its first part still stands
    uint8_t partAlive2 = 1;  ///< kind 8: its second part still stands
    uint8_t partAlive3 = 1;  ///< kind 8: its third part still stands

    // Run-time bookkeeping of the monster stages (not part of the record's game data).
    uint8_t active = 1;  ///< culling: near enough to the camera to act this frame
    float dropDist = 0;  ///< kind 4 rock: the drop distance of its spawn record
};

/// One flying piece, owned by CGameControler::m_vChoppers: a body part of a burst monster
/// (thrower -1), a thrown cleaver (1), a grenade (6), a bullet (10, 12, 14) or a boss throw.
struct Chopper {
    Chopper() = default;
    Chopper(const Chopper&) = delete;
    Chopper& operator=(const Chopper&) = delete;
    /// Takes the sprite out of the tree.
    ~Chopper();

    engine::RefPtr<engine::Node> sprite;  ///< its picture (tile map, z 3) (owned)
    int thrower = -1;                     ///< kind that threw it; -1 for body parts
    float x = 0;                          ///< position
    float y = 0;                          ///< position
    float vx = 0;                         ///< velocity, points per frame
    float vy = 0;                         ///< velocity, points per frame (y up)
    float gravity = 0;                    ///< subtracted from vy every frame
    float width = 0;                      ///< hit box width
    float height = 0;                     ///< hit box height
    float rotation = 0;                   ///< sprite rotation in degrees
    int power = 0;                        ///< damage to the hero; for body parts the spin per frame
    int timer = 16;                       ///< > 0 frames to launch (hidden); then counts below 0
    int endTime = 0;                      ///< frames a grenade explosion lasts
    int dir = 1;                          ///< -1 or 1
    uint8_t launched = 0;                 ///< launched and visible
    uint8_t armed = 0;                    ///< kind 13: may still hit; kind 6: has exploded
    uint8_t resting = 0;                  ///< kind 6: lies on the ground, fuse burning
};
