// Monster behaviour: the per-monster frame step (appear delay, auto-aim, freeze, stun, idle sound,
// the kind's behaviour, the tail), ground following and walking, and the flying pieces (cleavers,
// grenades, bullets, body parts) with their hits on the hero.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/actions.h"
#include "engine/platform/random.h"
#include "game/app/game_app.h"
#include "game/battle/bosses.h"
#include "game/battle/game_controler.h"
#include "game/battle/map_layers.h"
#include "game/battle/monster_stages.h"
#include "game/battle/monsters.h"
#include "game/ui/common.h"

namespace {

constexpr float kPi = 3.14159265358979f;
// Highest step (up or down) a monster follows; anything higher is a wall.
constexpr float kStep = 25;
// Feet stand this far over a top.
constexpr float kStandGap = 0.8f;
// Fall speed of a walker without ground.
constexpr float kFall = 4.8f;

// Kinds without an idle sound get null. Behave then plays nothing but still restarts the idle
// timer.
const char* IdleSound(int kind) {
    switch (kind) {
        case 1:
        case 3:
        case 4:
        case 10:
        case 11:
            return "MS/Monster/male/standby.mp3";
        case 5:
            return "MS/Monster/boss1/standby.mp3";
        case 6:
            return "MS/Monster/dog/attack.mp3";
        case 7:
            return "MS/Monster/dog/standby.mp3";
        default:
            return nullptr;
    }
}

const char* AttackSound(int kind) {
    switch (kind) {
        case 1:
        case 3:
        case 4:
        case 10:
        case 11:
            return "MS/Monster/male/attack.mp3";
        case 0:
        case 2:
        case 9:
            return "MS/Monster/female/attack.mp3";
        case 7:
            return "MS/Monster/dog/attack.mp3";
        default:
            return nullptr;
    }
}

// Each monster has one sound slot, soundId. Its running effect is stopped first, so an attack
// sound cuts off the idle sound. A null file returns before that and leaves the current sound
// playing.
void PlaySound(MonsterInfomation& m, const char* file) {
    if (!file) return;
    GameApp::AudioStopEffect(m.soundId);
    m.soundId = GameApp::AudioPlayEffect(file);
}

// At equal x the old direction stays, so dir is not set to 0 here. The walking code multiplies by
// dir and the tail of Behave uses it as the horizontal scale.
void FaceHero(const CGameControler& c, MonsterInfomation& m) {
    if (c.m_fHeroX > m.x)
        m.dir = 1;
    else if (c.m_fHeroX < m.x)
        m.dir = -1;
}

// A sprite on the map for a flying piece (hidden until it is launched).
void GivePicture(CGameControler& c, Chopper& p, const char* image, bool visible) {
    engine::Node* world = c.m_pFrontground ? c.m_pFrontground->GetWorld() : nullptr;
    // With no world, or no sprite, the piece simply keeps no picture. It still flies and hits,
    // which is why MonsterAttackRun tests p.sprite before each use. Fill in p.x and p.y before
    // calling, since the sprite is placed from them.
    if (!world) return;
    engine::RefPtr<engine::Sprite> s = engine::Sprite::create(image);
    if (!s) return;
    s->setPosition(p.x, p.y);
    s->setVisible(visible);
    world->addChild(s, 3, -1);
    p.sprite = s;
}

// Plays the grenade's explosion frames on its picture ("d1".."d4", after "dan2".."dan4" for a
// grenade that lay on the ground).
void Explode(Chopper& p, bool fromRest) {
    // For a grenade, armed means exploding: MonsterAttackRun stops moving it and only counts the
    // timer down until it is below -endTime. From -1 with endTime 35 the piece goes 35 frames
    // later, at -36; from rest it takes 50.
    p.armed = 1;
    p.timer = -1;
    p.endTime = fromRest ? 50 : 35;
    auto* s = dynamic_cast<engine::Sprite*>(p.sprite.get());
    // The countdown is already set at this point, so a grenade without a picture is still removed
    // on time.
    if (!s) return;
    s->stopAllActions();
    engine::RefArray<engine::Action> steps;
    if (fromRest)
        if (auto a = common::CreateAnimationFrame("Animation/grenade/dan", 4, {}, 0.1f))
            steps.push_back(engine::animate(a));
    if (auto a = common::CreateAnimationFrame("Animation/grenade/d", 4, {}, 0.1f))
        steps.push_back(engine::animate(a));
    // Either frame set may fail to load, so the sequence is run only when at least one animation
    // was made.
    if (!steps.empty()) s->runAction(engine::sequence(steps));
}

// Compares spans on each axis. The piece is centred on p.x and rises from p.y; the hero is 40 wide
// around his x and 88 high from his feet. A piece 40 wide at x 100 covers 80 to 120 and meets a
// hero at 130, who covers 110 to 150.
bool HitsHero(const CGameControler& c, const Chopper& p) {
    return CGameControler::RectInRect(p.x - p.width / 2, p.width, c.m_fHeroX - 20, 40) &&
           CGameControler::RectInRect(p.y, p.height, c.m_fHeroY, 88);
}

// A grenade that met the ground bounces, or comes to rest (its fuse starts the first time).
void Bounce(CGameControler& c, Chopper& p) {
    if (c.m_pFrontground) {
        // Looks for the slope under the grenade so that it is pushed sideways. On flat ground no
        // triangle matches and the old vx is kept.
        for (const CrashBox& t : c.m_pFrontground->CrashTrias()) {
            if (p.x < t.x || p.x > t.x + t.width) continue;
            const float rise = t.SurfaceAt(p.x);
            const float above = p.y - t.y;
            // Accepts heights from the triangle's base to 10 over its surface. With base 200 and a
            // rise of 30 at this x, that is 200 to 240.
            if (above < 0 || above > rise + 10) continue;
            const float toLow = t.poid == 0 ? -1.0f : 1.0f;
            // The sideways speed follows from the fall speed and the shape of the slope: width
            // 100, height 50 and vy -6 give 12, pushed left when poid is 0 and right otherwise.
            // The division below leaves 4.
            p.vx = std::fabs(t.width * p.vy / t.height) * toLow;
            break;
        }
    }
    p.vx /= 3;
    // Steps back up by the fall speed before vy is reversed; after the reversal this line would
    // push the grenade further down.
    p.y -= p.vy;
    p.vy = -p.vy / 3;
    // A landing at vy -9 leaves 3 here, under 3.5, so all motion stops.
    if (p.vy < 3.5f) {
        p.vx = p.vy = p.gravity = 0;
        // The fuse counts from -1 and MonsterAttackRun calls Explode once it is below -100, which
        // is 100 frames later. The resting flag keeps a second call from restarting it.
        if (!p.resting) {
            p.timer = -1;
            p.resting = 1;
        }
    }
}

}  // namespace

// -------------------------------------------------------------------------------------------------
// Ground following and walking.
// -------------------------------------------------------------------------------------------------

namespace {

// The ground search of MonsterMoveCheck1: the ground height found (-100: a top just under the
// feet that is not reached yet, -1: none) and whether anything was found.
float FindGround(const CFrontground* front, float x, float y, bool& found) {
    float ground = -1;
    found = false;
    if (!front) return ground;
    for (const CrashBox& r : front->CrashRects()) {
        if (x < r.x || x > r.x + r.width) continue;
        // Tops from a step down (25 under the feet, with the standing gap) to 20 over them.
        if (!CGameControler::RectInRect(y - kStep - kStandGap, kStep + kStandGap + 20, r.y, r.height))
            continue;
        // A box from 100 with height 20 has its top at 120, so feet belong at 120.8. Feet at 119.8
        // overlap the box and get 120.8; feet already at 120.8 do not overlap it and get -100,
        // with found still true.
        ground = CGameControler::RectInRect(y, 40, r.y, r.height) ? r.y + r.height + kStandGap : -100;
        found = true;
        // The first matching box wins, so the order of CrashRects decides where boxes overlap.
        break;
    }
    // Slopes are tried when no box gave a height, including the -100 case. A slope found here
    // replaces the -100; otherwise -100 is returned with found true.
    if (ground < 0) {
        for (const CrashBox& t : front->CrashTrias()) {
            if (x < t.x || x > t.x + t.width) continue;
            const float slope = t.y + t.SurfaceAt(x);
            // Slopes more than a step above or below the feet are passed over, and the search goes
            // on to the next triangle.
            if (std::fabs(y - slope) < kStep) {
                ground = slope + kStandGap;
                found = true;
                break;
            }
        }
    }
    return ground;
}

}  // namespace

// On success y is snapped to the ground; on failure it is left alone, and MonsterMove then lets
// the monster fall.
bool monster_stages::StandsOnGround(CGameControler& c, float x, float& y) {
    // Feet standing on a top are 0.8 over it: probe a point just under them.
    bool found = false;
    const float ground = FindGround(c.m_pFrontground, x, y - 1, found);
    // Only rises are limited here. Feet at 120.8 and ground at 150.8 differ by 30, which is over
    // the step of 25, so the monster does not climb.
    if (ground > 0 && ground - y < kStep) {
        y = ground;
        return true;
    }
    return false;
}

// Tells whether a monster may stand at x. A height found within a step snaps y to it, a higher one
// blocks, and the -100 case allows the move with y unchanged, which is how a monster already
// standing on a top walks along it.
bool CGameControler::MonsterMoveCheck1(float x, float& y) {
    bool found = false;
    const float ground = FindGround(m_pFrontground, x, y, found);
    if (ground > 0) {
        if (ground - y < kStep) {
            y = ground;
            return true;
        }
        return false;
    }
    return found;
}

bool CGameControler::MonsterMoveCommon(MonsterInfomation& m, bool patrol, float speed) {
    // In state 2 the monster is held in place. The false result reads as blocked, so MonsterMove
    // tests the state itself before it would turn the monster round.
    if (m.skillState == 2) return false;
    const MonsterKind& k = MonsterCatalogue(m.kind);
    // A speed of 1 or less means the kind's own speed; MonsterMove passes 0 for this.
    if (speed <= 1) speed = k.speed;
    // MonsterAdd(4) counts in tenths: a value of 12 turns speed 2 into a step of 2.4, and state 13
    // then halves it to 1.2.
    float step = speed * static_cast<float>(MonsterAdd(4)) / 10;
    if (m.skillState == 13) step /= 2;
    float nx = m.x + static_cast<float>(m.dir) * step;
    // A chase to the right that would pass the hero stops exactly on him. With the hero at 100,
    // the monster at 99 and a step of 2, nx becomes 100 instead of 101.
    if (m.dir == 1 && !patrol && std::fabs(nx - m_fHeroX) <= k.speed && m.x <= m_fHeroX && nx > m_fHeroX)
        nx = m_fHeroX;
    // Works on a copy of the height, so a refused move leaves both m.x and m.y as they were. The
    // wall test comes after the ground test because it needs the height already corrected for
    // steps and slopes.
    float ny = m.y;
    if (!MonsterMoveCheck1(nx, ny)) return false;
    if (MonsterWalksIntoWall(m.x, nx, ny, m.halfWidth, m.height)) return false;
    m.x = nx;
    m.y = ny;
    if (m.armature) m.armature->setPosition(m.x, m.y);
    return true;
}

// Starts the walk animation, keeps the monster near its spawn point, settles or drops it, then
// tries one step. It turns only when that step is refused.
void CGameControler::MonsterMove(MonsterInfomation& m, int walkMovement, bool patrol) {
    if (m.skillState == 2) return;
    const MonsterKind& k = MonsterCatalogue(m.kind);
    if (m.anim != walkMovement) {
        // Stores the requested movement even when a revived monster plays kRevivedWalk instead.
        // The comparison above then still matches next frame and the animation is not restarted.
        m.anim = walkMovement;
        const bool second = m.revived && (m.kind == 3 || m.kind == 4);
        PlayMonster(m, second ? kRevivedWalk : walkMovement, k.loopFrames, engine::kLoopFromFile);
    }
    if (m.kind == 5 && std::fabs(m.x - m_fHeroX) < 10) return;
    // The leash: more than 200 from the spawn point sets patrolTurn, which overrides dir until the
    // monster has passed the spawn point again. With spawn at 500, a monster at 701 walks left
    // until its x is below 500. Revived monsters and the all-aggro mode skip this.
    if ((patrol || m.patrolTurn != 0) && !m.revived && !m_bAllAggro) {
        if (m.x - m.spawnX > 200) m.patrolTurn = -1;
        if (m.spawnX - m.x > 200) m.patrolTurn = 1;
        if (m.patrolTurn != 0) {
            m.dir = m.patrolTurn;
            if ((m.patrolTurn == -1 && m.x < m.spawnX) || (m.patrolTurn == 1 && m.x > m.spawnX))
                m.patrolTurn = 0;
        }
    }
    if (!monster_stages::StandsOnGround(*this, m.x, m.y)) m.y -= kFall;
    // Shows the fall or snap now, because MonsterMoveCommon does not place the armature when it
    // refuses the step.
    if (m.armature) m.armature->setPosition(m.x, m.y);
    if (MonsterMoveCommon(m, patrol, 0)) return;
    // Blocked. Near the spawn point the monster turns round; beyond 200 it gets a patrolTurn
    // towards home instead, unless one is already set.
    if (m.patrolTurn == 0) {
        if (m.x - m.spawnX > 200)
            m.patrolTurn = -1;
        else if (m.spawnX - m.x > 200)
            m.patrolTurn = 1;
        else
            m.dir = -m.dir;
    }
}

// -------------------------------------------------------------------------------------------------
// Behaviour by kind.
// -------------------------------------------------------------------------------------------------

namespace monster_stages {

namespace {

// The melee attack of 5.3: starts at attack timer 0, lands 11 frames later while the hero is
// still within reach. Returns EndFrame when a frozen attacker's blow is due.
Step MeleeContact(CGameControler& c, MonsterInfomation& m, int movement, int frames, const char* sound,
                  float reachX, float reachY) {
    const float dx = std::fabs(m.x - c.m_fHeroX);
    const float dy = std::fabs(m.y - c.m_fHeroY);
    if (m.attackTimer == 0) {
        PlaySound(m, sound);
        m.anim = movement;
        // Behave counts the timer down at the end of this same frame, so it is -2 on the next call
        // and -12 on the eleventh. The caller must keep calling in between, or the blow is not
        // judged.
        m.attackTimer = -1;
        CGameControler::PlayMonster(m, movement, frames, engine::kLoopOnce);
    } else if (m.attackTimer == -12) {
        if (dy < reachY && dx < reachX) {
            // EndFrame makes Behave return before the timer is counted, so it stays at -12. The
            // blow remains due and can land once state 2 is over, if the hero is still within
            // reach.
            if (m.skillState == 2) return Step::EndFrame;
            c.BeAttack(c.HeroDamage(m), 0);
        }
    }
    return Step::Next;
}

// Picks one action per frame: walk on patrol when the hero is far, walk back under the leash,
// strike at close range, or chase. State 2 blocks walking and turning but still lets a started
// blow reach MeleeContact.
Step MeleeWalker(CGameControler& c, MonsterInfomation& m) {
    const MonsterKind& k = MonsterCatalogue(m.kind);
    // Kind 11 has its walk at movement 1 and its attack at 2; the other kinds here use 0 and 1. A
    // revived monster's attack comes from kRevivedAttack.
    const int w = m.kind == 11 ? 1 : 0;
    const int attack = m.revived ? kRevivedAttack : w + 1;
    const float range = c.m_bAllAggro ? 1600.0f : static_cast<float>(k.aggroRange);
    const float dx = std::fabs(m.x - c.m_fHeroX);
    const float dy = std::fabs(m.y - c.m_fHeroY);
    // All-aggro mode lifts the sideways limit of 200, but a height difference over 88 still counts
    // as far.
    const bool far = dy > 88 || (dx > 200 && !c.m_bAllAggro);
    if (far && m.attackTimer >= 0) {
        if (m.skillState == 2) return Step::EndFrame;
        c.MonsterMove(m, w, true);
        return Step::Next;
    }
    // FaceHero comes first and MonsterMove may then override the direction, so a monster with a
    // patrolTurn still walks home. A hero at nearly the same height ends that return.
    if (m.patrolTurn != 0 || dx >= range) {
        FaceHero(c, m);
        c.MonsterMove(m, w, true);
        if (dy < 20) m.patrolTurn = 0;
        return Step::Next;
    }
    if (m.skillState != 2) FaceHero(c, m);
    if (dy < 88 && dx < 40) {
        c.m_iSpeedDiv = m.skillState == 2 ? 1 : 2;
        // A swing starts with the hero up to 88 above or below, but the blow needs him within 44.
        // During the cool-down this call does nothing, so the monster stands and waits.
        return MeleeContact(c, m, attack, k.loopFrames / 2, AttackSound(m.kind), 40, 44);
    }
    if (m.attackTimer >= 0 && dx > 20) c.MonsterMove(m, w, false);
    return Step::Next;
}

// Escort missions: walkers head for the companion, break the barricades on the way.
Step EscortWalker(CGameControler& c, MonsterInfomation& m) {
    const MonsterKind& k = MonsterCatalogue(m.kind);
    const int w = m.kind == 11 ? 1 : 0;
    const int attack = m.revived ? kRevivedAttack : w + 1;
    // The companion's place is the middle of the map, counted in screens of 800: a map width of 2
    // gives 800.
    const float cx = c.m_iMapWidth * 0.5f * 800;
    const float dx = std::fabs(m.x - c.m_fHeroX);
    const float dy = std::fabs(m.y - c.m_fHeroY);
    m.dir = m.x > cx ? -1 : 1;
    // The hero comes before the companion and the barricades: a walker within reach of him attacks
    // him first.
    if (dy < 44 && dx < 40) {
        c.m_iSpeedDiv = m.skillState == 2 ? 1 : 2;
        return MeleeContact(c, m, attack, k.loopFrames / 2, AttackSound(m.kind), 40, 44);
    }
    if (std::fabs(m.x - cx) < 40) {
        if (m.attackTimer == 0) {
            m.anim = attack;
            m.attackTimer = -1;
            const double mult = c.CreateNum(c.MonsterAdd(2), c.MonsterAdd(3));
            // The companion loses health when the swing starts, not 11 frames later as the hero
            // does. The cast drops the fraction: 100 less 10 times 1.05 is 89.5, stored as 89.
            c.m_iVipHp = static_cast<int>(c.m_iVipHp - k.damage * mult);
            if (auto* vip = dynamic_cast<engine::Armature*>(c.m_pVip))
                vip->animation().playByIndex(1, -1, 30, engine::kLoopOnce);
            c.m_iVipHitTimer = 50;
            c.m_iVipHitFlag = 1;
            c.m_iVipWarnTimer = 50;
            const bool heroLeft = c.m_fHeroX < cx;
            for (int i = 0; i < 2; ++i) {
                engine::Node* warn = c.m_pVipWarn[i];
                if (!warn) continue;
                warn->setVisible(true);
                // The warnings appear on the side away from the hero, where the companion is. The
                // left places mirror the right ones on a screen 800 wide: 600 and 720 become 200
                // and 80, and the second picture is flipped by its scale.
                warn->setPositionX(heroLeft ? (i == 0 ? 600.0f : 720.0f) : (i == 0 ? 200.0f : 80.0f));
                if (i == 1) warn->setScale(heroLeft ? 1.0f : -1.0f);
            }
            CGameControler::PlayMonster(m, attack, k.loopFrames, engine::kLoopOnce);
        }
        return Step::Next;
    }
    // A walker in the middle of a swing stands still.
    if (m.attackTimer < 0) return Step::Next;
    if (c.m_pFrontground) {
        for (MapObject& o : c.m_pFrontground->GetMapObjects()) {
            // value1 is what the barricade has left; at 0 or below it no longer stops anyone.
            if (o.value1 <= 0) continue;
            if (std::fabs(m.x - o.x - o.width / 2) >= m.halfWidth / 2 + 40) continue;
            if (m.attackTimer == 0) {
                m.anim = attack;
                m.attackTimer = -1;
                CGameControler::PlayMonster(m, attack, k.loopFrames, engine::kLoopFromFile);
                o.value1 -= static_cast<float>(k.damage);
                // amount makes the shake run only once per barricade. Its moves add up to 0, so
                // the picture ends where it began.
                if (o.amount == 0) {
                    o.amount = 1;
                    if (o.state1)
                        o.state1->runAction(
                            engine::sequence(engine::moveBy(0.05f, {-2, 0}), engine::moveBy(0.05f, {4, 0}),
                                             engine::moveBy(0.05f, {-4, 0}), engine::moveBy(0.05f, {4, 0}),
                                             engine::moveBy(0.05f, {-4, 0}), engine::moveBy(0.05f, {4, 0}),
                                             engine::moveBy(0.05f, {-2, 0})));
                }
            }
            // Returns even during the cool-down, so the walker waits at the first barricade in
            // reach instead of walking through it.
            return Step::Next;
        }
    }
    // Moves straight along x at the kind's speed. Ground, wall and leash tests of MonsterMove are
    // not used here.
    m.x += static_cast<float>(m.dir) * k.speed;
    if (m.armature) m.armature->setPosition(m.x, m.y);
    if (m.anim != w) {
        m.anim = w;
        CGameControler::PlayMonster(m, w, k.loopFrames, engine::kLoopFromFile);
    }
    return Step::Next;
}

// Stands its ground: it turns to the hero, strikes when he is close and throws otherwise, but does
// not walk. Movement 2 is the strike and 1 the throw.
Step CleaverThrower(CGameControler& c, MonsterInfomation& m) {
    const MonsterKind& k = MonsterCatalogue(m.kind);
    FaceHero(c, m);
    const float dx = std::fabs(m.x - c.m_fHeroX);
    const float dy = std::fabs(m.y - c.m_fHeroY);
    if (dx > static_cast<float>(k.aggroRange)) return Step::Next;
    // The reach grows with the body: a halfWidth of 60 gives 30 + 40 = 70. It serves both as the
    // condition to strike and as the reach of the blow.
    const float reach = m.halfWidth / 2 + 40;
    if (dx <= reach && dy <= 44) return MeleeContact(c, m, 2, 50, "MS/Monster/male/attack.mp3", reach, 44);
    if (m.attackTimer == 0 && dy < 300) {
        m.attackTimer = -1;
        m.anim = 1;
        CGameControler::PlayMonster(m, 1, 50, engine::kLoopOnce);
        auto p = std::make_unique<Chopper>();
        p->thrower = 1;
        // The damage is fixed when the throw begins, not when the cleaver lands.
        p->power = c.HeroDamage(m);
        p->x = m.x - static_cast<float>(m.dir) * m.halfWidth;
        p->y = m.y + 1.2f * m.height;
        p->width = 40;
        p->height = 5;
        // The cleaver waits hidden for 14 frames while the throw animation plays. MonsterAttackRun
        // then shows it and works out its path from the hero's position at that moment.
        p->timer = 14;
        p->dir = m.dir;
        GivePicture(c, *p, "caidao.png", false);
        c.m_vChoppers.push_back(std::move(p));
    }
    return Step::Next;
}

Step GrenadeFlyer(CGameControler& c, MonsterInfomation& m) {
    const MonsterKind& k = MonsterCatalogue(m.kind);
    const float dx = std::fabs(m.x - c.m_fHeroX);
    // Drops a grenade only when the hero is nearly straight below or above, within 15 sideways,
    // and the cool-down is over.
    if (dx < 15 && m.attackTimer == 0) {
        PlaySound(m, "MS/Monster/hawk/attack.mp3");
        auto p = std::make_unique<Chopper>();
        p->thrower = 6;
        p->power = c.HeroDamage(m);
        p->x = m.x;
        p->y = m.y;
        p->width = 12;
        p->height = 20;
        p->timer = 16;
        GivePicture(c, *p, "Animation/grenade/dan1.png", false);
        c.m_vChoppers.push_back(std::move(p));
        m.anim = 1;
        m.attackTimer = -1;
        CGameControler::PlayMonster(m, 1, 50, engine::kLoopOnce);
        return Step::Next;
    }
    // Hovers in place until the attack phase ends and Behave sets the cool-down.
    if (m.attackTimer < 0) return Step::Next;
    // Turns before moving, so the step below already leads back. Escort maps use fixed limits;
    // elsewhere the flyer stays within 200 of its spawn point.
    if (c.m_iLevelType == 2 ? (m.x < -50 || m.x > 1650) : std::fabs(m.x - m.spawnX) > 200) m.dir = -m.dir;
    m.x += static_cast<float>(m.dir) * k.speed;
    if (m.armature) m.armature->setPosition(m.x, m.y);
    if (m.anim >= 1) {
        m.anim = 0;
        CGameControler::PlayMonster(m, 0, 50, engine::kLoopFromFile);
    }
    return Step::Next;
}

// The offsets, vx and rotation are given for a monster facing right and mirrored by dir: ox 54
// puts the bullet at m.x - 54 when it faces left.
void FireBullet(CGameControler& c, MonsterInfomation& m, float ox, float oy, float vx, float vy, float rot) {
    const float d = static_cast<float>(m.dir);
    auto p = std::make_unique<Chopper>();
    p->thrower = 10;
    p->power = c.HeroDamage(m);
    p->x = m.x + ox * d;
    p->y = m.y + oy;
    p->vx = vx * d;
    p->vy = vy;
    p->rotation = rot * d;
    p->width = p->height = 10;
    // Timer 0 skips the waiting stage of MonsterAttackRun, so the bullet flies at once, and its
    // picture is visible from the start.
    p->timer = 0;
    p->dir = m.dir;
    p->launched = 1;
    GivePicture(c, *p, "bullet/5/3.png", true);
    if (p->sprite) {
        p->sprite->setAnchorPoint({0.75f, 0.5f});
        p->sprite->setScaleX(d);
        p->sprite->setRotation(p->rotation);
    }
    c.m_vChoppers.push_back(std::move(p));
}

// Runs on bossTimer1 alone: walk while it is positive, stand from 0, shoot from -100, and restart
// at 150 once it reaches -160. That makes a cycle of 310 frames.
Step Gunner(CGameControler& c, MonsterInfomation& m) {
    FaceHero(c, m);
    --m.bossTimer1;
    if (m.bossTimer1 >= 1) {
        c.MonsterMove(m, 1, false);
        return Step::Next;
    }
    // Skip leaves Behave before its attack timer and placement steps. bossTimer1 was already
    // counted above, so the cycle runs on while the hero is away.
    if (std::fabs(m.x - c.m_fHeroX) > 600) return Step::Skip;
    switch (m.bossTimer1) {
        case 0:
            m.anim = 0;
            CGameControler::PlayMonster(m, 0, 60, engine::kLoopForever);
            break;
        case -100:
            m.anim = 2;
            CGameControler::PlayMonster(m, 2, 60, engine::kLoopFromFile);
            break;
        case -108:
            FireBullet(c, m, 54, 68, 5, 0, 0);
            break;
        case -120:
            // The shots keep a speed of 5 in different directions. Here 4.83 across and -1.29 down
            // make 15 degrees downward; the last shot, 4.33 across and 2.5 up, makes 30 degrees
            // upward.
            FireBullet(c, m, 34, 56, 5 * 0.9659258f, -1.2941f, 15);
            break;
        case -132:
            FireBullet(c, m, 54, 68, 5, 0, 0);
            break;
        case -144:
            FireBullet(c, m, 10, 87, 5 * 0.8660254f, 2.5f, -30);
            break;
        default:
            break;
    }
    if (m.bossTimer1 < -159) m.bossTimer1 = 150;
    return Step::Next;
}

Step Brute(CGameControler& c, MonsterInfomation& m) {
    const float dx = std::fabs(m.x - c.m_fHeroX);
    const float dy = std::fabs(m.y - c.m_fHeroY);
    FaceHero(c, m);
    if (m.patrolTurn != 0 || dx >= 800) {
        c.MonsterMove(m, 0, false);
        if (dy < 20) m.patrolTurn = 0;
        return Step::Next;
    }
    // During the cool-down it closes in to 70 but starts no blow.
    if (m.attackTimer >= 1) {
        if (dx > 70) c.MonsterMove(m, 0, false);
        return Step::Next;
    }
    // MeleeContact is called only in this band, so a hero who is 180 or more away when the timer
    // stands at -12 is not hit.
    if (dy < 88 && dx < 180) return MeleeContact(c, m, 2, 50, "MS/Monster/male/attack.mp3", 250, 44);
    if (dx > 70) c.MonsterMove(m, 0, false);
    return Step::Next;
}

}  // namespace

// One monster's frame. The order matters: a monster still appearing is neither aimed at nor
// active, while a frozen or stunned one can still be the aim target because the aim step comes
// before those returns.
Step Behave(CGameControler& c, MonsterInfomation& m, float& bestAim) {
    if (m.appearDelay > 0) {
        --m.appearDelay;
        return Step::Next;
    }
    if (c.m_iSlot != 0) {
        const float dx = m.x - c.m_fHeroX;
        // The product is positive only for a monster on the side the hero faces. It also rules out
        // dx 0, so the division below is never by zero. Lowering bestAim leaves the nearest target
        // when the same variable is passed for monster after monster.
        if (dx * c.m_fFacing > 0 && std::fabs(dx) < bestAim) {
            const float angle = std::atan((m.y - c.m_fHeroY) / std::fabs(dx));
            // At 100 across, a height difference of 50 gives about 26.6 degrees and is accepted;
            // 60 gives about 31 and is not.
            if (std::fabs(angle) <= 30 * kPi / 180) {
                c.m_bAimTarget = true;
                c.m_fAimAngle = angle;
                bestAim = std::fabs(dx);
            }
        }
    }
    if (m.frozen) {
        if (m.armature) m.armature->animation().pause();
        return Step::Next;
    }
    // A stunned frame ends here, so the attack timer stands still too and a started swing
    // continues from the same count afterwards.
    if (m.hitStun > 0) {
        --m.hitStun;
        return Step::Next;
    }
    if (m.idleSoundTimer > 0) --m.idleSoundTimer;
    if (m.idleSoundTimer == 0) {
        // The next idle sound comes 500 to 899 frames later.
        m.idleSoundTimer = 500 + engine::randomMod(400);
        if (const char* idle = IdleSound(m.kind)) PlaySound(m, idle);
    }
    Step step = Step::Next;
    switch (m.kind) {
        case 0:
        case 2:
        case 3:
        case 4:
        case 7:
        case 9:
        case 11:
            step = c.m_iLevelType == 2 ? EscortWalker(c, m) : MeleeWalker(c, m);
            break;
        case 1:
            step = CleaverThrower(c, m);
            break;
        case 6:
            step = GrenadeFlyer(c, m);
            break;
        case 10:
            step = Gunner(c, m);
            break;
        case 15:
            step = Brute(c, m);
            break;
        default:
            // The bosses' own behaviour (bosses.h).
            step = bosses::Behave(c, m);
            break;
    }
    // Both results bypass the timer and placement steps below. Skip stays inside this function and
    // becomes Next for the caller, while EndFrame is passed on.
    if (step == Step::EndFrame || step == Step::Skip) return step == Step::Skip ? Step::Next : step;
    // Below 0 the timer measures the attack, above 0 the cool-down, and at 0 the monster is ready.
    // An attack started at -1 reaches -31 after 30 counts, is set to coolDown and then runs down
    // to 0.
    if (m.attackTimer != 0) {
        --m.attackTimer;
        if (m.attackTimer < -30) m.attackTimer = MonsterCatalogue(m.kind).coolDown;
    }
    if (m.armature) m.armature->setScaleX(static_cast<float>(m.dir));
    if (m.hpBarFrame) m.hpBarFrame->setPosition(m.x, m.y + m.height + 50);
    if (m.effectSprite) m.effectSprite->setPosition(m.x, m.y);
    return Step::Next;
}

}  // namespace monster_stages

// -------------------------------------------------------------------------------------------------
// Flying pieces.
// -------------------------------------------------------------------------------------------------

void CGameControler::MonsterAttackRun() {
    // Walks by index because pieces are erased on the way. A positive timer means waiting to be
    // launched; after that the same timer counts below zero as the piece's age in the branches
    // that use it.
    size_t i = 0;
    while (i < m_vChoppers.size()) {
        Chopper& p = *m_vChoppers[i];
        bool remove = false;
        if (p.timer > 0) {
            // 1. Waiting to be launched.
            if (--p.timer == 0) {
                p.launched = 1;
                if (p.sprite) p.sprite->setVisible(true);
                if (p.thrower == 6) {
                    // A dropped grenade first hops up a little: its steps are 1.6, 0.8 and 0
                    // before it begins to fall.
                    p.vx = 0;
                    p.vy = 1.6f;
                    p.gravity = 0.8f;
                } else if (p.thrower == 12) {
                    float dx = m_fHeroX - p.x;
                    const float dy = m_fHeroY + 44 - p.y;
                    // Keeps the distance above zero when the piece is launched right at the aim
                    // point. The aim is 44 over the hero's feet, half his height; 30 across and 40
                    // up give a length of 50 and a speed of 6 and 8.
                    if (std::fabs(dx) < 0.5f) dx = dx < 0 ? -1.0f : 1.0f;
                    const float len = std::sqrt(dx * dx + dy * dy);
                    p.vx = 10 * dx / len;
                    p.vy = 10 * dy / len;
                } else if (p.thrower == 1) {
                    GameApp::AudioPlayEffect("MS/Monster/male/chopper.mp3");
                    const float h = MonsterCatalogue(1).height;
                    // Works out an arc. H is the climb, at least 100: with gravity 0.8 that takes
                    // about 15.8 frames and needs a starting vy of about 12.6.
                    const float H = std::max(100.0f, m_fHeroY + 188 - p.y - 1.2f * h);
                    const float up = std::sqrt(2 * H / 0.8f);
                    p.vy = 0.8f * up;
                    const float D = std::max(0.0f, H + p.y + 1.2f * h - m_fHeroY - 88);
                    const float down = std::sqrt(2 * D / 0.8f);
                    // Divides the distance to the hero by the frames of climb and fall. With 15.8
                    // up and 10 down, a hero 258 away gives a vx of 10. He is not followed after
                    // the launch.
                    p.vx = (m_fHeroX - p.x) / std::max(1.0f, up + down);
                    p.gravity = 0.8f;
                }
            }
        } else if (p.thrower == 13) {
            // 2. A boss's shock wave.
            --p.timer;
            // The wave can hit in the 15 frames from -37 to -51. Here armed means the hit is still
            // to come, and clearing it limits the wave to one hit.
            if (p.timer >= -51 && p.timer < -36 && p.armed && HitsHero(*this, p)) {
                p.armed = 0;
                BeAttack(p.power, 0);
            }
            remove = p.timer < -90;
        } else if (p.thrower == -1) {
            // 3. A body part of a burst monster.
            if (p.power == 0 || p.y < 0) --p.timer;
            p.rotation += static_cast<float>(p.dir * p.power);
            p.x += p.vx;
            p.y += p.vy;
            p.vy = std::max(p.vy - p.gravity, -10.0f);
            if (CheckInWall(p.x, p.y, 6, 18)) {
                p.vx /= 3;
                p.y -= p.vy;
                p.vy = -p.vy / 3;
                // A landing at vy -9 leaves 3, under 5, so the part stops moving and turning.
                if (p.vy < 5) p.vx = p.vy = p.gravity = 0, p.power = 0;
            }
            remove = p.timer < -15;
        } else if (p.thrower == 6 && (p.armed || p.resting)) {
            // 4. A grenade on the ground or exploding.
            --p.timer;
            if (p.armed && p.timer < -p.endTime)
                remove = true;
            else if (!p.armed && p.resting && p.timer < -100)
                Explode(p, true);
        } else if (p.thrower == 10 || p.thrower == 12 || p.thrower == 14) {
            // 5. A straight bullet.
            --p.timer;
            p.x += p.vx;
            p.y += p.vy;
            // A bullet ends after 160 frames of flight, or when it is more than 900 across or 480
            // up or down from the hero. The hero is tested before the walls, so a bullet touching
            // both still hurts him.
            if (p.timer < -160 || std::fabs(p.x - m_fHeroX) > 900 || std::fabs(p.y - m_fHeroY) > 480) {
                remove = true;
            } else if (HitsHero(*this, p)) {
                BeAttack(p.power, 0);
                remove = true;
            } else if (CheckInWall(p.x, p.y, p.width / 2, p.height)) {
                remove = true;
            }
        } else if (!p.armed) {
            // 6. Everything else in flight.
            p.x += p.vx;
            p.y += p.vy;
            p.vy = std::max(p.vy - p.gravity, -10.0f);
            if (HitsHero(*this, p)) {
                BeAttack(p.power, 0);
                // A grenade stays in the list to play its explosion. Explode sets armed, which
                // moves it out of this branch, so it cannot hit a second time.
                if (p.thrower == 6)
                    Explode(p, false);
                else
                    remove = true;
            } else if (CheckInWall(p.x, p.y, 13, 18)) {
                if (p.thrower == 1) {
                    remove = true;
                } else if (p.thrower == 8) {
                    if (engine::Node* world = m_pFrontground ? m_pFrontground->GetWorld() : nullptr) {
                        // The splash is independent of the piece, which is removed right away; its
                        // callback takes it off the map.
                        if (auto splash = common::CreateAnimation(
                                "Animation/boss2skill1/b1.png", {p.x, p.y}, {0.5f, 0.24f},
                                "Animation/boss2skill1/b", 6, {}, false, false, 0.1f,
                                [](engine::Node* n) { n->removeFromParent(true); }))
                            world->addChild(splash, 3, -1);
                    }
                    remove = true;
                } else {
                    if (p.thrower == 6) Bounce(*this, p);
                    if (p.sprite) {
                        p.sprite->setPosition(p.x, p.y);
                        p.sprite->setRotation(p.rotation);
                    }
                    return;
                }
            } else if (p.thrower == 1) {
                // A cleaver in flight makes a full turn every 12 frames.
                p.rotation -= 30;
            }
        }
        if (remove) {
            m_vChoppers.erase(m_vChoppers.begin() + static_cast<std::ptrdiff_t>(i));
            // After the erase the next piece sits at index i, so i is not advanced. p no longer
            // refers to a live piece, and continue keeps the code below from touching it.
            continue;
        }
        if (p.sprite) {
            p.sprite->setPosition(p.x, p.y);
            p.sprite->setRotation(p.rotation);
        }
        ++i;
    }
}
