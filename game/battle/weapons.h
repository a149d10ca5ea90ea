#pragma once
// Weapons, shots and grenades: the attack records of the hero, the spent casings and the fixed
// tables of the guns. The records are owned by the controller's lists (m_vAttacks, m_vShells); the
// controller's weapon stages live in weapons.cpp, the hit tests in damage.cpp.

#include <nlohmann/json_fwd.hpp>

#include "engine/core/node.h"
#include "engine/core/ref.h"

/// Kinds of attack record (AttackingObject::type).
enum AttackType {
    kAttackFlame = -2,  ///< the flame gun's live flame
    kAttackBlast = -1,  ///< a grenade blast (one pass of hits, then gone)
    kAttackSwing = 0,   ///< a swing of the special weapon
    kAttackShot = 1,    ///< a gun shot
};

/// One live attack of the hero (a swing, a shot, a blast, the flame), owned by
/// CGameControler::m_vAttacks. The record holds its picture and trail: both live on the map's tile
/// map and are removed from it with the record (CGameControler::RemoveAttack); a map switch drops
/// the records after the map has taken the pictures away.
struct AttackingObject {
    engine::RefPtr<engine::Node> node;   ///< its sprite or animation on the tile map, or none
    int type = kAttackShot;              ///< AttackType
    engine::RefPtr<engine::Node> trail;  ///< motion-streak trail of a chain shot, or none
    float x = 0, y = 0;                  ///< position in map points
    float width = 0, height = 0;         ///< hit box (a blast: width is its radius)
    float vx = 0, vy = 0;                ///< movement per frame
    int direction = 1;                   ///< +1 right, -1 left
    float speed = 0;                     ///< base speed: 30 for slot 0, 10 for slot 1
    float angle = 0;                     ///< flight angle in radians
    int damage = 0;                      ///< damage of one hit
    int life = 0;                        ///< frames left (a swing's hit window counts it down)
    int flameLife = -1;                  ///< frames left of the flame; 20 for shots; -1 otherwise
    int serial = 0;                      ///< attack serial: one attack hits a target once
    int hitsLeft = 1;                    ///< a shot with hits left bursts when it ends (chain guns)
    bool alive = true;                   ///< cleared for the chain shots
    int weapon = -1;                     ///< the weapon that made it (the gun id for shots)
};

/// One spent casing, owned by the controller's casing list; its flight belongs to the scene
/// objects step. The sprite lives on the tile map.
struct Shells {
    engine::RefPtr<engine::Node> node;  ///< its picture on the tile map, or none
    float x = 0, y = 0;                 ///< position in map points
    float vx = 0, vy = 0;               ///< movement per frame
    int spare = 0;                      ///< unused, 0
    int life = 100;                     ///< frames left
};

/// The fixed weapon tables (weapon ids 0..22; every lookup checks the id first).
namespace weapons {

/// Number of weapon ids.
inline constexpr int kWeaponIds = 23;
/// The flame gun.
inline constexpr int kFlameGun = 12;
/// Medals one refill of rounds costs in battle.
inline constexpr int kBulletMedals = 20;

/// The per-gun constants: muzzle offset, shot speed factor, muzzle-fire movement, firing action.
struct GunSpec {
    float muzzleX = 0;      ///< distance of the muzzle from the shoulder along the aim
    float muzzleY = 0;      ///< height of the muzzle over the hero's feet
    float factor = 1;       ///< multiplies the base shot speed
    int fireMovement = -1;  ///< movement of the muzzle-fire armature, -1 none
    int fireAction = 44;    ///< the hero's firing action
};

/// True for the weapon ids of guns (3, 4, 5, 7..12, 16..21).
bool IsGun(int w);
/// True for the special weapons (2, 6, 13, 14, 15).
bool IsSpecial(int w);
/// The constants of gun w; null when w is not a gun.
const GunSpec* Gun(int w);
/// False for guns 3, 17 and 19 (their pictures are larger and sit further right).
bool CheckGun(int w);
/// No casings for guns 10, 12, 16 and 17.
bool NoShells(int w);
/// Shots of guns 9 and 16 go through the monsters they hit (and hit them on every frame).
bool Pierces(int w);
/// Guns 9, 20 and 21 burst into chain shots where their shot ends.
bool Bursts(int w);
/// The item id of weapon index w in items.xml (0 outside 0..22).
int ItemId(int w);

}  // namespace weapons

/// One attack record in the headless dump: weapon, type, x, y, vx, vy, life, flameLife, serial.
nlohmann::json AttackToJson(const AttackingObject& a);
