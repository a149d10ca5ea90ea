// The bosses' own fights inside the monster pass, and the part-by-part damage of the siege boss.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/armature/armature.h"
#include "engine/core/actions.h"
#include "engine/nodes/sprite.h"
#include "engine/platform/random.h"
#include "game/app/game_app.h"
#include "game/battle/bosses.h"
#include "game/battle/game_controler.h"
#include "game/battle/map_layers.h"
#include "game/battle/monsters.h"
#include "game/ui/common.h"

using monster_stages::Step;

namespace {

// At exactly the hero's x the old facing stays, so dir is not set to 0; the fights multiply
// offsets and speeds by it.
void FaceHero(const CGameControler& c, MonsterInfomation& m) {
    if (c.m_fHeroX > m.x)
        m.dir = 1;
    else if (c.m_fHeroX < m.x)
        m.dir = -1;
}

// A boss's blow: halved while weakened; a frozen boss's blow lands nothing and ends the pass.
Step Hurt(CGameControler& c, const MonsterInfomation& m, int damage) {
    // The fights store the returned step and finish their frame, so their timers go on even when a
    // frozen boss's blow lands nothing. The halving is an integer one: a weakened boss's 15 lands
    // as 7.
    if (m.skillState == 2) return Step::EndFrame;
    c.BeAttack(m.skillState == 13 ? damage / 2 : damage, 0);
    return Step::Next;
}

// A blow of the kind's catalogue damage (its own halving when weakened).
Step HurtCatalogue(CGameControler& c, const MonsterInfomation& m) {
    if (m.skillState == 2) return Step::EndFrame;
    c.BeAttack(c.HeroDamage(m), 0);
    return Step::Next;
}

// A movement started only when it changes.
void Show(MonsterInfomation& m, int anim, int movement, int frames) {
    // The guard is m.anim, not the movement on screen. Code that plays a movement directly has to
    // set anim too, or the next Show may be skipped; FinalBoss sets it to -1 so that the next Show
    // starts its movement in any case.
    if (m.anim == anim) return;
    m.anim = anim;
    CGameControler::PlayMonster(m, movement, frames, engine::kLoopFromFile);
}

// The map's tile map, where the bosses' effects and throws are drawn.
engine::Node* World(CGameControler& c) {
    return c.m_pFrontground ? c.m_pFrontground->GetWorld() : nullptr;
}

// A frame animation on the tile map at z 3 (null without a map or a first frame).
engine::RefPtr<engine::Sprite> Effect(CGameControler& c, const std::string& prefix, int frames,
                                      engine::Vec2 at, engine::Vec2 anchor, bool loop, bool removeAtEnd) {
    engine::Node* world = World(c);
    if (!world) return nullptr;
    engine::RefPtr<engine::Sprite> s = common::CreateAnimation(
        prefix + "1.png", at, anchor, prefix, frames, {}, loop, false, 0.1f,
        removeAtEnd ? common::AnimationCallback([](engine::Node* n) { n->removeFromParent(true); })
                    : nullptr);
    // Once added, the sprite stays on the map until it is removed. The returned reference is for
    // callers that have to remove or change it later, as the beams do.
    if (s) world->addChild(s, 3, -1);
    return s;
}

// A boss's thrown piece, shot or eruption, put on the flying-piece list. Its power is halved while
// the boss is weakened, like the boss's own blows.
Chopper& Throw(CGameControler& c, const MonsterInfomation& m, int thrower, int power, float x, float y) {
    auto p = std::make_unique<Chopper>();
    p->thrower = thrower;
    p->power = m.skillState == 13 ? power / 2 : power;
    p->x = x;
    p->y = y;
    p->dir = m.dir;
    c.m_vChoppers.push_back(std::move(p));
    // The reference is to the piece itself, not to its slot in the list, so it stays valid when
    // the list grows. It ends with the piece, so use it only to finish the set-up in the same
    // frame.
    return *c.m_vChoppers.back();
}

// A straight shot (thrower 14), launched at once with the picture `image`.
Chopper& Shot(CGameControler& c, const MonsterInfomation& m, const char* image, int power, float x, float y,
              float vx, float vy) {
    Chopper& p = Throw(c, m, 14, power, x, y);
    p.vx = vx;
    p.vy = vy;
    p.width = p.height = 10;
    p.armed = 1;
    p.launched = 1;
    p.timer = 0;
    // Throw copied the boss's facing, but a shot faces the way it flies: the ghosts of FinalBoss
    // fire in both directions at once, whichever way the boss looks.
    p.dir = vx < 0 ? -1 : 1;
    // Without a map or a picture the shot is still on the list and still has its power, only with
    // no sprite; callers must test p.sprite before they turn or scale it.
    if (engine::Node* world = World(c)) {
        if (engine::RefPtr<engine::Sprite> s = engine::Sprite::create(image)) {
            s->setPosition(x, y);
            world->addChild(s, 3, -1);
            p.sprite = s;
        }
    }
    return p;
}

// The velocity of speed `speed` from (x, y) toward (tx, ty) the way the plane aims: along the
// slope, x toward its facing, y down unless it is below the target. A target straight above or
// below counts as one point aside (the slope would divide by zero).
engine::Vec2 PlaneAim(float x, float y, float tx, float ty, int dir, float speed) {
    float dx = x - tx;
    if (std::fabs(dx) < 0.5f) dx = dx < 0 ? -1.0f : 1.0f;
    // Plane at (500, 300), target (200, 75), dir -1, speed 6: the slope is 225 / 300 = 0.75, vx is
    // -sqrt(36 / 1.5625) = -4.8 and vy is -3.6, which together have length 6 again.
    const float slope = (y - ty) / dx;
    const float vx = static_cast<float>(dir) * std::sqrt(speed * speed / (slope * slope + 1));
    const float vy = std::fabs(slope * vx);
    return {vx, y >= ty ? -vy : vy};
}

// The rotation (degrees, clockwise) that turns a picture mirrored by `dir` along (vx, vy).
float AlongFlight(float vx, float vy, int dir) {
    constexpr float kDegrees = 180.0f / 3.14159265358979f;
    // The mirroring already shows left or right, so the angle is taken from |vx| and only its sign
    // follows dir. For vx 4.8 and vy -3.6 it is about 37 degrees, clockwise for a plane facing
    // right; facing left gives -37, so the nose points down both times.
    return -static_cast<float>(dir) * std::atan2(vy, std::fabs(vx)) * kDegrees;
}

// Kind 5: walks up and smashes, every so often a charge across the arena.
Step ChargingBrute(CGameControler& c, MonsterInfomation& m) {
    // bossTimer1 is the wait before a charge while positive and the charge itself while negative;
    // bossTimer3 does the same for the smash. bossTimer2 is the fixed length both are restarted
    // from. Here they stop at 0, and only the branches below take them under it.
    if (m.bossTimer1 > 0) --m.bossTimer1;
    if (m.bossTimer3 > 0) --m.bossTimer3;
    const float dx = std::fabs(m.x - c.m_fHeroX);
    const bool near = std::fabs(m.y - c.m_fHeroY) < 44;
    const bool touching = near && dx < 40;
    Step step = Step::Next;
    // A charge keeps bossTimer1 negative, so a smash that falls due meanwhile waits at 0 until the
    // charge is over. During the smash bossTimer1 can reach 0 but not pass it, so the two do not
    // overlap.
    if (m.bossTimer3 < 1 && m.bossTimer1 >= 0) {
        // The smash.
        --m.bossTimer3;
        switch (m.bossTimer3) {
            case -1:
                m.anim = 1;
                CGameControler::PlayMonster(m, 1, 30, engine::kLoopOnce);
                break;
            case -10: {
                const float at = m.x + m.dir * m.halfWidth / 2;
                if (std::fabs(m.y - c.m_fHeroY) < 88 &&
                    std::fabs(m.x - c.m_fHeroX - m.dir * m.halfWidth / 2) < 40)
                    step = HurtCatalogue(c, m);
                c.m_iShake = 40;
                if (engine::Node* world = c.m_pFrontground ? c.m_pFrontground->GetWorld() : nullptr) {
                    if (engine::RefPtr<engine::Sprite> s =
                            engine::Sprite::create("Animation/boss1skill2/1.png")) {
                        s->setAnchorPoint({0.5f, 0.2f});
                        s->setPosition(at, m.y);
                        world->addChild(s, 3, -1);
                        common::RunNewAnimation(s.get(), "Animation/boss1skill2/", 6, {0, 0, 220, 181}, false,
                                                false, 0.1f,
                                                [](engine::Node* n) { n->removeFromParent(true); });
                    }
                }
                break;
            }
            case -20:
                c.m_iSummonRequest = 5;  // the rock rain
                break;
            case -45:
                // The smash takes 45 frames, and the next one comes after five times the wait
                // before a charge.
                m.bossTimer3 = m.bossTimer2 * 5;
                break;
            default:
                break;
        }
    } else if ((dx <= 100 || m.attackTimer < 0) && (touching || m.bossTimer1 >= 1)) {
        if (m.bossTimer1 < 0) {
            if (touching) {
                // A frozen boss leaves before anything changes, so its charge is not used up by
                // touching the hero.
                if (m.skillState == 2) return Step::EndFrame;
                c.m_iSpeedDiv = 2;
                // Running into the hero ends the charge early: the full wait starts again, and the
                // blow cannot repeat on the next frame although the two still touch.
                m.bossTimer1 = m.bossTimer2;
                m.attackTimer = -20;
                m.anim = 5;
                CGameControler::PlayMonster(m, 5, 30, engine::kLoopOnce);
                step = Hurt(c, m, 20);
                c.m_iKnockBack = 50;
                c.m_fVy = 4;
            } else if (m.attackTimer >= 0) {
                m.flinches = 0;
                if (dx > 10) c.MonsterMoveCommon(m, false, 3.5f);
            }
        } else {
            FaceHero(c, m);
            if (!touching) {
                if (m.attackTimer >= 0) {
                    m.flinches = 1;
                    c.MonsterMove(m, 0, false);
                }
            } else {
                c.m_iSpeedDiv = m.skillState == 2 ? 1 : 2;
                // The swing starts at -1 and strikes when attackTimer is seen at -30. This
                // function does not count attackTimer down, so the swing depends on the count
                // being kept elsewhere in the monster pass.
                if (m.attackTimer == 0) {
                    m.attackTimer = -1;
                    m.anim = 1;
                    CGameControler::PlayMonster(m, 2, 50, engine::kLoopOnce);
                } else if (m.attackTimer == -30 && near && dx < m.halfWidth + 40) {
                    step = HurtCatalogue(c, m);
                }
            }
        }
    } else if (m.bossTimer1 > 0) {
        if (dx > 10) FaceHero(c, m);
        m.flinches = 1;
        c.MonsterMove(m, 0, false);
    } else {
        // The charge: runs on past the hero, then turns back to walking.
        --m.bossTimer1;
        // The facing is not renewed here with FaceHero, unlike in the walk, because the test below
        // needs to see the hero fall behind the running boss.
        m.flinches = 0;
        if (m.bossTimer1 == -1) CGameControler::PlayMonster(m, 3, 30, engine::kLoopOnce);
        if (m.bossTimer1 == -20) CGameControler::PlayMonster(m, 4, 30, engine::kLoopForever);
        if (dx > 10) c.MonsterMoveCommon(m, false, 7);
        // The charge is held here until the boss has passed the hero: -21 becomes -23, the next
        // frame's -24 becomes -23 again, and so on. With the hero behind, the timer jumps to -26,
        // out of the range, and runs on for 60 frames to -86, where the charge ends.
        if (m.bossTimer1 <= -21 && m.bossTimer1 >= -24) {
            const bool heroBehind = (c.m_fHeroX - m.x) * m.dir < 0;
            m.bossTimer1 = heroBehind ? -26 : -23;
        }
        if (m.bossTimer1 < -85) {
            m.bossTimer1 = m.bossTimer2;
            m.attackTimer = -20;
            m.anim = 5;
            CGameControler::PlayMonster(m, 0, 30, engine::kLoopFromFile);
        }
    }
    // The world x of the screen's left edge. The boss is kept 50 points inside the 800-point
    // screen: with the hero at 1000 and m_fScreenX 400 the edge is 600 and the boss stays between
    // 650 and 1350.
    const float left = c.m_fHeroX - c.m_fScreenX;
    m.x = std::clamp(m.x, left + 50, left + 750);
    if (m.armature) m.armature->setPositionX(m.x);
    return step;
}

// Kind 8's beams: the frames, where they stand beside the boss, anchor and scale, by part.
struct Beam {
    const char* prefix;
    int frames;
    // Offsets from the boss that are not multiplied by dir, so a beam lies to the left even when
    // the boss faces right. With the boss at x 1000 the first one is anchored at 530.
    float dx, dy;
    engine::Vec2 anchor;
    float scaleX, scaleY;
};
// The index is the part number of SiegeBoss, 0 to 2 for partArmature1 to partArmature3, and the
// same index is used for m_pBeamEffects.
constexpr Beam kBeams[3] = {{"Animation/boss2skill1/1/", 5, -470, 53, {0.06f, 0.21f}, 1, 1.5f},
                            {"Animation/boss2skill1/2/", 5, -421, 60, {0.06f, 0.21f}, 0.85f, 1.5f},
                            {"Animation/fire/", 4, -485, 93, {0, 0.14f}, 1.2f, 2}};

void RemoveBeam(CGameControler& c, int part) {
    // An empty slot is fine, so this can be called both before a new beam is lit and when a part
    // falls. The slot is emptied as well, or it would keep the removed sprite alive.
    engine::RefPtr<engine::Node>& beam = c.m_pBeamEffects[part];
    if (beam) beam->removeFromParent(true);
    beam.reset();
}

// Kind 8: never moves; its three parts stand beside it and follow its facing. Each part has a
// throw-or-strike timer and a beam timer; one attack runs at a time.
Step SiegeBoss(CGameControler& c, MonsterInfomation& m) {
    FaceHero(c, m);
    c.BossPrisonStep();
    engine::Armature* body[3] = {m.partArmature1.get(), m.partArmature2.get(), m.partArmature3.get()};
    const bool alive[3] = {m.partAlive1 != 0, m.partAlive2 != 0, m.partAlive3 != 0};
    constexpr float kPartAt[3][2] = {{-53, 62}, {-10, 66}, {20, 66}};
    for (int i = 0; i < 3; ++i) {
        // A fallen part is no longer moved or turned; it stays where it was when it fell.
        if (!body[i] || !alive[i]) continue;
        body[i]->setPosition(m.x + kPartAt[i][0] * m.dir, m.y + kPartAt[i][1]);
        body[i]->setScaleX(static_cast<float>(m.dir));
    }
    auto play = [&](int part, int movement, int frames) {
        if (body[part]) body[part]->animation().playByIndex(movement, -1, frames, engine::kLoopFromFile);
    };
    // Timers 0..2 throw or strike, 3..5 fire the beams; timer i belongs to part i mod 3.
    int* timers[6] = {&m.bossTimer1, &m.bossTimer2, &m.bossTimer3,
                      &m.bossTimer4, &m.bossTimer5, &m.bossTimer6};
    // bossPhase is 0 between attacks. Then all the timers of the standing parts run; during an
    // attack they stand still and only the attack's own timer goes on, at the end of this
    // function.
    if (m.bossPhase == 0)
        for (int i = 0; i < 6; ++i)
            if (alive[i % 3]) --*timers[i];
    int attack = -1;
    // The first timer at 0 or below owns the frame. Nothing here asks whether its part still
    // stands, so BossPartHit has to lift a fallen part's timers above 0.
    for (int i = 0; i < 6 && attack < 0; ++i)
        if (*timers[i] <= 0) attack = i;
    if (attack < 0) return Step::Next;
    int& t = *timers[attack];
    const int part = attack % 3;
    const float heroLeft = m.x - c.m_fHeroX;
    Step step = Step::Next;
    if (attack < 3) {
        if (t == 0) {
            // The distance is judged once, when the attack starts, and bossPhase remembers the
            // choice: 1 is the strike, 2 the throw. A hero who moves afterwards meets the attack
            // already chosen.
            const bool far = std::fabs(c.m_fHeroX - m.x) >= 150;
            m.bossPhase = far ? 2 : 1;
            play(part, far ? 4 : 1, 30);
        } else if (t == -18 && m.bossPhase == 1) {
            // The reach is tested again on the striking frame, 18 frames after the start, so the
            // hero can still step out of it.
            if (std::fabs(c.m_fHeroX - m.x) < 150 && std::fabs(c.m_fHeroY - m.y) < 120) step = Hurt(c, m, 15);
        } else if (t == -18 && m.bossPhase == 2) {
            // A piece dropped on the hero from above the screen.
            Chopper& p = Throw(c, m, 8, 20, c.m_fHeroX, 500);
            p.gravity = 0.8f;
            p.width = p.height = 30;
            p.launched = 1;
            p.timer = 0;
            p.sprite = Effect(c, "Animation/boss2skill1/a", 4, {p.x, p.y}, {0.5f, 0.5f}, true, false);
        } else if (t < -40) {
            m.bossPhase = 0;
            play(part, 0, 60);
            constexpr int kBase[3] = {70, 70, 80}, kSpread[3] = {30, 50, 60};
            // The first part draws 70 + 0..29 + 1, that is 71 to 100, and the count-down at the
            // end makes it 70 to 99 frames until its next attack.
            t = kBase[part] + engine::randomMod(kSpread[part]) + 1;  // the fall below comes first
        }
    } else {
        if (t == 0) {
            m.bossPhase = 1;
            play(part, 2, 60);
        } else if (t == -20) {
            play(part, 3, 60);
            // Clears the slot first, so that a beam left from before cannot stay on the map
            // without a reference to it.
            RemoveBeam(c, part);
            const Beam& b = kBeams[part];
            if (engine::RefPtr<engine::Sprite> s =
                    Effect(c, b.prefix, b.frames, {m.x + b.dx, m.y + b.dy}, b.anchor, true, false)) {
                s->setFlipX(true);
                s->setScaleX(b.scaleX);
                s->setScaleY(b.scaleY);
                c.m_pBeamEffects[part] = s;
            }
        } else if (t < -80) {
            m.bossPhase = 0;
            RemoveBeam(c, part);
            play(part, 0, 60);
            constexpr int kBase[3] = {300, 350, 400};
            t = kBase[part] + engine::randomMod(50) + 1;
        }
        // The first two beams catch a hero standing in them: slowed, or held in the prison.
        if (t < -20 && m.bossPhase == 1 && part < 2 && heroLeft > 140 && heroLeft < 410) {
            // This return also skips the count-down below, so the beam does not age while the boss
            // is frozen and the hero stands in it.
            if (m.skillState == 2) return Step::EndFrame;
            m.bossPhase = 2;
            if (part == 0) {
                c.m_iSlowFrames = 450;
            } else {
                c.m_bInPrison = true;
                c.m_iBossPrisonFrames = 250;
                c.CreateInPrisonPlist();
            }
        }
    }
    --t;
    return step;
}

// Kind 12: shots and ground eruptions from the ground, pounces from the air; it can only be hurt
// while it attacks, and the damage it takes in its ground stance sends it up into the air.
Step LeapingBoss(CGameControler& c, MonsterInfomation& m) {
    FaceHero(c, m);
    // The stance decides what the borrowed timers mean. On the ground budget is what is left
    // before the boss must rise; in the air it only marks that the landing movement of a pounce
    // has started, which is why it is filled up again on the return to the ground.
    int& budget = m.bossTimer1;
    int& t = m.bossTimer2;
    int& skill = m.bossTimer3;
    int& count = m.bossTimer4;
    // bossTimer6 holds the floor height, not a count; rises and landings are measured from it.
    const float ground = static_cast<float>(m.bossTimer6);
    auto play = [&m](int movement, int loop) {
        m.anim = movement;
        CGameControler::PlayMonster(m, movement, -1, loop);
    };
    // Up to `top`, 10 points a frame; true in the frame it gets there.
    auto rise = [&m](float top) {
        // True only on the frame of arrival, as it returns false once the boss is at the top, so a
        // movement tied to it is started once. From the ground to 480 above it takes 48 frames.
        if (m.y >= top) return false;
        m.y = std::min(top, m.y + 10);
        return m.y >= top;
    };
    // Down to the ground, 10 points a frame; true in the frame it lands.
    auto sink = [&m, ground] {
        if (m.y <= ground) return false;
        m.y = std::max(ground, m.y - 10);
        return m.y <= ground;
    };
    // Counted before the tests: a branch that sets t to 1 gets its next decision on the very next
    // frame, and one that sets 100 gets it after 99 idle frames.
    --t;
    Step step = Step::Next;
    if (t >= 1) {
        // Waiting for the next decision.
    } else if (m.bossFlag3 == 0) {
        if (t == 0) {
            // The budget is looked at only between attacks, so a shot or a row of eruptions in
            // progress is finished first. Otherwise a row of shots is followed by one row of
            // eruptions, and then a new row of shots is drawn.
            if (budget < 0) {
                skill = 2;
                m.hittable = 1;
                play(12, engine::kLoopFromFile);
            } else if (skill == 0 && count >= 1) {
                m.hittable = 1;
                --count;
                play(5, engine::kLoopFromFile);
            } else if (skill == 0) {
                skill = 1;
                m.hittable = 1;
                play(6, engine::kLoopFromFile);
            } else if (skill == 1) {
                // No attack of its own: it draws 3 to 5 shots, and the first one starts on the
                // next frame.
                t = 1;
                skill = 0;
                count = 3 + engine::randomMod(3);
            }
        } else if (skill == 0) {
            if (t == -20) {
                Chopper& p = Throw(c, m, 12, c.HeroDamage(m), m.x + 40.0f * m.dir, m.y + 146);
                p.timer = 5;
                p.width = p.height = 40;
                p.sprite = Effect(c, "Animation/boss3skill1/", 4, {p.x, p.y}, {0.5f, 0.5f}, true, false);
                if (p.sprite) p.sprite->setVisible(false);
            } else if (t == -70) {
                // count was lowered when the shot began, so 0 means that this was the last one.
                // Then the boss rests and cannot be hurt; after any other shot the next one
                // follows at once.
                if (count == 0) {
                    t = 100;
                    m.hittable = 0;
                    play(4, engine::kLoopForever);
                } else {
                    t = 1;
                }
            }
        } else if (skill == 1) {
            if (t == -20) {
                count = 3 + engine::randomMod(3);
                play(7, engine::kLoopForever);
            } else if (t < -20 && count >= 1 && (t + 20) % 40 == 0) {
                --count;
                Chopper& p = Throw(c, m, 13, c.HeroDamage(m), c.m_fHeroX, ground);
                p.width = 90;
                p.height = 100;
                p.armed = 1;
                p.launched = 1;
                p.timer = 0;
                p.sprite = Effect(c, "Animation/boss3skill2/", 10, {p.x, p.y}, {0.5f, 0.2f}, false, false);
            } else if (t < -20 && count == 0) {
                t = 100;
                m.hittable = 0;
                play(4, engine::kLoopForever);
            }
        } else if (skill == 2) {
            // Up out of the screen and down again into the air stance.
            if (t == -25) {
                play(10, engine::kLoopForever);
            } else if (t <= -26 && t >= -99) {
                // The rise begins at -26 and needs 48 frames, so it arrives by -73. The second
                // condition starts the movement at -99 for a boss that has not arrived, unless it
                // is already playing.
                if (rise(ground + 480) || (t == -99 && m.anim != 0)) play(0, engine::kLoopForever);
            } else if (t < -100 && sink()) {
                m.bossFlag3 = 1;
                t = 100;
                // Two pounces: the air decisions find count at 2, then 1, then 0, and the 0 sends
                // the boss back to the ground stance.
                count = 2;
            }
        }
    } else {
        if (t == 0) {
            if (count < 1) {
                // hittable was set to 1 when the boss rose and nothing in the air stance clears it
                // before this return, so it can be hurt between the pounces as well.
                skill = 1;
                play(11, engine::kLoopFromFile);
            } else {
                budget = 0;
                skill = 0;
                --count;
                play(1, engine::kLoopFromFile);
            }
        } else if (skill == 0) {
            // The pounce: up, over the hero, down on him.
            if (t == -20) {
                // With this first step and 49 more frames of rising, a pounce that starts on the
                // ground reaches 500 above it; the limit of 600 below does not come into play.
                m.y += 10;
                budget = 0;
                m.bossTimer7 = 0;  // the pounce's hit mark (the rock-drop flag is the monster pass's)
                play(2, engine::kLoopForever);
            } else if (t <= -21 && t >= -69) {
                rise(ground + 600);
            } else if (t == -70) {
                // Moved while it is high above, and just once: the fall keeps this x, so the hero
                // can run out from under it.
                m.x = c.m_fHeroX;
            } else if (t < -70) {
                // Landing sets t to 50 but does not leave the branch, so the hit test below still
                // runs on the landing frame.
                if (sink()) t = 50;
                if (m.y < ground + 100 && budget == 0) {
                    budget = 1;
                    play(3, engine::kLoopFromFile);
                }
                if (m.bossTimer7 == 0 && std::fabs(m.x - c.m_fHeroX) < 100 &&
                    std::fabs(m.y - c.m_fHeroY) < m.height / 2 + 44) {
                    // Marked before the blow, so a pounce that meets the hero while the boss is
                    // frozen is used up too.
                    m.bossTimer7 = 1;  // once per pounce
                    step = HurtCatalogue(c, m);
                }
            }
        } else if (skill == 1) {
            // Back to the ground stance.
            if (t == -25) {
                play(10, engine::kLoopForever);
            } else if (t <= -26 && t >= -99) {
                // hittable doubles as the mark that the boss has not arrived yet. It is cleared on
                // arrival, and the test at -99 then does not start the movement a second time.
                if (rise(ground + 480) || (t == -99 && m.hittable)) {
                    m.hittable = 0;
                    play(4, engine::kLoopForever);
                }
            } else if (t < -100 && sink()) {
                m.bossFlag3 = 0;
                // A full budget for the new ground stance; without it the first ground decision
                // could send the boss straight up again.
                budget = 5000;
                t = 200;
                skill = 0;
                count = 3 + engine::randomMod(3);
            }
        }
    }
    if (m.armature) m.armature->setPosition(m.x, m.y);
    return step;
}

// Kind 14: never moves. It fights (stomps, swings) until its damage budget is spent, then calls
// monsters and planes in, unhittable, and waits until every one of them is gone.
Step FortressBoss(CGameControler& c, MonsterInfomation& m) {
    const float dx = std::fabs(m.x - c.m_fHeroX);
    const float dy = std::fabs(m.y - c.m_fHeroY);
    Step step = Step::Next;
    // bossTimer1 is the stage of the fight: 0 fighting, 1 to 14 the steps of the calling, -1
    // waiting. The waiting ends when one monster is left in the list, the boss itself.
    if (m.bossTimer1 == -1) {
        if (c.m_vMonsters.size() > 1) {
            Show(m, 1, 0, 30);
        } else {
            m.bossTimer1 = 0;
            m.hittable = 1;
        }
    } else if (m.bossTimer1 <= 0) {
        if (m.bossTimer3 < 1) {
            // The stomp, 2 or 3 in a row.
            if (m.bossTimer4 == 0) m.bossTimer4 = 2 + engine::randomMod(2);
            if (m.bossTimer3 == 0) {
                m.bossFlag2 = 1;
                m.anim = 11;
                CGameControler::PlayMonster(m, 10, 60, engine::kLoopFromFile);
            } else if ((m.bossTimer3 == -30 || m.bossTimer3 == -31) && m.bossFlag2 &&
                       std::fabs(m.y + 40 - c.m_fHeroY) < 42) {
                m.bossFlag2 = 0;
                step = Hurt(c, m, 30);
            } else if (m.bossTimer3 == -150) {
                --m.bossTimer4;
                // Lowered by one just below: 300 becomes 299 frames until the next row, and 1
                // becomes 0, which starts the next stomp on the following frame.
                m.bossTimer3 = m.bossTimer4 == 0 ? 300 : 1;
            }
            --m.bossTimer3;
        } else {
            if (m.bossTimer2 > 0) --m.bossTimer2;
            // The order matters. A swing in progress holds back the count toward the stomp and the
            // look at the budget, so neither can cut it short. It starts with the hero within 320
            // and strikes 29 frames later within 350, so backing off by a few points is not
            // enough.
            if (m.bossTimer2 < 0) {
                if (m.bossTimer2 == -30 && dx < 350 && dy < 100) step = Hurt(c, m, 30);
                if (m.bossTimer2 < -60) m.bossTimer2 = 400;
                --m.bossTimer2;
            } else if (m.bossTimer2 == 0 && dx < 320) {
                m.bossTimer2 = -1;
                m.anim = 2;
                CGameControler::PlayMonster(m, 1, 60, engine::kLoopFromFile);
            } else if (m.bossTimer5 >= 0) {
                --m.bossTimer3;
                Show(m, 1, 0, 30);
            } else {
                m.bossTimer1 = 1;  // the budget is spent: the calling begins
            }
        }
    } else {
        // Calling, step bossTimer1 of 14: monsters (1..8), the mini-boss (9), planes (10..14).
        m.hittable = 0;
        const int call = m.bossTimer1;
        // Each step lasts 71 frames: the count falls from 71, the movement starts at 70, the
        // request goes out at 60, and at 0 the next step begins.
        --m.bossTimer6;
        if (m.bossTimer6 == 70) {
            // The monsters and the mini-boss share anim 3, and each plane has its own: call 10
            // gives anim 4 and movement 3, call 14 gives anim 8 and movement 7.
            m.anim = call <= 9 ? 3 : call - 6;
            CGameControler::PlayMonster(m, m.anim - 1, 30, engine::kLoopFromFile);
        } else if (m.bossTimer6 == 60) {
            // These are request codes, as is the 5 for the rock rain, and not the kinds Behave
            // goes by: 17 asks for a plane, which fights as kind 16. There is one request slot, so
            // a second request in the same frame would overwrite the first.
            constexpr int kWalkers[3] = {3, 4, 8};
            // Where each plane appears, as an offset from the boss; the row is call - 10, so there
            // must be one for every plane step.
            constexpr int kPlanes[5][2] = {{-48, 125}, {17, 113}, {-57, 97}, {20, 140}, {-12, 143}};
            const int x = static_cast<int>(m.x), y = static_cast<int>(m.y);
            if (call <= 8) {
                c.m_iSummonRequest = kWalkers[engine::randomMod(3)];
                c.m_iSummonX = x - 170;
                c.m_iSummonY = y;
            } else if (call == 9) {
                c.m_iSummonRequest = 16;
                c.m_iSummonX = x - 170;
                c.m_iSummonY = y;
            } else {
                c.m_iSummonRequest = 17;
                c.m_iSummonX = x + kPlanes[call - 10][0];
                c.m_iSummonY = y + kPlanes[call - 10][1];
            }
        } else if (m.bossTimer6 <= 0) {
            m.bossTimer6 = 71;
            if (++m.bossTimer1 > 14) {
                m.bossTimer1 = -1;
                // The budget for the next round of fighting is set here, although the fight starts
                // only when the called monsters are gone.
                m.bossTimer5 = 11000;
            }
        }
    }
    if (m.armature) m.armature->setPosition(m.x, m.y);
    return step;
}

// Kind 16, the plane kind 14 calls in: rises, cruises and fires at the hero; badly hit, it dives
// at him and blows up.
Step Plane(CGameControler& c, MonsterInfomation& m) {
    FaceHero(c, m);
    const bool damaged = m.hp <= 160;
    bool approaching = false;
    // The plane holds its distance: it closes in one point a frame until it is within bossTimer7 +
    // 200 of the hero, and not while it is firing.
    if (!damaged && std::fabs(m.x - c.m_fHeroX) > m.bossTimer7 + 200 && m.bossTimer3 > 0) {
        m.x += static_cast<float>(m.dir);
        Show(m, 1, 1, 40);
        approaching = true;
    }
    // bossTimer1 is the height still to climb, not a time: 100 means 50 frames at 2 points each. A
    // badly hit plane still completes the climb, but no plane fires during it.
    if (m.bossTimer1 >= 1) {
        m.y += 2;
        m.bossTimer1 = std::max(0, m.bossTimer1 - 2);
    } else if (!damaged) {
        const float cruise = static_cast<float>(m.bossTimer2);
        // Within one point the plane takes the exact height and draws a new one from 250 to 299.
        // Steps of one point could otherwise swing around a height that has a fraction.
        if (std::fabs(m.y - cruise) <= 1) {
            m.y = cruise;
            m.bossTimer2 = 250 + engine::randomMod(50);
        } else {
            m.y += m.y < cruise ? 1.0f : -1.0f;
        }
        if (m.bossTimer3 == 0) {
            m.anim = 2;
            CGameControler::PlayMonster(m, 2, 40, engine::kLoopFromFile);
        } else if (m.bossTimer3 == -10) {
            const engine::Vec2 v = PlaneAim(m.x, m.y, c.m_fHeroX, c.m_fHeroY + 40, m.dir, 6);
            Chopper& p = Shot(c, m, "bullet/5/1.png", 5, m.x, m.y, v.x, v.y);
            p.rotation = AlongFlight(v.x, v.y, m.dir);
            if (p.sprite) {
                p.sprite->setScaleX(static_cast<float>(m.dir));
                p.sprite->setRotation(p.rotation);
            }
        } else if (m.bossTimer3 == -30) {
            // Lowered by one below, so the next shot begins after 180 to 379 frames.
            m.bossTimer3 = 180 + engine::randomMod(200) + 1;
        }
        --m.bossTimer3;
    }
    if (!damaged) {
        if (!approaching && m.bossTimer3 > 0 && m.anim != 0) {
            m.anim = 0;
            CGameControler::PlayMonster(m, 0, 30, engine::kLoopFromFile);
        }
    } else {
        --m.bossTimer6;
        // bossTimer6 is the delay before the dive. The warning movement starts 49 frames ahead,
        // and the plane goes on climbing if its rise is not finished.
        if (m.bossTimer6 == 49) CGameControler::PlayMonster(m, 3, 30, engine::kLoopFromFile);
        if (m.bossTimer6 == 0) {
            CGameControler::PlayMonster(m, 4, 30, engine::kLoopFromFile);
            // The target and the velocity are fixed at this moment; the dive does not follow the
            // hero.
            m.bossTimer4 = static_cast<int>(c.m_fHeroX);  // the dive's target
            m.bossTimer5 = static_cast<int>(c.m_fHeroY);
            const engine::Vec2 v = PlaneAim(m.x, m.y, c.m_fHeroX, c.m_fHeroY + 40, m.dir, 10);
            m.paramX = v.x;
            m.paramY = v.y;
            if (m.armature) m.armature->setRotation(AlongFlight(v.x, v.y, m.dir));
        }
        if (m.bossTimer6 <= 0) {
            auto blowUp = [&] {
                m.skillState = 0;  // nothing holds a plane off its own explosion
                // A plane gets here with at most 160 health, so 200 is more than it has left. Both
                // callers return straight away and leave m alone after the blow.
                c.MonsterBeAttack(&m, 200, 1);
                return Step::Next;
            };
            const bool nearHero = std::fabs(m.x - c.m_fHeroX) < 70 && std::fabs(m.y - c.m_fHeroY) < 50;
            // The spot the hero was at when the dive began also sets the plane off, so one that he
            // has dodged does not simply fly on.
            const bool atTarget = std::fabs(m.x - m.bossTimer4) < 40 && std::fabs(m.y - m.bossTimer5) < 30;
            if (nearHero || atTarget) return blowUp();
            m.x += m.paramX;
            m.y += m.paramY;
            if (m.armature) m.armature->setPosition(m.x, m.y);
            // Off screen (where the culling would hide it) it blows up as well.
            const bool shown = c.SetVisible(m.armature.get(), m.x, m.y) &&
                               std::fabs(m.x - (c.m_fHeroX - c.m_fScreenX) - 400) < 420 &&
                               std::fabs(m.y - c.m_fHeroY) < 480;
            if (!shown) return blowUp();
        }
    }
    if (m.armature) m.armature->setPosition(m.x, m.y);
    return Step::Next;
}

// Kind 13: a gunner; at 15000 health and below its second form stands and no longer strikes big.
Step TwoFormGunner(CGameControler& c, MonsterInfomation& m) {
    FaceHero(c, m);
    const bool second = m.hp <= 15000;
    const float dx = std::fabs(m.x - c.m_fHeroX);
    Step step = Step::Next;
    // Falling to 15000 health drops a big strike even in the middle, because this branch asks for
    // the first form on every frame.
    if (!second && m.bossTimer1 < 1) {
        if (m.bossTimer1 == 0) {
            // bossTimer6 has two uses: -1 here means that the strike has not landed yet, and in
            // the shots below it counts the salvos to come. The strike puts it back to 0 when it
            // lands or ends.
            m.bossTimer6 = -1;
            const bool high = engine::randomMod(2) == 0;
            // The height of the strike above the boss's y, which must be within 80 of the hero. A
            // hero level with the boss is missed by 100 and hit by 40; to clear the low one he has
            // to be at least 120 up.
            m.bossTimer5 = high ? 100 : 40;
            m.anim = high ? 4 : 5;
            CGameControler::PlayMonster(m, m.anim - 1, 60, engine::kLoopFromFile);
        } else if (m.bossTimer1 <= -36 && m.bossTimer1 >= -44 && m.bossTimer6 == -1 &&
                   std::fabs(m.y + m.bossTimer5 - c.m_fHeroY) < 80) {
            m.bossTimer6 = 0;
            step = Hurt(c, m, 50);
        } else if (m.bossTimer1 < -80) {
            m.bossTimer6 = 0;
            m.bossTimer1 = 400;
        }
        --m.bossTimer1;
    } else if (m.bossTimer2 < 1) {
        if (m.bossTimer2 == 0) {
            // The drawn number is lowered only from the second salvo on, so a 2 gives three salvos
            // (2, 1, 0) and the row has 3 to 5 of them.
            m.bossTimer6 = m.bossTimer6 == 0 ? 2 + engine::randomMod(3) : m.bossTimer6 - 1;
            m.anim = second ? 10 : 6;
            CGameControler::PlayMonster(m, m.anim - 1, 30, engine::kLoopFromFile);
        } else if (m.bossTimer2 == -10) {
            const float d = static_cast<float>(m.dir);
            if (second) {
                Shot(c, m, "bullet/10/1.png", 10, m.x + 138 * d, m.y + 90, 8 * d, 0);
                Shot(c, m, "bullet/10/1.png", 10, m.x + 107 * d, m.y + 80, 8 * d, 0);
            } else {
                Shot(c, m, "bullet/10/1.png", 10, m.x + 129 * d, m.y + 113, 7.3f * d, -2.3f);
                Shot(c, m, "bullet/10/1.png", 10, m.x + 148 * d, m.y + 124, 7.3f * d, -2.3f);
            }
        } else if (m.bossTimer2 == -30) {
            // 1 becomes 0 just below, so the next salvo follows at once; 250 gives a pause of 249
            // frames in which the boss can walk or strike.
            m.bossTimer2 = m.bossTimer6 <= 0 ? 250 : 1;
        }
        --m.bossTimer2;
    } else {
        if (!second) {
            if (m.bossTimer1 > 0) --m.bossTimer1;
            --m.bossTimer3;  // the walk ends below -100
        }
        --m.bossTimer2;
        // Waits at 0 until the hero comes within 140; below 0 it is the close strike, which hits
        // at -20 if he is still there and then needs about 200 frames to be ready again.
        if (m.bossTimer4 != 0) --m.bossTimer4;
        if (m.bossTimer4 < 0) {
            if (m.bossTimer4 == -20 && dx < 140) step = Hurt(c, m, 30);
            if (m.bossTimer4 < -40) m.bossTimer4 = 200;
        } else if (m.bossTimer4 == 0 && dx < 140) {
            m.bossTimer4 = -1;
            m.anim = second ? 11 : 3;
            CGameControler::PlayMonster(m, m.anim - 1, 30, engine::kLoopFromFile);
        } else if (second || m.bossTimer3 > 0) {
            Show(m, second ? 9 : 1, (second ? 9 : 1) - 1, 30);
        } else {
            if (dx > 50) m.x += m.dir * static_cast<float>(MonsterCatalogue(m.kind).speed);
            Show(m, 2, 1, 30);
            // In the first form it stands while bossTimer3 is positive and walks while it runs
            // from 0 to below -100. Frames spent on shots or big strikes are not counted.
            if (m.bossTimer3 < -100) m.bossTimer3 = 200;
        }
    }
    if (m.armature) m.armature->setPosition(m.x, m.y);
    return step;
}

void RemoveLaser(CGameControler& c) {
    if (c.m_pLaser) {
        c.m_pLaser->stopAllActions();
        c.m_pLaser->removeFromParent(true);
    }
    // FinalBoss creates a laser only while this is empty, so a removed one that was still held
    // here would keep the next laser from appearing.
    c.m_pLaser.reset();
}

// Kind 17: laser, leap, heal with its ghosts, melee; its heal timer runs while it walks or stands.
Step FinalBoss(CGameControler& c, MonsterInfomation& m) {
    FaceHero(c, m);
    engine::Armature* ghosts[2] = {m.partArmature1.get(), m.partArmature2.get()};
    // The ghosts run on their own timer beside whatever the boss does. From 1000 down they appear,
    // and in each hundred they fire at 85 and 80, which makes 20 volleys of two shots; at 1 they
    // are hidden again.
    if (m.bossTimer6 > 0) {
        if (ghosts[0]) ghosts[0]->setScaleX(-1);
        if (ghosts[1]) ghosts[1]->setScaleX(1);
        if (m.bossTimer6 == 1000 || m.bossTimer6 == 1) {
            for (engine::Armature* g : ghosts) {
                if (!g) continue;
                g->setVisible(m.bossTimer6 == 1000);
                if (m.bossTimer6 == 1000) g->animation().playByIndex(9, -1, 50, engine::kLoopFromFile);
            }
        } else if (m.bossTimer6 % 100 == 60 || m.bossTimer6 % 100 == 0) {
            for (engine::Armature* g : ghosts)
                if (g)
                    g->animation().playByIndex(m.bossTimer6 % 100 == 60 ? 10 : 11, -1, 30,
                                               engine::kLoopFromFile);
        } else if (m.bossTimer6 % 100 == 80 || m.bossTimer6 % 100 == 85) {
            // The ghosts fire from both sides of the arena at once.
            Shot(c, m, "bullet/10/1.png", 10, m.spawnX - 658, m.y + 255, 7.8f, -2.3f);
            Shot(c, m, "bullet/10/1.png", 10, m.spawnX - 42, m.y + 255, -7.8f, -2.3f);
        }
        --m.bossTimer6;
    }
    const float dx = std::fabs(m.x - c.m_fHeroX);
    const float dy = std::fabs(m.y - c.m_fHeroY);
    Step step = Step::Next;
    // The order of these branches is the priority: laser, leap, heal, melee. A timer is lowered
    // only in its own branch or in the last one, so an attack that falls due during another waits
    // at exactly 0 and still gets its opening frame.
    if (m.bossTimer1 < 1) {
        // The laser: 3 to 7 sweeps across the arena at the boss's height.
        if (m.bossTimer1 == 0) {
            // No Show uses -1, so the next walk or stand is started anew after the attack instead
            // of being taken for one already playing.
            m.anim = -1;
            CGameControler::PlayMonster(m, 2, 50, engine::kLoopFromFile);
        }
        if (m.bossTimer1 == -60) {
            // The first 60 frames are a warm-up, as there is no laser while bossTimer5 is 0. A
            // draw of 3 is lowered to 2 at once: two passes follow, each able to hurt once, and
            // the end of the second removes the laser.
            if (m.bossTimer5 == 0) {
                m.bossTimer5 = 3 + engine::randomMod(5);
                CGameControler::PlayMonster(m, 3, 30, engine::kLoopFromFile);
            }
            --m.bossTimer5;
            m.bossTimer7 = 0;
            if (m.bossTimer5 == 0) {
                RemoveLaser(c);
                m.bossTimer1 = 800;
            } else {
                m.bossTimer1 = 0;  // the next sweep (the laser stays)
            }
        } else if (m.bossTimer5 != 0 && m.bossTimer7 == 0) {
            // The laser is made on the first pass and kept for the rest. It is centred on the last
            // 800-point screen of the map (x 2000 for a map width of 3) and drawn just behind the
            // boss. The blow below does not depend on the picture.
            if (!c.m_pLaser && m.armature && m.armature->parent()) {
                if (engine::RefPtr<engine::Sprite> laser = common::CreateAnimation(
                        "Animation/boss6skill/1.png", {(c.m_iMapWidth - 0.5f) * 800, m.armature->positionY()},
                        {0.5f, 0.5f}, "Animation/boss6skill/", 2, {}, true, false, 0.1f)) {
                    m.armature->parent()->addChild(laser, m.armature->zOrder() - 1, -1);
                    c.m_pLaser = laser;
                }
            }
            if (dy < 20) {
                m.bossTimer7 = 1;
                step = Hurt(c, m, 10);
            }
        }
        --m.bossTimer1;
    } else if (m.bossTimer3 < 1) {
        if (m.bossTimer3 == 0) {
            m.bossTimer7 = 0;
            m.anim = -1;
            CGameControler::PlayMonster(m, 5, 40, engine::kLoopFromFile);
        } else if (m.bossTimer3 <= -21 && m.bossTimer3 >= -49 && m.bossTimer7 == 0 && dy < 150 && dx < 240) {
            m.bossTimer7 = 1;
            step = Hurt(c, m, 50);
        } else if (m.bossTimer3 < -50) {
            m.bossTimer3 = 600;
        }
        --m.bossTimer3;
    } else if (m.bossTimer4 < 1) {
        if (m.bossTimer4 == 0) {
            m.anim = -1;
            CGameControler::PlayMonster(m, 8, 40, engine::kLoopFromFile);
            m.hp = std::min(m.maxHp, m.hp + 5000);
            // The bar is set here because healing does not pass through a hit. Half health gives
            // 50 * 92 / 100 + 1 = 47 and full health 93; the 1 keeps a living boss's bar from
            // showing nothing.
            c.m_iBossBarPercent = m.maxHp > 0 ? m.hp * 92 / m.maxHp + 1 : 0;
        } else if (m.bossTimer4 == -30) {
            // The ghosts' block has already run in this frame, so they appear on the next one.
            m.bossTimer6 = 1000;
        } else if (m.bossTimer4 <= -46) {
            m.bossTimer4 = 2401;
        }
        --m.bossTimer4;
    } else if (m.bossTimer2 < 0) {
        if (m.bossTimer2 <= -31 && m.bossTimer2 >= -39 && m.bossTimer7 == 0 && dx < 130 && dy < 100) {
            m.bossTimer7 = 1;
            step = Hurt(c, m, 30);
        } else if (m.bossTimer2 < -60) {
            m.bossTimer2 = 201;
        }
        --m.bossTimer2;
    } else if (dx < 120 && m.bossTimer2 == 0) {
        m.bossTimer2 = -1;
        m.bossTimer7 = 0;
        m.anim = -1;
        CGameControler::PlayMonster(m, 4, 60, engine::kLoopFromFile);
    } else {
        // Only frames of walking or standing bring the laser, the leap and the heal nearer. The
        // melee timer stops at 0 and waits there for the hero to come within 120.
        --m.bossTimer1;
        --m.bossTimer3;
        --m.bossTimer4;
        if (m.bossTimer2 != 0) --m.bossTimer2;
        if (dx > 70) {
            m.x += m.dir * 3.0f;
            Show(m, 2, 1, 50);
        } else {
            Show(m, 1, 0, 50);
        }
    }
    if (m.armature) m.armature->setPosition(m.x, m.y);
    return step;
}

}  // namespace

namespace bosses {

// Runs one frame of the fight that belongs to the kind and passes its step on to the monster pass,
// where EndFrame ends the pass. A kind without a fight of its own only turns to the hero.
Step Behave(CGameControler& c, MonsterInfomation& m) {
    switch (m.kind) {
        case 5:
            return ChargingBrute(c, m);
        case 8:
            return SiegeBoss(c, m);
        case 12:
            return LeapingBoss(c, m);
        case 13:
            return TwoFormGunner(c, m);
        case 14:
            return FortressBoss(c, m);
        case 16:
            return Plane(c, m);
        case 17:
            return FinalBoss(c, m);
        default:
            FaceHero(c, m);
            return Step::Next;
    }
}

nlohmann::json BossToJson(const MonsterInfomation& m) {
    nlohmann::json j = {
        {"bossTimer",
         {m.bossTimer1, m.bossTimer2, m.bossTimer3, m.bossTimer4, m.bossTimer5, m.bossTimer6, m.bossTimer7}},
        {"hittable", m.hittable != 0}};
    switch (m.kind) {
        case 5:
            // The same tests as in ChargingBrute and in the same order; a change to the timers
            // there has to be made here as well.
            j["phase"] = m.bossTimer3 < 1 && m.bossTimer1 >= 0 ? "smash"
                         : m.bossTimer1 <= 0                   ? "charge"
                                                               : "walk";
            break;
        case 8:
            j["phase"] = m.bossPhase;
            // Listed in the order of SiegeBoss's parts. The health fields run the other way from
            // the alive flags: partHp3 belongs to partAlive1, as in BossPartHit.
            j["parts"] = nlohmann::json::array({{{"hp", m.partHp3}, {"alive", m.partAlive1 != 0}},
                                                {{"hp", m.partHp2}, {"alive", m.partAlive2 != 0}},
                                                {{"hp", m.partHp1}, {"alive", m.partAlive3 != 0}}});
            break;
        case 12:
            j["stance"] = m.bossFlag3 ? "air" : "ground";
            // bossTimer3 is the skill number of LeapingBoss, and 0 and 1 name different attacks in
            // the two stances, so bossFlag3 has to be read with it.
            j["skill"] = m.bossTimer3 == 0   ? (m.bossFlag3 ? "pounce" : "shot")
                         : m.bossTimer3 == 1 ? (m.bossFlag3 ? "landing" : "eruptions")
                                             : "rising";
            j["budget"] = m.bossTimer1;
            break;
        case 13:
            j["form"] = m.hp > 15000 ? 1 : 2;
            break;
        case 14:
            j["phase"] = m.bossTimer1 == 0 ? "fighting" : m.bossTimer1 < 0 ? "waiting" : "calling";
            if (m.bossTimer1 > 0) j["call"] = m.bossTimer1;
            j["budget"] = m.bossTimer5;
            break;
        case 16:
            j["phase"] = m.hp <= 160        ? (m.bossTimer6 <= 0 ? "diving" : "damaged")
                         : m.bossTimer1 > 0 ? "rising"
                                            : "cruising";
            break;
        case 17:
            j["healTimer"] = m.bossTimer4;
            j["ghosts"] = m.bossTimer6 > 0;
            j["laserSweeps"] = m.bossTimer5;
            break;
        default:
            break;
    }
    return j;
}

}  // namespace bosses

// Kind 8 is hurt on its standing part nearest the hero's side; it dies with its last part.
void CGameControler::BossPartHit(MonsterInfomation& m, int damage) {
    struct Part {
        int& hp;
        uint8_t& alive;
        int& timerA;
        int& timerB;
        engine::Armature* body;
    };
    // Front to back: SiegeBoss puts partArmature3 at +20 toward the hero, partArmature2 at -10 and
    // partArmature1 at -53. Timers A and B are the part's strike-or-throw and beam timers.
    Part parts[3] = {{m.partHp1, m.partAlive3, m.bossTimer3, m.bossTimer6, m.partArmature3.get()},
                     {m.partHp2, m.partAlive2, m.bossTimer2, m.bossTimer5, m.partArmature2.get()},
                     {m.partHp3, m.partAlive1, m.bossTimer1, m.bossTimer4, m.partArmature1.get()}};
    for (int i = 0; i < 3; ++i) {
        Part& p = parts[i];
        if (!p.alive) continue;
        // One hit reaches one part: the function returns after the first standing one, and damage
        // beyond its health is not carried over to the next.
        p.hp -= damage;
        if (p.hp > 0) {
            if (p.body)
                p.body->runAction(
                    engine::sequence(engine::tintTo(0.2f, 240, 10, 10), engine::tintTo(0.2f, 255, 255, 255)));
            // The bar shows the part being hit, with maxHp as the full health of a part: 500 of
            // 1000 gives 47 + 1 = 48.
            m_iBossBarPercent = m.maxHp > 0 ? p.hp * 95 / m.maxHp + 1 : 0;
            return;
        }
        // SiegeBoss no longer counts the timers of a fallen part but would still pick one at 0 or
        // below as the running attack. It could then light a beam for the dead part or put it back
        // into its standing movement.
        if (p.timerA <= 0) p.timerA = 1000;
        if (p.timerB <= 0) p.timerB = 1000;
        m.bossPhase = 0;
        p.alive = 0;
        GameApp::AudioPlayEffect("MS3/BOSS2dead.mp3");
        if (p.body) p.body->animation().playByIndex(6, -1, 30, engine::kLoopFromFile);
        // The list above runs from the third part to the first, so entry i is part 2 - i in the
        // beam slots.
        RemoveBeam(*this, 2 - i);
        // A full bar for the next part, the same 96 that an unhurt part gives in the formula
        // above.
        m_iBossBarPercent = 96;
        // Entry 2 is reached only when the two before it have fallen, so its end is the end of the
        // boss.
        if (i == 2) {
            m.alive = 0;
            m_fRightLimit = 0;
            BossBoxStart(m.x, m.y);
        }
        return;
    }
}
