// The controller's hit resolution: the hero's attacks against the monsters, one hit on one
// monster with its kill path, the lasting special-weapon states, the chain shots, and the hero's
// own damage.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/actions.h"
#include "engine/core/director.h"
#include "engine/nodes/atlas_label.h"
#include "engine/nodes/motion_streak.h"
#include "engine/nodes/particle_system.h"
#include "engine/nodes/progress_bar.h"
#include "engine/nodes/sprite.h"
#include "engine/platform/log.h"
#include "engine/platform/random.h"
#include "game/app/game_app.h"
#include "game/app/pay_service.h"
#include "game/battle/game_controler.h"
#include "game/battle/hero.h"
#include "game/battle/map_layers.h"
#include "game/battle/monsters.h"
#include "game/battle/weapons.h"
#include "game/menus/achievements.h"
#include "game/ui/common.h"

namespace {

constexpr float kPi = 3.14159265358979f;

// Record fields may be plain or held pointers.
template <class T>
T* Raw(T* p) {
    return p;
}
template <class T>
T* Raw(const engine::RefPtr<T>& p) {
    return p.get();
}

// Gives the node that effects and shots are added to, or null without a map layer, so callers test
// the result before they use it.
engine::Node* World(CFrontground* front) {
    return front ? front->GetWorld() : nullptr;
}

// The critical roll by gun: chance in percent and multiplier.
struct Crit {
    // Compared with a roll from 1 to 100, so 20 means 20 times in 100.
    int chance;
    float multiplier;
};
Crit CritOf(int gun) {
    switch (gun) {
        case 3:
            return {20, 2.0f};
        case 4:
            return {20, 1.2f};
        case 5:
            return {30, 1.5f};
        case 7:
            return {30, 1.2f};
        case 8:
            return {20, 1.6f};
        case 9:
            return {40, 1.5f};
        case 10:
            return {30, 1.8f};
        case 11:
            return {30, 1.2f};
        case 12:
            return {20, 1.8f};
        case 16:
            return {30, 1.6f};
        case 17:
            return {30, 1.5f};
        case 18:
            return {30, 1.5f};
        case 19:
            return {40, 1.8f};
        case 20:
            return {30, 1.8f};
        case 21:
            return {40, 1.5f};
        default:
            // The roll starts at 1, so a chance of 0 can't come up and a gun not listed above
            // deals its plain damage.
            return {0, 1.0f};
    }
}

// Hit and death sounds by kind 0..12 with their once-per-frame groups (0 none, 1..6 = A..F).
struct KindSounds {
    const char* hit;
    int hitGroup;
    const char* death;
    int deathGroup;
};
// Indexed by monster kind, so the order of the rows matters. The hit groups are 1 to 3 and the
// death groups 4 to 6: a hit sound does not use up the turn of a death sound in the same pass.
constexpr KindSounds kSounds[13] = {
    {"MS4/1BeAttack.mp3", 2, "MS4/1Dead.mp3", 5},
    {"MS/Monster/male/beAttacked.mp3", 1, "MS3/1_10Dead.mp3", 4},
    {"MS4/3BeAttack.mp3", 2, "MS/Monster/female/dead.mp3", 6},
    {"MS3/4BeAttack.mp3", 1, "MS3/4Dead.mp3", 4},
    {"MS/Monster/male/beAttacked.mp3", 1, "MS/Monster/male/dead.mp3", 5},
    {"MS/Monster/boss1/beAttacked.mp3", 0, "MS3/BOSS1dead.mp3", 0},
    {"MS/Monster/hawk/beAttacked.mp3", 3, "MS/Monster/hawk/dead.mp3", 6},
    {"MS/Monster/dog/beAttacked.mp3", 3, "MS/Monster/dog/dead.mp3", 6},
    {"MS/Monster/boss1/beAttacked.mp3", 0, "MS/Monster/boss1/dead.mp3", 0},
    {"MS/Monster/female/beAttacked.mp3", 2, "MS/Monster/female/dead.mp3", 6},
    {"MS/Monster/male/beAttacked.mp3", 1, "MS3/1_10Dead.mp3", 4},
    {"MS/Monster/male/beAttacked.mp3", 1, "MS/Monster/male/dead.mp3", 5},
    {"MS/Monster/boss1/beAttacked.mp3", 0, "MS/Monster/boss1/dead.mp3", 0},
};

// A kill of one of these kinds ends in BossBoxStart, which clears the whole monster list. They can
// also die without a body, which other kinds can't.
bool IsBossKind(int kind) {
    return kind == 5 || kind == 8 || kind == 12 || kind == 13 || kind == 14 || kind == 15 || kind == 17;
}

int Percent(int hp, int maxHp) {
    // Hit points outside 0 to the maximum are pulled back into it, and a maximum of 0 counts as 1
    // so that nothing is divided by zero. The result is rounded down: 45 of 60 gives 75, 2 of 300
    // gives 0, -5 of 60 gives 0.
    return std::clamp(hp, 0, std::max(1, maxHp)) * 100 / std::max(1, maxHp);
}

// The filling is brought up to date even when the bar is being hidden. A monster whose bar is gone
// is left alone.
void ShowBar(MonsterInfomation& m, bool visible) {
    if (engine::Node* f = Raw(m.hpBarFrame)) f->setVisible(visible);
    if (engine::ProgressBar* b = Raw(m.hpBar)) {
        b->setVisible(visible);
        b->setPercentage(static_cast<float>(Percent(m.hp, m.maxHp)));
    }
}

void RemoveBar(MonsterInfomation& m) {
    if (engine::Node* b = Raw(m.hpBar)) b->removeFromParent(true);
    if (engine::Node* f = Raw(m.hpBarFrame)) f->removeFromParent(true);
    // Both pointers are cleared, so a later ShowBar on this monster finds no bar and does nothing.
    m.hpBar = nullptr;
    m.hpBarFrame = nullptr;
}

// Plays movement `index` of the monster's body over `frames` frames with the file's loop setting.
void PlayMove(MonsterInfomation& m, int index, int frames) {
    engine::Armature* body = Raw(m.armature);
    // A negative index stands for no movement: the body keeps what it plays and m.anim keeps its
    // value.
    if (!body || index < 0) return;
    m.anim = index;
    body->animation().playByIndex(index, -1, frames, engine::kLoopFromFile);
}

// A floating label that rises by (5, 10) in 0.5 s and removes itself.
void Float(engine::Node* n) {
    n->runAction(engine::sequence(engine::moveBy(0.5f, {5, 10}), engine::removeSelf()));
}

// A frame animation on `parent` that removes itself.
void OneShot(engine::Node* parent, const std::string& prefix, int frames, engine::Vec2 at,
             engine::Vec2 anchor, int z, float scaleX = 1) {
    if (!parent) return;
    engine::RefPtr<engine::Sprite> s =
        common::CreateAnimation(prefix + "1.png", at, anchor, prefix, frames, {}, false, false, 0.1f,
                                [](engine::Node* n) { n->removeFromParent(true); });
    // A negative factor mirrors the picture; ShotCheck uses that to turn its flash.
    s->setScaleX(scaleX);
    parent->addChild(s, z, -1);
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Hit tests
// ---------------------------------------------------------------------------------------------------

float CGameControler::CritValue(int gun, int damage) {
    const Crit c = CritOf(gun);
    // Adding 1 makes the roll run from 1 to 100. Gun 3 with damage 10 gives 20 on a roll of 20 or
    // less, else 10. The result is a float, and MonsterBeAttack drops its fraction.
    const int r = engine::randomMod(100) + 1;
    return r <= c.chance ? static_cast<float>(damage) * c.multiplier : static_cast<float>(damage);
}

// RectInRect compares two stretches on one axis, so it is asked once for the widths and once for
// the heights, and both must meet. A monster's x is the middle of its box and its y the lower
// edge, hence the half width taken off.
bool CGameControler::MonsterInSquare(float x, float y, float w, float h) const {
    for (const auto& p : m_vMonsters) {
        const MonsterInfomation& m = *p;
        if (!m.alive || m.falling || !m.hittable) continue;
        if (RectInRect(m.x - m.halfWidth, 2 * m.halfWidth, x, w) && RectInRect(m.y, m.height, y, h))
            return true;
    }
    return false;
}

// Callers note the generation and the size before they deal a hit and ask here afterwards. True
// means that references to monsters taken before the hit may point to destroyed records, so the
// caller must stop its walk. Monsters added to the list do not count as a change.
bool CGameControler::MonsterListChanged(uint32_t generation, size_t count) const {
    // The generation catches a list that was emptied by a boss kill even if it has been filled
    // again to the old size; the size catches a removal that did not raise the generation.
    return generation != m_iMonsterGeneration || m_vMonsters.size() < count;
}

void CGameControler::AttackCheck() {
    // Forgets which sound groups have played, so PlayMonsterSound lets one sound per group through
    // in this pass.
    m_iSoundGroups = 0;
    // Has to come before the loop, as ShotCheck looks its monsters up in this index.
    BuildMonsterIndex();
    const int heroType = GameApp::s_HeroType;
    // There is no step in the loop head: after RemoveAttack(i) the next attack stands at i, so i
    // moves on only if the entry stayed. The reference a must not be used once its entry is
    // removed.
    for (size_t i = 0; i < m_vAttacks.size();) {
        AttackingObject& a = *m_vAttacks[i];
        // 1. A spent flame (or any attack whose flame life ran out).
        if (a.flameLife == 0) {
            RemoveAttack(i);
            continue;
        }
        bool removed = false;
        if (a.type == kAttackSwing || a.type == kAttackFlame) {
            const bool flame = a.type == kAttackFlame;
            // While the boss's box is open nothing is hit, but the end of the swing below is still
            // handled, so the hero gets his weapon back.
            if (!m_bBossBoxOpen) SwingOrFlame(a, flame, heroType);
            // A swing ends by its life and hands over to slot 1. A flame ends by its flame life,
            // at the top of the loop.
            if (!flame && a.life <= 0) {
                RemoveAttack(i);
                m_iSlot = 1;
                m_bWeaponChange = true;
                removed = true;
            }
        } else if (a.type == kAttackBlast) {
            if (!m_bBossBoxOpen) {
                const uint32_t gen = m_iMonsterGeneration;
                const size_t n = m_vMonsters.size();
                for (size_t k = 0; k < m_vMonsters.size(); ++k) {
                    MonsterInfomation& m = *m_vMonsters[k];
                    if (!m.alive || m.falling || !m.hittable) continue;
                    const float dx = m.x - a.x, dy = m.y - a.y;
                    // 40000 is 200 squared, which saves the square root. The distance runs from
                    // the blast to the monster's feet, and the rim itself is outside: 120 across
                    // and 160 up gives 14400 + 25600 = 40000, no hit.
                    if (dx * dx + dy * dy >= 40000) continue;
                    MonsterBeAttack(&m, a.damage, 2);
                    if (MonsterListChanged(gen, n)) break;
                }
            }
            // The blast goes in the same pass whether or not it hit, so it deals its damage once.
            RemoveAttack(i);
            removed = true;
        } else if (a.type == kAttackShot || a.type == 2) {
            removed = ShotCheck(i);
        }
        if (!removed) ++i;
    }
}

void CGameControler::SwingOrFlame(AttackingObject& a, bool flame, int heroType) {
    if (!flame) {
        // The swing hits only while its life lies in the window of the weapon or hero type. Above
        // 20 nothing hits; weapon 14 needs less than 18, weapon 13 at most 16, and hero type 2 a
        // value from 8 to 19.
        const int f = a.life;
        if (f > 20) return;
        const int w = m_iSpecialWeapon;
        // A knock-back blocks the first three cases below; weapons 6 and 13 hit in spite of it.
        const bool free = m_iKnockBack == 0;
        const bool open = (free && w == 2 && heroType == 0) || (free && f < 18 && w == 14 && heroType == 1) ||
                          (free && f >= 8 && f <= 19 && heroType == 2) || w == 6 || (w == 13 && f <= 16);
        if (!open) return;
    }
    // The box starts at the flame or at the hero and reaches forward. With x 300 and width 80 it
    // covers 300 to 380 facing right; facing left, the next line moves it to 220 to 300.
    float left = flame ? a.x : m_fHeroX;
    if (m_fFacing < 0) left -= a.width;
    // Flames take their height from the hero too. For hero type 2 the box begins 50 above his
    // feet.
    const float bottom = std::floor(m_fHeroY) + (heroType == 2 ? 50 : 0);
    // Weapons 6 and 13 treat a monster as 50 taller, so a swing a little over its head still hits.
    const float extra = (m_iSpecialWeapon == 6 || m_iSpecialWeapon == 13) && !flame ? 50 : 0;
    bool cutSound = false;
    const uint32_t gen = m_iMonsterGeneration;
    const size_t n = m_vMonsters.size();
    for (size_t k = 0; k < m_vMonsters.size(); ++k) {
        MonsterInfomation& m = *m_vMonsters[k];
        // A monster that has met this serial or a later one is passed over, so one attack does not
        // hit it again in the next frame. This relies on newer attacks carrying higher serials.
        if (m.lastSerial >= a.serial) continue;
        m.lastSerial = a.serial;
        if (!m.alive || m.falling) continue;
        if (!RectInRect(left, a.width, m.x - m.halfWidth, 2 * m.halfWidth) ||
            !RectInRect(bottom, a.height, m.y, m.height + extra))
            continue;
        // One cutting sound per call, however many monsters are reached. It comes before the
        // hittable test, so it is also heard on a monster that takes no damage.
        if (!flame && !cutSound) {
            GameApp::AudioPlayEffect("MS/Sound/EfMonsterBeCutted.mp3");
            cutSound = true;
        }
        if (m.hittable) {
            // A swing passes 0 because MonsterBeAttack sets its damage by the special weapon. The
            // last argument is the source: 0 for a swing, 1 for a flame.
            MonsterBeAttack(&m, flame ? a.damage : 0, flame ? 1 : 0);
            if (m_vMonsters.empty() || MonsterListChanged(gen, n)) return;
        }
    }
}

// Sorts the monsters by x, so that ShotCheck can pick out the few near a shot instead of testing
// the whole list for it.
void CGameControler::BuildMonsterIndex() {
    m_vMonsterByX.clear();
    m_fMaxHalfWidth = 0;
    // With few monsters or few attacks the sorting isn't worth its cost. The index then stays
    // empty, which ShotCheck reads as "test them all".
    if (m_vMonsters.size() < m_iBroadPhaseMin || m_vAttacks.size() < m_iBroadPhaseMin) return;
    for (size_t k = 0; k < m_vMonsters.size(); ++k) {
        const MonsterInfomation& m = *m_vMonsters[k];
        // The place in m_vMonsters is kept beside x, as ShotCheck has to get back to the record
        // and to the list order.
        m_vMonsterByX.push_back({m.x, static_cast<uint32_t>(k)});
        // The widest body sets how far from a shot a monster's middle may lie and still be
        // touched.
        m_fMaxHalfWidth = std::max(m_fMaxHalfWidth, m.halfWidth);
    }
    // The binary search in ShotCheck needs this order.
    std::sort(m_vMonsterByX.begin(), m_vMonsterByX.end(),
              [](const MonsterAtX& a, const MonsterAtX& b) { return a.x < b.x; });
}

// Moves one shot through its tests: off screen, wall, then monsters. It returns true when it has
// removed the attack, and AttackCheck must then stay at the same index.
bool CGameControler::ShotCheck(size_t index) {
    AttackingObject& a = *m_vAttacks[index];
    // From map to screen: with the hero at 1000 on the map and 400 on the screen, a shot at 1450
    // is at 850, past the right edge at 800.
    const float screenX = a.x - (m_fHeroX - m_fScreenX);
    const bool offScreen = screenX < 0 || screenX > 800;
    // A shot with alive off is not tested against walls and flies on until it leaves the screen,
    // where it goes without a burst.
    if (!a.alive && offScreen) {
        RemoveAttack(index);
        return true;
    }
    // The shot counts as a box of 6 by 6 around its point, so its feet are 3 below it.
    if (a.alive && (offScreen || CheckInWall(a.x, a.y - 3, 3, 6))) {
        // BulletAimMonster gives its pieces 0 hits left. That stops them from bursting into
        // further pieces without end.
        if (a.hitsLeft != 0) ShotBurst(a);
        RemoveAttack(index);
        return true;
    }
    // These two weapons skip the serial test below and so can hit the same monster again in the
    // next pass.
    const bool everyFrame = a.weapon == 9 || a.weapon == 16;
    // A shot that has no picture goes through monsters like a piercing one.
    const bool pierces = weapons::Pierces(a.weapon) || !a.node;
    const uint32_t gen = m_iMonsterGeneration;
    const size_t n = m_vMonsters.size();

    // The monsters to test, in list order: all of them, or those whose body may reach the shot's x.
    m_vShotCandidates.clear();
    // An index whose size no longer fits the list is out of date, for example after monsters were
    // removed during this pass, so the whole list is used.
    if (m_vMonsterByX.empty() || m_vMonsterByX.size() != m_vMonsters.size()) {
        for (size_t k = 0; k < m_vMonsters.size(); ++k) m_vShotCandidates.push_back(static_cast<uint32_t>(k));
    } else {
        // With a widest half width of 40 and a shot at 500, monsters whose middle lies from 457 to
        // 543 are candidates. The exact test follows in the loop.
        const float reach = m_fMaxHalfWidth + 3;
        auto lo = std::lower_bound(m_vMonsterByX.begin(), m_vMonsterByX.end(), a.x - reach,
                                   [](const MonsterAtX& m, float x) { return m.x < x; });
        for (auto it = lo; it != m_vMonsterByX.end() && it->x <= a.x + reach; ++it)
            m_vShotCandidates.push_back(it->index);
        // Back from x order to list order: a shot that does not pierce then stops at the same
        // monster as a walk through the whole list would find.
        std::sort(m_vShotCandidates.begin(), m_vShotCandidates.end());
    }

    for (uint32_t k : m_vShotCandidates) {
        // The candidates were gathered before any hit, so an index may by now lie past the end of
        // a shortened list.
        if (k >= m_vMonsters.size()) break;
        MonsterInfomation& m = *m_vMonsters[k];
        if (!m.alive || m.falling) continue;
        if (a.x + 3 < m.x - m.halfWidth || a.x - 3 > m.x + m.halfWidth) continue;
        if (a.y + 3 < m.y || a.y - 3 > m.y + m.height) continue;
        if (!everyFrame && a.serial <= m.lastSerial) continue;
        m.lastSerial = a.serial;
        // A monster that can't be hit takes no damage, yet it still stops a shot that does not
        // pierce, as the lines after this block show.
        if (m.hittable) {
            const float flashScale = a.x < m_fHeroX ? 1.f : -1.f;
            OneShot(World(m_pFrontground), "Animation/MonsterBeShotted/", 4, {a.x, a.y}, {0.2f, 0.5f}, 4,
                    flashScale);
            MonsterBeAttack(&m, a.damage, 1);
            // A boss kill may have emptied the monster list: the walk ends here.
            if (MonsterListChanged(gen, n)) {
                // The remaining candidates are stale here. A piercing shot flies on, so false is
                // returned and the caller steps to the next attack.
                if (!pierces) {
                    if (a.hitsLeft != 0) ShotBurst(a);
                    RemoveAttack(index);
                    return true;
                }
                return false;
            }
        }
        if (pierces) continue;
        if (a.hitsLeft != 0) ShotBurst(a);
        RemoveAttack(index);
        return true;
    }
    return false;
}

// Makes pictures only. They drift apart for a moment, and at the end of its path BulletAimMonster
// turns each into a real attack.
void CGameControler::ShotBurst(const AttackingObject& a) {
    if (!weapons::Bursts(a.weapon)) return;
    engine::Node* world = World(m_pFrontground);
    if (!world) return;
    OneShot(world, "Animation/grenade/d", 4, {a.x, a.y}, {0.5f, 0.5f}, 5);
    GameApp::AudioPlayEffect("MS/Weapon/grenade.mp3");
    if (a.weapon == 9) m_iShake = 10;
    const std::string image = "bullet/" + std::to_string(a.weapon) + "/1.png";
    // The flight direction mirrors the offsets and the pictures, so a burst to the left looks like
    // one to the right.
    const float d = static_cast<float>(a.direction);
    struct Piece {
        float rotation, dx, dy, seconds;
    };
    std::vector<Piece> pieces;
    if (a.weapon == 9) {
        // These three pieces fly back against the shot's direction, the middle one straight and
        // further than the others.
        pieces = {{180, -50 * d, 0, 0.6f}, {240, -30 * d, 40 * d, 0.5f}, {120, -30 * d, -40 * d, 0.5f}};
    } else {
        const std::vector<float> turns = a.weapon == 20
                                             ? std::vector<float>{0, 45, 90, 135, 180, -135, -90, -45}
                                             : std::vector<float>{45, 135, -45, -135};
        for (float r : turns) {
            const float rad = r * kPi / 180;
            const float c = std::cos(rad), s = std::sin(rad);
            // Only the sign is wanted, so that the pieces lie on a square. In floats the cosine of
            // 90 degrees is a tiny negative number, not 0; without the threshold that piece would
            // drift sideways. With d = 1, 45 degrees gives (30, -30) and 90 degrees gives (0,
            // -30).
            const float sx = std::fabs(c) < 1e-4f ? 0.f : (c > 0 ? 1.f : -1.f);
            const float sy = std::fabs(s) < 1e-4f ? 0.f : (s > 0 ? 1.f : -1.f);
            pieces.push_back({r, 30 * d * sx, -30 * d * sy, 0.1f});
        }
    }
    for (const Piece& p : pieces) {
        engine::RefPtr<engine::Sprite> s = engine::Sprite::create(image);
        if (!s) continue;
        s->setAnchorPoint({0, 0.5f});
        s->setPosition(a.x, a.y);
        s->setScaleX(d);
        s->setRotation(p.rotation);
        // The tag carries the gun's number to BulletAimMonster, which gets nothing but the node.
        s->setTag(a.weapon);
        world->addChild(s, 9, -1);
        // The order matters: the callback reads the position, turn, scale and tag of the picture,
        // so it has to run before the picture is removed.
        s->runAction(engine::sequence(engine::moveBy(p.seconds, {p.dx, p.dy}),
                                      engine::callFuncN([this](engine::Node* n) { BulletAimMonster(n); }),
                                      engine::removeSelf()));
    }
}

void CGameControler::BulletAimMonster(engine::Node* node) {
    if (!node) return;
    engine::Node* world = World(m_pFrontground);
    // Pieces still on their way when the battle ends do not become attacks.
    if (!world || m_bBattleEnded) return;
    const int gun = node->tag();
    if (!weapons::Bursts(gun)) return;
    auto shot = std::make_unique<AttackingObject>();
    shot->type = m_iSlot == 0 ? 0 : 1;
    shot->weapon = gun;
    shot->width = m_fAttackWidth[1];
    shot->height = m_fAttackHeight[1];
    shot->damage = m_iWeaponDamage[1];
    shot->life = 10;
    shot->flameLife = 20;
    shot->speed = 10;
    // No hits left means that the piece won't burst again, and alive off on the next line lets it
    // pass through walls.
    shot->hitsLeft = 0;
    shot->alive = false;
    shot->x = node->positionX();
    shot->y = node->positionY();
    engine::RefPtr<engine::Sprite> s = engine::Sprite::create("bullet/" + std::to_string(gun) + "/1.png");
    if (s) {
        s->setAnchorPoint({0, 0.5f});
        s->setPosition(shot->x, shot->y);
        if (gun != 9) s->setRotation(node->rotation());
        world->addChild(s, 10, -1);
        shot->node = s;
    }
    engine::RefPtr<engine::MotionStreak> trail =
        engine::MotionStreak::create(0.5f, 1, 8, {255, 255, 0}, "bullet/21/sprite.png");
    if (trail) {
        trail->setPosition(shot->x, shot->y);
        world->addChild(trail, 9, -1);
        shot->trail = trail;
    }
    // The target: among living monsters near the screen centre, the (n + 1)-th, or the last found.
    const float centre = m_fHeroX - m_fScreenX + 400;
    // A random place in the row of monsters in range spreads the pieces over several targets. If
    // there are fewer monsters than that, target still holds the last one the loop passed.
    const int pick = engine::randomMod(4);
    MonsterInfomation* target = nullptr;
    int seen = 0;
    for (const auto& p : m_vMonsters) {
        MonsterInfomation& m = *p;
        if (!m.alive || std::fabs(m.x - centre) > 420 || std::fabs(m.y - m_fHeroY) > 480) continue;
        target = &m;
        if (seen++ == pick) break;
    }
    const float speed = shot->speed;
    if (target) {
        // An arctangent covers only the right half of the circle, so the side is kept apart in
        // dir. A target 100 to the left and 100 up gives atan(-1) times -1, or 45 degrees; at
        // speed 10 that makes vx about -7.07 and vy about 7.07.
        const float dir = shot->x > target->x ? -1.f : 1.f;
        float dx = target->x - shot->x;
        // A division guard: a target straight above or below is aimed at from one point aside.
        if (std::fabs(dx) < 0.5f) dx = dx < 0 ? -1.f : 1.f;
        const float angle = std::atan((target->y + target->height / 2 - shot->y) / dx) * dir;
        shot->angle = angle;
        shot->direction = static_cast<int>(dir);
        shot->vx = speed * std::cos(angle) * dir;
        shot->vy = speed * std::sin(angle);
        if (s) s->setRotation(-angle * dir * 180 / kPi);
    } else {
        // No target: the piece keeps its diagonal.
        const float rad = node->rotation() * kPi / 180;
        // Only the signs of sine and cosine count, and both axes get the full speed: a turn of 45
        // degrees without mirroring gives (10, -10). A negative scale marks a mirrored piece and
        // turns vx round.
        const float c = std::cos(rad), sn = std::sin(rad);
        const float d = node->scaleX() < 0 ? -1.f : 1.f;
        shot->vx = (c >= 0 ? speed : -speed) * d;
        shot->vy = sn > 0 ? -speed : speed;
    }
    // Ownership goes to the attack list; shot is empty after this line.
    AddAttack(std::move(shot));
}

// ---------------------------------------------------------------------------------------------------
// One hit
// ---------------------------------------------------------------------------------------------------

void CGameControler::PlayMonsterSound(MonsterInfomation& m, bool death) {
    // The sound table ends at kind 12, so higher kinds stay silent here instead of reading past
    // it.
    if (m.kind < 0 || m.kind > 12) return;
    const KindSounds& k = kSounds[m.kind];
    const int group = death ? k.deathGroup : k.hitGroup;
    if (group != 0) {
        // One bit per group: group 2 is bit value 4. When many monsters of a group are hit in one
        // pass, the first is heard and the rest are skipped.
        if (m_iSoundGroups & (1u << group)) return;
        m_iSoundGroups |= 1u << group;
    }
    const int id = GameApp::AudioPlayEffect(death ? k.death : k.hit);
    // The id is kept so that the monster's next hit can cut this sound off. Death sounds and the
    // hits of kinds 0, 2 and 3 play to their end.
    if (!death && m.kind != 0 && m.kind != 2 && m.kind != 3) m.soundId = id;
}

// The source is 0 for a swing, 1 for a shot or flame and 2 for blasts, burns, the phantom and the
// ground strike. It returns 1 for a monster that is dead for good, and 0 if it lives, gets up
// again or was a boss. After a boss kill the record behind mp is destroyed, so callers check
// MonsterListChanged before they touch it.
int CGameControler::MonsterBeAttack(MonsterInfomation* mp, int damage, int source) {
    if (!mp) return 0;
    MonsterInfomation& m = *mp;
    // 1. Immune while held by the ground strike or the phantom.
    if (m.skillState == 14 || m.skillState == 15) return 0;
    engine::Node* world = World(m_pFrontground);
    const int sw = m_iSpecialWeapon;

    // 2. The special weapon's states.
    if (m_iSlot == 0 && m.skillState == 0) {
        // EffectHits calls in at each step while the phantom or the strike is there. The state set
        // here makes step 1 turn the following calls away, so the monster is hit once until its
        // state goes back to 0.
        if (source == 2 && (sw == 15 || sw == 14)) {
            KnockBack(m);
            if (sw == 15) OneShot(world, "Animation/supermen/effect/", 4, {m.x, m.y}, {0.3f, 0.2f}, 4);
            m.skillState = sw;
        } else if (source == 0) {
            // Weapon 2 freezes the monster where it stands, so it isn't pushed.
            if (sw != 2) KnockBack(m);
            // The special weapon replaces the damage passed in: 4 for weapon 6, 0 for 13 and 2. A
            // critical factor on 0 still gives 0, so those two leave only their state behind.
            if (sw == 6) m.skillState = 6, damage = 4;
            if (sw == 13) m.skillState = 13, damage = 0;
            if (sw == 2) m.skillState = 2, damage = 0;
            if (sw == 14 || sw == 15) m.skillState = sw;
            if (sw != 14 && sw != 15 && weapons::IsSpecial(sw)) {
                // The list holds plain pointers to the records, so a monster must leave it before
                // its record is destroyed. It is added before the next call because AddBuffEffect
                // works on the last entry.
                m_vSkillTargets.push_back(&m);
                AddBuffEffect(m.skillState);
            }
        }
    }
    // 3. Gun hits shake the screen.
    if (m_iSlot == 1) m_iShake = 20;
    // 4. Kind 8 takes its damage part by part (the boss work, boss_behaviour.cpp).
    if (m.kind == 8) {
        // Kind 8 leaves here, so the steps below, with their hit points, bar and kill path, are
        // not run for it.
        BossPartHit(m, static_cast<int>(CritValue(m_iGunWeapon, damage)));
        return 0;
    }

    // 5. The damage, with the critical roll.
    const int final = static_cast<int>(CritValue(m_iGunWeapon, damage));
    m.hp -= final;
    // In these tutorial steps the kind-5 boss is filled up after each hit and can't be killed.
    if (m_iLevelType == 10 && m_iMapIndex == 2 && (IsTutorialStep(14) || IsTutorialStep(15)) && m.kind == 5)
        m.hp = m.maxHp;
    // 6. The monster's last sound stops.
    if (m.soundId >= 0) {
        GameApp::AudioStopEffect(m.soundId);
        m.soundId = -1;
    }
    // 7. The floating number.
    if (damage > 0 && world) {
        // The number counts as critical only if it really grew. Damage 4 with factor 1.2 is 4.8,
        // cut to 4, and is shown as a plain hit.
        const bool crit = final > damage;
        if (crit) {
            if (engine::RefPtr<engine::Sprite> badge = engine::Sprite::create("tu4/buttonbj.png")) {
                badge->setAnchorPoint({0, 0});
                badge->setPosition(m.x - 60, m.y + 80);
                world->addChild(badge, 4, -1);
                Float(badge.get());
                m.critBadge = badge.get();
            }
        }
        engine::RefPtr<engine::AtlasLabel> label =
            crit ? engine::AtlasLabel::create(std::to_string(std::max(0, final)), "tu4/button_zdsz1.png", 21,
                                              24, '0')
                 : engine::AtlasLabel::create(std::to_string(std::max(0, final)), "tu4/button_zdsz2.png", 17,
                                              19, '0');
        if (label) {
            label->setAnchorPoint({0, 0});
            label->setPosition(m.x, m.y + 90);
            world->addChild(label, 5, -1);
            Float(label.get());
            m.damageLabel = label.get();
        }
    }

    engine::Armature* body = Raw(m.armature);
    // 8. Not killed.
    // (A boss without a body still dies: it alone ends the battle. The bosses' hook.)
    if (m.hp > 0 || (!body && !IsBossKind(m.kind))) {
        // These are the boss kinds without kind 8, which has already returned. They share the one
        // bar fed by m_iBossBarPercent instead of a bar over the monster.
        const bool bossBar =
            m.kind == 5 || m.kind == 12 || m.kind == 13 || m.kind == 14 || m.kind == 15 || m.kind == 17;
        // A monster that doesn't flinch loses its hit points without a sound, a bar or a hit
        // movement.
        if (m.flinches && !bossBar) {
            if (!body) return 0;
            PlayMonsterSound(m, false);
            // The bar is given a longer time on a monster in state 6, whose hit points go on
            // falling.
            m.barTimer = m.skillState == 6 ? 175 : 75;
            ShowBar(m, true);
            const MonsterKind& kind = MonsterCatalogue(m.kind);
            m.hitStun = kind.hitStun;
            if (kind.hitAnim >= 0) {
                m.anim = kind.hitAnim;
                // A frozen body is paused, so its movement isn't changed.
                if (!m.frozen)
                    PlayMove(m, m.revived && (m.kind == 3 || m.kind == 4) ? kRevivedHit : kind.hitAnim, 30);
            }
        } else if (bossBar) {
            m_iBossBarPercent = Percent(m.hp, m.maxHp);
            // For kinds 12 and 14 these values go down by the damage dealt, not by time.
            if (m.kind == 12) m.bossTimer1 -= final;
            if (m.kind == 14) m.bossTimer5 -= final;
            if (body) {
                // Stopping the running flash first keeps quick hits from piling up tints; the new
                // one ends at the body's own colours.
                body->stopAllActions();
                body->runAction(
                    engine::sequence(engine::tintTo(0.2f, 240, 10, 10), engine::tintTo(0.2f, 255, 255, 255)));
            }
        }
        // The burning picture is made at the first flame hit and then used again: MonsterBeFire
        // only hides it, and the next hit shows it and starts it afresh.
        if (source == 1 && m_iGunWeapon == weapons::kFlameGun && body && body->parent()) {
            if (!Raw(m.effectSprite)) {
                engine::RefPtr<engine::Sprite> fire = engine::Sprite::create("Animation/inFire/1.png");
                if (fire) {
                    fire->setAnchorPoint({0.5f, 0});
                    fire->setPosition(body->position());
                    body->parent()->addChild(fire, body->zOrder(), -1);
                    m.effectSprite = fire.get();
                }
            }
            if (auto* fire = static_cast<engine::Sprite*>(Raw(m.effectSprite))) {
                fire->setVisible(true);
                fire->stopAllActions();
                common::RunNewAnimation(fire, "Animation/inFire/", 5, {}, false, false, 0.1f,
                                        [this](engine::Node* n) { MonsterBeFire(n); });
            }
        }
        return 0;
    }

    // 9. Killed.
    m_iScore += MonsterCatalogue(m.kind).score;
    const int event = CheckGun(m_iGunWeapon) ? 1 : 20;
    AchieveAdd::Add(event, 0, m_iLevel);
    CountKillTargets(m, source);
    PlayMonsterSound(m, true);
    // Has to come before CheckMonsterDead, which finds the monster to take off the target list by
    // this flag.
    m.alive = 0;
    m.skillState = 0;
    CheckMonsterDead(nullptr);
    const bool boss = IsBossKind(m.kind);
    bool getsUp = false;
    // A flame-gun kill burns the body: no death movement and no chance to get up. The kinds named
    // here take the usual way.
    if (source == 1 && m_iGunWeapon == weapons::kFlameGun && m.kind != 5 && m.kind != 6 && m.kind != 8 &&
        m.kind != 12) {
        m.burnt = 1;
        RemoveBar(m);
    } else if (m.canRevive && engine::randomMod(100) < 50) {
        if (engine::ProgressBar* b = Raw(m.hpBar)) b->setPercentage(50);
        PlayMove(m, kRevivedGetUp, 30);
        ShowBar(m, false);
        m.barTimer = 0;
        m.reviving = 1;
        // Switched off so that the next death of this monster does not come to this branch again.
        m.canRevive = 0;
        getsUp = true;
    } else if (!m.revived) {
        RemoveBar(m);
        const MonsterKind& kind = MonsterCatalogue(m.kind);
        int movement = kind.deathAnim;
        if (source == 1 || source == 2) {
            movement = kind.blastDeathAnim;
            if (!boss) m.deathCountdown = -1;
        } else if (!boss && sw != 2) {
            m.deathCountdown = -1;
        }
        if (m.kind == 16) m.deathCountdown = 1;
        // An index of 13 or more plays nothing.
        if (movement < 13) PlayMove(m, movement, 30);
    } else {
        RemoveBar(m);
        PlayMove(m, kRevivedDeath, 30);
        if (!(source == 0 && sw == 2)) m.deathCountdown = -1;
    }
    // A monster that gets up isn't counted yet; its final death adds to the kills, the area gate
    // and the combo.
    if (!getsUp) {
        // The kill counts whatever killed it (a flame-gun kill too: area gates depend on it).
        ++m_iKills;
        // The first test keeps the count from falling below 0, so the banner comes once, at the
        // kill that reaches 0.
        if (m_iNeedKill > 0 && --m_iNeedKill == 0) ShowAreaClear();
        // Only kills by shots and flames build the combo; each one sets its timer back to 300.
        if (source == 1) {
            ++m_iCombo;
            m_iBestCombo = std::max(m_iBestCombo, m_iCombo);
            m_iComboTimer = 300;
            AchieveAdd::Add(1, 0, m_iLevel);
        }
    }
    // Kind 16 blows up when it dies and costs the hero 30 if he is less than 100 away sideways and
    // less than 70 in height.
    if (m.kind == 16) {
        if (std::fabs(m.x - m_fHeroX) < 100 && std::fabs(m.y - m_fHeroY) < 70) BeAttack(30, 0);
        // The body can't be null here: a monster without one that is no boss has returned at step
        // 8.
        if (body->parent())
            OneShot(body->parent(), "Animation/grenade/d", 4, body->position(), {0.5f, 0.5f}, body->zOrder());
        body->setVisible(false);
    }
    if (boss) {
        // This clears the monster list and m with it, so m must not be used after the call. The
        // position is handed over by value.
        BossBoxStart(m.x, m.y);
        return 0;
    }
    return getsUp ? 0 : 1;
}

// Pushes the monster 50 against the way it faces: at 400 with dir 1 it goes to 350. The record
// jumps at once, so hit tests use the new place, while the body slides there in 0.1 s.
void CGameControler::KnockBack(MonsterInfomation& m) {
    const float to = m.x - static_cast<float>(m.dir) * 50;
    // The check gets a copy, so the record keeps its height whatever happens to this value.
    float y = m.y;
    if (!MonsterMoveCheck1(to, y)) return;
    m.x = to;
    if (engine::Armature* body = Raw(m.armature))
        body->runAction(engine::moveTo(0.1f, {to, body->positionY()}));
}

void CGameControler::CountKillTargets(const MonsterInfomation& m, int source) {
    // 0 accepts any kind; other values are the kind plus 1, so 4 means kind 3.
    auto matches = [&m](int param) { return param == 0 || param == m.kind + 1; };
    // Target 7 counts swing kills, and only while target 3 is off.
    if (!m_bTargetOn[3]) {
        // The decrement stands last, so it happens only for a kill that fits, and the star is
        // given once, when the count reaches 0.
        if (source == 0 && m_bTargetOn[7] && matches(m_iTargetParam[7]) && m_iTargetNeed[7] > 0 &&
            --m_iTargetNeed[7] == 0) {
            ++m_iStars;
            m_iTargetDone[7] = 1;
        }
        return;
    }
    // A count already at 0 ends here, which keeps further kills from giving a second star.
    if (!matches(m_iTargetParam[3]) || m_iTargetNeed[3] <= 0) return;
    --m_iTargetNeed[3];
    if (m_iLevelType == 0) UpdateTarget(0, m_iTargetNeed[3]);
    if (m_iTargetNeed[3] != 0) return;
    ++m_iStars;
    m_iTargetDone[3] = 1;
    if (m_iLevelType != 0) return;
    // The last kill: a moment of slow motion, then the victory.
    engine::director().setTimeScale(0.1f);
    if (m_pScene) m_pScene->runAction(engine::scaleTo(0.2f, 1.1f));
    // The callback sets back the time scale and the zoom before the victory. Without that the game
    // would go on at a tenth of its speed.
    scheduleOnce(
        "SlowMotionEnd",
        [this](float) {
            engine::director().setTimeScale(1);
            if (m_pScene) {
                // A zoom still running would overwrite the scale set on the next line.
                m_pScene->stopAllActions();
                m_pScene->setScale(1);
            }
            Win(0);
        },
        0.2f);
}

void CGameControler::ShowAreaClear() {
    // Takes away a banner still blinking from the area before, so there is one at a time.
    removeChildByTag(348, true);
    engine::RefPtr<engine::Sprite> banner = engine::Sprite::create("Tile/qingli.png");
    if (!banner) return;
    banner->setAnchorPoint({0.5f, 0.5f});
    banner->setScale(0.8f);
    banner->setPosition(400, 350);
    banner->setOpacity(0);
    addChild(banner, 10, 348);
    // Three blinks of 0.4 s, so the banner is gone after 1.2 s. It starts at opacity 0 because
    // each blink begins by fading in.
    banner->runAction(
        engine::sequence(engine::repeat(engine::sequence(engine::fadeIn(0.2f), engine::fadeOut(0.2f)), 3),
                         engine::removeSelf()));
}

void CGameControler::BossBoxStart(float x, float y) {
    // Every monster goes with the boss: records, bodies, the state list, the flying pieces.
    m_vSkillTargets.clear();
    // The bosses' work: the hero's monster set lets go of every body and part (bosses.cpp).
    BossMonstersLeaveSet();
    // The records go after the target list and the monster set have let go of them; the other way
    // round, those would point to destroyed records.
    m_vMonsters.clear();
    m_vChoppers.clear();
    // Tells the loops further up the call chain, through MonsterListChanged, that their references
    // are dead.
    ++m_iMonsterGeneration;
    m_iSpeedDiv = 1;
    m_iSpecialLock = 0;
    m_iSlot = 0;
    // From here on AttackCheck deals no more hits with swings, flames and blasts.
    m_bBossBoxOpen = true;
    m_bWinCountdown = true;
    m_iWinFrames = 450;
    m_iBossBarPercent = 0;
    BossBoxOpened();  // the boss work: the hero's state, the arena's objects, the box rain's start
    if (engine::Node* world = World(m_pFrontground)) {
        if (engine::RefPtr<engine::ParticleSystem> p =
                engine::ParticleSystem::create("Monster/BossReward.plist")) {
            p->setPosition(std::trunc(x), std::trunc(y));
            world->addChild(p, 2, 932);
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Special-weapon states
// ---------------------------------------------------------------------------------------------------

void CGameControler::AddBuffEffect(int state) {
    // The phantom and the ground strike do the hitting of the boxless swings of 15 and 14 (the
    // special weapon's button asks for them).
    if (state == 15 && m_iSpecialWeapon == 15) {
        // Half a second passes between the swing and the phantom.
        scheduleOnce(
            "CallhuanYing", [this](float dt) { CallhuanYing(dt); }, 0.5f);
        return;
    }
    if (state == 14 && m_iSpecialWeapon == 14) {
        CallHanDi();
        return;
    }
    if (m_vSkillTargets.empty()) return;
    // The monster that MonsterBeAttack has just added.
    MonsterInfomation& m = *m_vSkillTargets.back();
    engine::Node* world = World(m_pFrontground);
    const char* prefix = nullptr;
    int frames = 0;
    engine::Vec2 anchor;
    switch (m_iSpecialWeapon) {
        case 2:
            prefix = "Animation/beCool/", frames = 9, anchor = {0.4f, 0.1f};
            // The whole body stops, movement and actions alike. StateListStep sets it going again
            // once the state is back to 0.
            if (engine::Armature* body = Raw(m.armature)) body->pauseSchedulerAndActions();
            m.frozen = 1;
            break;
        case 6:
            prefix = "Animation/beFire/", frames = 5, anchor = {0.5f, 0.1f};
            break;
        case 13:
            prefix = "Animation/beWeak/", frames = 6, anchor = {0.5f, 0};
            break;
        default:
            break;
    }
    // One state picture per monster; a weapon not listed above has none.
    if (!prefix || !world || Raw(m.stateSprite)) return;
    engine::RefPtr<engine::Sprite> s = common::CreateAnimation(std::string(prefix) + "1.png", {m.x, m.y},
                                                               anchor, prefix, frames, {}, true, false, 0.1f);
    world->addChild(s, 5, -1);
    m.stateSprite = s.get();
}

// Sets the states in the target list back to 0 until it has met a dead monster, which it takes
// out. With A alive, B dead and C alive, A and B go to 0, B leaves and C keeps its state.
// StateListStep then sees the 0 and clears the picture or the freeze.
void CGameControler::CheckMonsterDead(engine::Node*) {
    for (size_t i = 0; i < m_vSkillTargets.size(); ++i) {
        MonsterInfomation* m = m_vSkillTargets[i];
        m->skillState = 0;
        if (!m->alive) {
            m_vSkillTargets.erase(m_vSkillTargets.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

// Takes a monster off the target list by its address without looking at the record.
void CGameControler::ForgetSkillTarget(const MonsterInfomation* m) {
    m_vSkillTargets.erase(std::remove(m_vSkillTargets.begin(), m_vSkillTargets.end(), m),
                          m_vSkillTargets.end());
}

void CGameControler::CheckMonsterState() {
    // 1. The shield follows the invulnerable hero.
    if (m_bNohurt && m_pNohurtAura) {
        const float w = m_pNohurtAura->contentSize().width;
        // The aura is set a little ahead of the hero's middle. With width 100 and the hero at 300
        // it goes to 275 facing right and to 230 facing left.
        m_pNohurtAura->setPosition(m_fFacing > 0 ? m_fHeroX - w / 2 + 25 : m_fHeroX - w / 2 - 20,
                                   m_fHeroY - 50);
    }
    // 2. The state list (a dead monster or a burn kill ends this part of the step).
    StateListStep();
    // 3. The phantom runs away from the hero and hits what it passes.
    if (m_pPhantom) {
        m_pPhantom->setPositionX(m_pPhantom->positionX() + 10 * m_fPhantomDir);
        // After 800, a screen's width, the phantom goes. The living monsters get state 0 back, so
        // that the next phantom can hit them.
        if (std::fabs(m_pPhantom->positionX() - m_fHeroX) >= 800) {
            for (const auto& p : m_vMonsters)
                if (p->alive && p->hp > 0) p->skillState = 0;
            m_pPhantom->removeFromParent(true);
            m_pPhantom = nullptr;
        } else {
            EffectHits(m_pPhantom, 80);
        }
    }
    // 4. The rock of the ground strike falls; the strike hits what stands in it.
    if (m_pRock) {
        // 8 per step until it reaches the hero's feet, where CallBackRoll puts the strike in its
        // place.
        m_pRock->setPositionY(m_pRock->positionY() - 8);
        if (m_pRock->positionY() <= m_fHeroY) {
            CallBackRoll();
        } else if (m_pRock->positionY() < -100) {
            m_pRock->removeFromParent(true);
            m_pRock = nullptr;
        }
    }
    // Asked at each step while the strike plays; state 14 keeps a monster from being hit over and
    // over.
    if (m_pGroundStrike) EffectHits(m_pGroundStrike, 100);
}

void CGameControler::StateListStep() {
    for (size_t i = 0; i < m_vSkillTargets.size(); ++i) {
        MonsterInfomation& m = *m_vSkillTargets[i];
        if (!m.alive) {
            m.skillState = 0;
            m_vSkillTargets.erase(m_vSkillTargets.begin() + static_cast<std::ptrdiff_t>(i));
            // Erasing moves the later entries down, so the walk stops and the rest wait for the
            // next step.
            return;
        }
        engine::Node* picture = Raw(m.stateSprite);
        switch (m_iSpecialWeapon) {
            case 6:
                if (m.skillState == 0) {
                    if (picture) picture->removeFromParent(true);
                    m.stateSprite = nullptr;
                    break;
                }
                if (++m_iBurnTick >= 25) {
                    m_iBurnTick = 0;
                    // The last points go through MonsterBeAttack, so that the kill is scored and
                    // counted. With 4 hit points, taking 4 off directly would leave a monster at 0
                    // that never died; with 5, one is left and it burns on.
                    if (m.hp < 5) {
                        MonsterBeAttack(&m, 5, 2);
                        // The kill has changed the target list and may have destroyed the record,
                        // so neither can be used further.
                        return;
                    }
                    m.hp -= 4;
                    ShowBar(m, true);
                    if (engine::Node* world = World(m_pFrontground)) {
                        if (engine::RefPtr<engine::AtlasLabel> four =
                                engine::AtlasLabel::create("4", "tu4/button_adsz1.png", 11, 15, '0')) {
                            four->setPosition(m.x, m.y + 90);
                            world->addChild(four, 3, -1);
                            Float(four.get());
                        }
                    }
                }
                if (picture) picture->setPosition(m.x, m.y);
                break;
            case 13:
                if (m.skillState == 0) {
                    if (picture) picture->removeFromParent(true);
                    m.stateSprite = nullptr;
                } else if (picture) {
                    picture->setPosition(m.x, m.y);
                }
                break;
            case 2:
                // The end of a freeze undoes what AddBuffEffect did: the body moves again and the
                // picture goes.
                if (m.skillState == 0) {
                    if (engine::Armature* body = Raw(m.armature)) body->resumeSchedulerAndActions();
                    m.frozen = 0;
                    if (picture) picture->removeFromParent(true);
                    m.stateSprite = nullptr;
                }
                break;
            default:
                break;
        }
    }
}

// Hits what stands in the picture's box, worked out from its size, scale and anchor. A strike 200
// wide with its anchor in the middle at 300 covers 200 to 400.
void CGameControler::EffectHits(engine::Node* effect, int damage) {
    const engine::Size size = effect->contentSize();
    const float w = size.width * std::fabs(effect->scaleX()), hgt = size.height * std::fabs(effect->scaleY());
    const float left = effect->positionX() - effect->anchorPoint().x * w;
    const float bottom = effect->positionY() - effect->anchorPoint().y * hgt;
    const uint32_t gen = m_iMonsterGeneration;
    const size_t n = m_vMonsters.size();
    for (size_t k = 0; k < m_vMonsters.size(); ++k) {
        MonsterInfomation& m = *m_vMonsters[k];
        if (!m.alive || m.falling || !Raw(m.armature) || !m.active || m.hp < 0) continue;
        if (!RectInRect(left, w, m.x - m.halfWidth, 2 * m.halfWidth) ||
            !RectInRect(bottom, hgt, m.y, m.height))
            continue;
        MonsterBeAttack(&m, damage, 2);
        if (MonsterListChanged(gen, n)) return;
    }
}

void CGameControler::CallhuanYing(float) {
    engine::Node* world = World(m_pFrontground);
    // One phantom at a time; a call during its run does nothing.
    if (!world || m_pPhantom) return;
    engine::RefPtr<engine::Sprite> s =
        common::CreateAnimation("Animation/supermen/men/1.png", {0, 0}, {0, -0.5f}, "Animation/supermen/men/",
                                5, {}, true, false, 0.1f);
    s->setScale(0.8f);
    // Fixed at the start, so the phantom keeps its way when the hero turns round.
    m_fPhantomDir = m_fFacing < 0 ? -1.f : 1.f;
    const float w = s->contentSize().width * 0.8f;
    if (m_fPhantomDir > 0) {
        s->setPosition(m_fHeroX + 20, m_fHeroY);
    } else {
        s->setScaleX(-0.8f);
        s->setPosition(m_fHeroX - w, m_fHeroY);
    }
    world->addChild(s, 3, -1);
    // A plain pointer to a node the world holds; it has to be set to null when the node is
    // removed, as CheckMonsterState does.
    m_pPhantom = s.get();
}

void CGameControler::CallHanDi() {
    engine::Node* world = World(m_pFrontground);
    if (!world || m_pRock) return;
    engine::RefPtr<engine::Sprite> rock = engine::Sprite::create("Animation/beHandi/rock.png");
    if (!rock) return;
    rock->setAnchorPoint({0.5f, 0});
    rock->setScale(0.8f);
    // It starts one picture height over the hero's feet: at 160 high and 8 per step it lands after
    // 20 steps if he stays at that height.
    rock->setPosition(m_fHeroX, m_fHeroY + rock->contentSize().height);
    world->addChild(rock, 3, -1);
    m_pRock = rock.get();
}

// Called when the rock has landed: removes it and plays the strike at the hero's feet. The end of
// that animation calls CallBackRock.
void CGameControler::CallBackRoll() {
    if (m_pRock) {
        m_pRock->removeFromParent(true);
        m_pRock = nullptr;
    }
    engine::Node* world = World(m_pFrontground);
    if (!world || m_pGroundStrike) return;
    engine::RefPtr<engine::Sprite> strike = common::CreateAnimation(
        "Animation/beHandi/effect/1.png", {m_fHeroX, m_fHeroY}, {0.5f, 0}, "Animation/beHandi/effect/", 9, {},
        false, false, 0.1f, [this](engine::Node*) { CallBackRock(); });
    world->addChild(strike, 3, -1);
    m_pGroundStrike = strike.get();
}

// Ends the strike: the living monsters get state 0 and can be hit again.
void CGameControler::CallBackRock() {
    for (const auto& p : m_vMonsters)
        if (p->alive && p->hp > 0) p->skillState = 0;
    if (m_pGroundStrike) {
        engine::Node* strike = m_pGroundStrike;
        // The member is cleared before the node goes, so CheckMonsterState can't find a node that
        // has been removed.
        m_pGroundStrike = nullptr;
        strike->removeFromParent(true);
    }
}

void CGameControler::MonsterBeFire(engine::Node* node) {
    // Hidden, not removed, because the monster's record still points to it for the next flame hit.
    if (node) node->setVisible(false);
}

// ---------------------------------------------------------------------------------------------------
// The hero is hit
// ---------------------------------------------------------------------------------------------------

void CGameControler::BeAttack(int damage, int) {
    // A hit that is turned away here has no effect at all: no sound, no red flash, and the combo
    // goes on.
    if (m_bNohurt || damage <= 0) return;
    // The long cry at most every 300 frames, the short one at most once a frame.
    const int64_t frame = engine::director().frameCount();
    if (m_iEffectTimer == 0) {
        GameApp::AudioPlayEffect("MS/Sound/EfBeAttacked2.mp3");
        m_iEffectTimer = 300;
    } else if (m_iHurtSoundFrame != frame) {
        GameApp::AudioPlayEffect("MS/Sound/EfBeAttacked.mp3");
    }
    // Noted after the long cry as well, so the short one can't join it in the same frame.
    m_iHurtSoundFrame = frame;
    ShowRedFlash();
    m_bUnhurt = false;
    ++m_iHitCount;
    m_iHp -= damage;
    // Levels of type 10 fill the hero up instead of letting him die.
    if (m_iLevelType == 10 && m_iHp < 1) m_iHp = kMaxHp;
    // The flag gives one warning per drop: from 30 a hit of 10 leaves 20 and warns, the next hit
    // stays quiet. A hit that leaves more than 25 makes the warning ready again.
    if (m_iHp < 26 && !m_bLowHpWarned) {
        m_bLowHpWarned = true;
        m_iShake = 20;
        PayService::getInstance()->ShakeMobile();
        GameApp::AudioPlayEffect("MS/Sound/EfBloodLess.mp3");
        ShowHealthAni();
    }
    if (m_iHp > 25) m_bLowHpWarned = false;
    m_iCombo = 0;
    // A blood splash that fades; the oldest goes when a fade ends.
    engine::Node* world = World(m_pFrontground);
    if (!world) return;
    const std::string image = "tu4/blood" + std::to_string(engine::randomMod(2) + 1) + ".png";
    engine::RefPtr<engine::Sprite> blood = engine::Sprite::create(image);
    if (!blood) return;
    blood->setRotation(static_cast<float>(engine::randomMod(360)));
    blood->setScale(0.5f + static_cast<float>(engine::randomMod(50)) / 100);
    // From 25 left of the hero to 24 right of him; the height starts at the top of his 88-high
    // body.
    const float bx = m_fHeroX + static_cast<float>(engine::randomMod(50)) - 25;
    const float by = m_fHeroY + 88 + static_cast<float>(engine::randomMod(50));
    blood->setPosition(bx, by);
    world->addChild(blood, 5, -1);
    m_vBlood.push_back(blood);
    // The fades all last 2 s, so they end in the order they began, and the one that has just ended
    // is at the front of the list.
    blood->runAction(engine::sequence(engine::fadeOut(2), engine::callFunc([this] { BloodRemove(); })));
}

void CGameControler::BloodRemove() {
    if (m_vBlood.empty()) return;
    // This reference keeps the picture alive once the list has let go of it, so it can still be
    // taken off its parent.
    engine::RefPtr<engine::Node> oldest = m_vBlood.front();
    m_vBlood.erase(m_vBlood.begin());
    oldest->removeFromParent(true);
}

// Ends the hero's invulnerability: the button gets its other picture, the flag goes off and the
// aura is removed.
void CGameControler::ChangToHurt(float) {
    unschedule("ChangToHurt");
    if (m_pNohurtButton) {
        if (auto* s = dynamic_cast<engine::Sprite*>(m_pNohurtButton)) s->setImage("tu4/img_zddz2.png");
    }
    m_bNohurt = false;
    if (m_pNohurtAura) {
        m_pNohurtAura->stopAllActions();
        m_pNohurtAura->removeFromParent(true);
        // CheckMonsterState moves the aura while this is set, so it must not outlive the node.
        m_pNohurtAura = nullptr;
    }
    if (m_iLevelType == 10 && IsTutorialStep(15) && m_iMapIndex == 2) m_bGuideNext = true;
}

nlohmann::json CGameControler::WeaponsToJson(bool withShots) const {
    nlohmann::json j;
    if (withShots) {
        nlohmann::json attacks = nlohmann::json::array();
        for (const auto& a : m_vAttacks) attacks.push_back(AttackToJson(*a));
        j["m_vAttacks"] = attacks;
    }
    nlohmann::json slots = nlohmann::json::array();
    for (int w : GameApp::s_WeaponEquip) {
        // Only guns have a place in the clip tables; another weapon reports zeros and is not used
        // as an index.
        const bool gun = weapons::IsGun(w);
        // The gun in hand has its own live count. The others are worked out from what was used: a
        // clip of 30 with 12 used reports 18.
        slots.push_back(
            {{"weapon", w},
             {"clip", gun ? (w == m_iGunWeapon ? m_iClipLeft : GameApp::ClipNum[w] - UseNum[w]) : 0},
             {"clipSize", gun ? GameApp::ClipNum[w] : 0},
             {"rounds", gun ? GameApp::s_BulletNum[w] : 0}});
    }
    j["slots"] = slots;
    j["m_iClipLeft"] = m_iClipLeft;
    j["m_bReloading"] = m_bReloading;
    j["m_iShotCount"] = m_iShotCount;
    // Without a grenade in flight the entry is null, not an object full of zeros.
    j["grenade"] = m_pGrenade ? nlohmann::json{{"x", m_fGrenadeX},
                                               {"y", m_fGrenadeY},
                                               {"vx", m_fGrenadeVx},
                                               {"vy", m_fGrenadeVy},
                                               {"exploding", m_bGrenadeBomb}}
                              : nlohmann::json();
    j["m_iKills"] = m_iKills;
    j["m_iCombo"] = m_iCombo;
    j["m_iBestCombo"] = m_iBestCombo;
    return j;
}
