// The bosses' own fights inside the monster pass, and the part-by-part damage of the siege boss.
#include <cmath>
#include <cstdlib>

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

void FaceHero(const CGameControler& c, MonsterInfomation& m) {
    if (c.m_fHeroX > m.x)
        m.dir = 1;
    else if (c.m_fHeroX < m.x)
        m.dir = -1;
}

// A boss's blow: halved while weakened; a frozen boss's blow lands nothing and ends the pass.
Step Hurt(CGameControler& c, const MonsterInfomation& m, int damage) {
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
    if (m.anim == anim) return;
    m.anim = anim;
    CGameControler::PlayMonster(m, movement, frames, engine::kLoopFromFile);
}

// Kind 5: walks up and smashes, every so often a charge across the arena.
Step ChargingBrute(CGameControler& c, MonsterInfomation& m) {
    if (m.bossTimer1 > 0) --m.bossTimer1;
    if (m.bossTimer3 > 0) --m.bossTimer3;
    const float dx = std::fabs(m.x - c.m_fHeroX);
    const bool near = std::fabs(m.y - c.m_fHeroY) < 44;
    const bool touching = near && dx < 40;
    Step step = Step::Next;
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
                m.bossTimer3 = m.bossTimer2 * 5;
                break;
            default:
                break;
        }
    } else if ((dx <= 100 || m.attackTimer < 0) && (touching || m.bossTimer1 >= 1)) {
        if (m.bossTimer1 < 0) {
            if (touching) {
                if (m.skillState == 2) return Step::EndFrame;
                c.m_iSpeedDiv = 2;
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
        m.flinches = 0;
        if (m.bossTimer1 == -1) CGameControler::PlayMonster(m, 3, 30, engine::kLoopOnce);
        if (m.bossTimer1 == -20) CGameControler::PlayMonster(m, 4, 30, engine::kLoopForever);
        if (dx > 10) c.MonsterMoveCommon(m, false, 7);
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
    const float left = c.m_fHeroX - c.m_fScreenX;
    m.x = std::clamp(m.x, left + 50, left + 750);
    if (m.armature) m.armature->setPositionX(m.x);
    return step;
}

// Kind 8: never moves; its three parts stand beside it and follow its facing.
Step SiegeBoss(CGameControler& c, MonsterInfomation& m) {
    FaceHero(c, m);
    struct Part {
        engine::Armature* body;
        uint8_t alive;
        float dx, dy;
    };
    const Part parts[3] = {{m.partArmature1.get(), m.partAlive1, -53, 62},
                           {m.partArmature2.get(), m.partAlive2, -10, 66},
                           {m.partArmature3.get(), m.partAlive3, 20, 66}};
    for (const Part& p : parts) {
        if (!p.body || !p.alive) continue;
        p.body->setPosition(m.x + p.dx * m.dir, m.y + p.dy);
        p.body->setScaleX(static_cast<float>(m.dir));
    }
    // The throws while idle: each standing part in turn drops a piece on the hero.
    int* timers[3] = {&m.bossTimer1, &m.bossTimer2, &m.bossTimer3};
    const uint8_t alive[3] = {m.partAlive1, m.partAlive2, m.partAlive3};
    if (m.bossPhase == 0)
        for (int i = 0; i < 3; ++i)
            if (alive[i]) --*timers[i];
    for (int i = 0; i < 3; ++i) {
        int& t = *timers[i];
        if (t > 0) continue;
        if (t == 0) {
            const bool far = std::fabs(c.m_fHeroX - m.x) >= 150;
            m.bossPhase = far ? 2 : 1;
            if (parts[i].body)
                parts[i].body->animation().playByIndex(far ? 4 : 1, -1, 30, engine::kLoopFromFile);
        } else if (t == -18 && m.bossPhase == 1 && std::fabs(c.m_fHeroX - m.x) < 150 &&
                   std::fabs(c.m_fHeroY - m.y) < 120) {
            if (Hurt(c, m, 15) == Step::EndFrame) return Step::EndFrame;
        } else if (t < -40) {
            m.bossPhase = 0;
            if (parts[i].body) parts[i].body->animation().playByIndex(0, -1, 60, engine::kLoopFromFile);
            t = (i == 0 ? 70 : i == 1 ? 70 : 80) + engine::randomMod(i == 0 ? 30 : i == 1 ? 50 : 60);
            break;
        }
        --t;
        break;
    }
    return Step::Next;
}

// Kind 13: a gunner; at 15000 health and below its second form stands and no longer strikes big.
Step TwoFormGunner(CGameControler& c, MonsterInfomation& m) {
    FaceHero(c, m);
    const bool second = m.hp <= 15000;
    const float dx = std::fabs(m.x - c.m_fHeroX);
    Step step = Step::Next;
    if (!second && m.bossTimer1 < 1) {
        if (m.bossTimer1 == 0) {
            m.bossTimer6 = -1;
            const bool high = engine::randomMod(2) == 0;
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
            m.bossTimer6 = m.bossTimer6 == 0 ? 2 + engine::randomMod(3) : m.bossTimer6 - 1;
            m.anim = second ? 10 : 6;
            CGameControler::PlayMonster(m, m.anim - 1, 30, engine::kLoopFromFile);
        } else if (m.bossTimer2 == -30) {
            m.bossTimer2 = m.bossTimer6 <= 0 ? 250 : 1;
        }
        --m.bossTimer2;
    } else {
        if (!second) {
            if (m.bossTimer1 > 0) --m.bossTimer1;
            --m.bossTimer3;  // the walk ends below -100
        }
        --m.bossTimer2;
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
            if (m.bossTimer3 < -100) m.bossTimer3 = 200;
        }
    }
    if (m.armature) m.armature->setPosition(m.x, m.y);
    return step;
}

// Kind 17: laser, leap, heal with its ghosts, melee; its heal timer runs while it walks or stands.
Step FinalBoss(CGameControler& c, MonsterInfomation& m) {
    FaceHero(c, m);
    engine::Armature* ghosts[2] = {m.partArmature1.get(), m.partArmature2.get()};
    if (m.bossTimer6 > 0) {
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
        }
        --m.bossTimer6;
    }
    const float dx = std::fabs(m.x - c.m_fHeroX);
    const float dy = std::fabs(m.y - c.m_fHeroY);
    Step step = Step::Next;
    if (m.bossTimer1 < 1) {
        // The laser sweeps (its beam picture comes with the boss art).
        if (m.bossTimer1 == 0) {
            m.anim = -1;
            CGameControler::PlayMonster(m, 2, 50, engine::kLoopFromFile);
        }
        if (m.bossTimer1 == -60) {
            if (m.bossTimer5 == 0) {
                m.bossTimer5 = 3 + engine::randomMod(5);
                CGameControler::PlayMonster(m, 3, 30, engine::kLoopFromFile);
            }
            --m.bossTimer5;
            m.bossTimer7 = 0;
            m.bossTimer1 = m.bossTimer5 == 0 ? 800 : 1;
        } else if (m.bossTimer5 != 0 && m.bossTimer7 == 0 && dy < 20) {
            m.bossTimer7 = 1;
            step = Hurt(c, m, 10);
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
            c.m_iBossBarPercent = m.maxHp > 0 ? m.hp * 92 / m.maxHp + 1 : 0;
        } else if (m.bossTimer4 == -30) {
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

Step Behave(CGameControler& c, MonsterInfomation& m) {
    switch (m.kind) {
        case 5:
            return ChargingBrute(c, m);
        case 8:
            return SiegeBoss(c, m);
        case 13:
            return TwoFormGunner(c, m);
        case 17:
            return FinalBoss(c, m);
        default:
            // Kinds 12, 14 and 16 only face the hero for now.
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
            j["phase"] = m.bossTimer3 < 1 && m.bossTimer1 >= 0 ? "smash"
                         : m.bossTimer1 <= 0                   ? "charge"
                                                               : "walk";
            break;
        case 8:
            j["phase"] = m.bossPhase;
            j["parts"] = nlohmann::json::array({{{"hp", m.partHp3}, {"alive", m.partAlive1 != 0}},
                                                {{"hp", m.partHp2}, {"alive", m.partAlive2 != 0}},
                                                {{"hp", m.partHp1}, {"alive", m.partAlive3 != 0}}});
            break;
        case 12:
            j["stance"] = m.bossFlag3 ? "air" : "ground";
            j["budget"] = m.bossTimer1;
            break;
        case 13:
            j["form"] = m.hp > 15000 ? 1 : 2;
            break;
        case 14:
            j["phase"] = m.bossTimer1 == 0 ? "fighting" : m.bossTimer1 < 0 ? "waiting" : "calling";
            j["budget"] = m.bossTimer5;
            break;
        case 17:
            j["healTimer"] = m.bossTimer4;
            j["ghosts"] = m.bossTimer6 > 0;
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
    Part parts[3] = {{m.partHp1, m.partAlive3, m.bossTimer3, m.bossTimer6, m.partArmature3.get()},
                     {m.partHp2, m.partAlive2, m.bossTimer2, m.bossTimer5, m.partArmature2.get()},
                     {m.partHp3, m.partAlive1, m.bossTimer1, m.bossTimer4, m.partArmature1.get()}};
    for (int i = 0; i < 3; ++i) {
        Part& p = parts[i];
        if (!p.alive) continue;
        p.hp -= damage;
        if (p.hp > 0) {
            if (p.body)
                p.body->runAction(
                    engine::sequence(engine::tintTo(0.2f, 240, 10, 10), engine::tintTo(0.2f, 255, 255, 255)));
            m_iBossBarPercent = m.maxHp > 0 ? p.hp * 95 / m.maxHp + 1 : 0;
            return;
        }
        if (p.timerA <= 0) p.timerA = 1000;
        if (p.timerB <= 0) p.timerB = 1000;
        m.bossPhase = 0;
        p.alive = 0;
        GameApp::AudioPlayEffect("MS3/BOSS2dead.mp3");
        if (p.body) p.body->animation().playByIndex(6, -1, 30, engine::kLoopFromFile);
        m_iBossBarPercent = 96;
        if (i == 2) {
            m.alive = 0;
            m_fRightLimit = 0;
            BossBoxStart(m.x, m.y);
        }
        return;
    }
}
