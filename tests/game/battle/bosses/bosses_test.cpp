// The boss stages: a boss's death into the reward box rain and the victory, and the bosses' own
// fights.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/actions.h"
#include "engine/core/node.h"
#include "engine/nodes/progress_bar.h"
#include "engine/nodes/sprite.h"
#include "engine/testing/harness.h"
#include "game/app/game_app.h"
#include "game/battle/bosses.h"
#include "game/battle/hero.h"
#include "game/battle/map_layers.h"
#include "game/battle/monsters.h"
#include "tests/game/battle/monster_fixture.h"

namespace {

class BossTest : public MonsterFixtureTest {
  protected:
    /// Kills a monster with one big shot.
    static void Kill(CGameControler* c, MonsterInfomation* m) {
        m->hp = 1;
        c->MonsterBeAttack(m, 100, 1);
    }
};

// The rain: a box every 10 frames of the countdown from 450 to 300 (16), the reward layout at 330,
// every box landing as a breakable box, and the reward layout's end winning the battle.
TEST_F(BossTest, ABossKillRainsSixteenBoxesThenTheRewardLayoutWins) {
    CGameControler* c = StartOnFloor();
    Put(c, 0, 500);
    MonsterInfomation* boss = Put(c, 5, 600);
    c->m_pFrontground->GetMapObjects().push_back(MapObject{});  // an object of the map before
    Kill(c, boss);
    EXPECT_TRUE(c->m_vMonsters.empty());  // the walker went with the boss
    EXPECT_TRUE(c->m_bBossBoxOpen);
    EXPECT_FALSE(c->m_bWinCountdown);  // the hero may still move and break the boxes
    EXPECT_FALSE(c->TouchesIgnored());
    EXPECT_EQ(c->m_pFrontground->GetObjectNum(), 0);
    EXPECT_EQ(c->m_iSlot, 0);

    std::vector<int> startedAt;
    int rewardAt = -1;
    size_t falling = 0;
    for (int frame = 0; frame < 1200 && c->m_iWinCalls == 0; ++frame) {
        const int count = c->m_iWinFrames;
        h.step();
        if (c->m_vBoxDowns.size() + c->m_iBoxesLanded > falling) startedAt.push_back(count);
        falling = c->m_vBoxDowns.size() + c->m_iBoxesLanded;
        if (rewardAt < 0 && c->m_pBossBoxLayer) rewardAt = count;
    }
    std::vector<int> expected;
    for (int v = 450; v >= 300; v -= 10) expected.push_back(v);
    EXPECT_EQ(startedAt, expected);
    EXPECT_EQ(rewardAt, 330);
    ASSERT_NE(c->m_pBossBoxLayer, nullptr);
    EXPECT_EQ(c->m_pBossBoxLayer->parent(), c);
    EXPECT_EQ(CountTag(*c, bosses::kBossBoxTag), 2);  // the HUD's buttons, at the same tag, stay
    EXPECT_EQ(c->m_iBoxesLanded, 16);
    EXPECT_TRUE(c->m_vBoxDowns.empty());
    ASSERT_EQ(c->m_pFrontground->GetObjectNum(), 16);
    for (const MapObject& o : c->m_pFrontground->GetMapObjects()) {
        EXPECT_EQ(o.id, 1);
        EXPECT_EQ(o.item, -1);
        EXPECT_LT(o.y, 100);
        EXPECT_GE(o.x, (c->m_iMapWidth - 1) * 800.0f);
    }
    EXPECT_TRUE(c->m_bBossBoxDone);
    EXPECT_EQ(c->m_iWinCalls, 1);
}

TEST_F(BossTest, TheMiniBossEndsTheBattleLikeABossAlsoWhenCalledIn) {
    CGameControler* c = StartOnFloor();
    MonsterInfomation* fortress = Put(c, 14, 700);
    MonsterInfomation* mini = c->SummonMonster(15, 500, kGround);
    ASSERT_NE(mini, nullptr);
    ASSERT_NE(fortress, nullptr);
    Kill(c, mini);
    EXPECT_TRUE(c->m_vMonsters.empty());  // the calling boss too
    EXPECT_TRUE(c->m_bBossBoxOpen);
    h.step(700);
    EXPECT_EQ(c->m_iWinCalls, 1);
}

// The siege boss: the part nearest the hero's side takes the hits, the bar refills to 96 % when a
// part falls, and the last part's fall is the boss's death.
TEST_F(BossTest, TheSiegeBossIsHurtPartByPartAndDiesWithItsLast) {
    CGameControler* c = StartOnFloor();
    MonsterInfomation* boss = Put(c, 8, 700);
    const int full = boss->partHp1;
    c->MonsterBeAttack(boss, 100, 1);
    EXPECT_LT(boss->partHp1, full);
    EXPECT_EQ(boss->partHp2, full);
    EXPECT_EQ(boss->hp, 1);
    h.step();
    {
        // The big bar on the screen shows the part's health.
        engine::Node* frame = c->getChildByTag(19);
        ASSERT_NE(frame, nullptr);
        const engine::ProgressBar* fill = nullptr;
        for (const auto& child : frame->children())
            if (!fill) fill = dynamic_cast<const engine::ProgressBar*>(child.get());
        ASSERT_NE(fill, nullptr);
        EXPECT_LT(c->m_iBossBarPercent, 100);
        EXPECT_EQ(fill->percentage(), static_cast<float>(c->m_iBossBarPercent));
    }
    boss->partHp1 = 1;
    c->MonsterBeAttack(boss, 100, 1);
    EXPECT_FALSE(boss->partAlive3);
    EXPECT_EQ(c->m_iBossBarPercent, 96);
    const nlohmann::json dumped = c->MonstersToJson().at(0).at("boss");
    EXPECT_EQ(dumped.at("parts").at(2).at("alive"), false);  // part 3 in the dump
    EXPECT_EQ(dumped.at("parts").at(0).at("hp"), full);
    c->MonsterBeAttack(boss, 100, 1);
    EXPECT_LT(boss->partHp2, full);  // now the middle part
    EXPECT_EQ(boss->partHp3, full);
    boss->partHp2 = 1;
    c->MonsterBeAttack(boss, 100, 1);
    ASSERT_FALSE(c->m_bBossBoxOpen);
    boss->partHp3 = 1;
    c->MonsterBeAttack(boss, 100, 1);
    EXPECT_TRUE(c->m_bBossBoxOpen);
    EXPECT_TRUE(c->m_vMonsters.empty());
    EXPECT_EQ(c->m_fRightLimit, 0);
}

// The gunner's second form, at 15000 and below, stands and no longer strikes big.
TEST_F(BossTest, TheGunnerStopsWalkingAndStrikingInItsSecondForm) {
    CGameControler* c = StartOnFloor();
    for (int hp : {15001, 15000}) {
        MonsterInfomation* boss = Put(c, 13, 700);
        boss->hp = hp;
        boss->bossTimer1 = 50;  // the big strike is near
        boss->bossTimer2 = 100000;
        boss->bossTimer3 = 0;  // walking
        const float x = boss->x;
        int strikeTimer = boss->bossTimer1;
        for (int i = 0; i < 60; ++i) {
            c->m_fHeroX = boss->x - 1000;  // far: no melee
            bosses::Behave(*c, *boss);
            strikeTimer = std::min(strikeTimer, boss->bossTimer1);
        }
        if (hp > 15000) {
            EXPECT_LT(boss->x, x) << "the first form walks";
            EXPECT_LE(strikeTimer, 0) << "and strikes";
        } else {
            EXPECT_EQ(boss->x, x) << "the second form stands";
            EXPECT_EQ(strikeTimer, 50) << "and never strikes";
        }
        c->m_vMonsters.clear();
    }
}

// The final boss heals 5000 (up to its maximum) after 2500 frames of walking or standing, then
// 2400 after each heal, and its ghosts come 30 frames into the heal.
TEST_F(BossTest, TheFinalBossHealsOnItsTimerAndCallsItsGhosts) {
    CGameControler* c = StartOnFloor();
    MonsterInfomation* boss = Put(c, 17, 700);
    boss->bossTimer1 = boss->bossTimer3 = 1000000;  // no laser, no leap
    boss->maxHp = 20000;
    boss->hp = 9000;
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            c->m_fHeroX = boss->x - 1000;  // far: no melee
            bosses::Behave(*c, *boss);
        }
    };
    frames(2500);
    EXPECT_EQ(boss->hp, 9000);
    frames(1);
    EXPECT_EQ(boss->hp, 14000);
    frames(31);  // set 30 frames in, shown the frame after
    ASSERT_NE(boss->partArmature1, nullptr);
    EXPECT_TRUE(boss->partArmature1->isVisible());
    EXPECT_TRUE(boss->partArmature2->isVisible());
    frames(46 + 2400 - 31);  // the heal's own 46 frames, then 2400
    EXPECT_EQ(boss->hp, 14000);
    frames(1);
    EXPECT_EQ(boss->hp, 19000);
    frames(46 + 2400 + 1);
    EXPECT_EQ(boss->hp, 20000);  // at most its maximum
}

// The leaping boss: no shot lands while it waits, shots land while it attacks, and once 5000
// damage are spent in its ground stance it rises out of the screen and comes down in its air stance.
TEST_F(BossTest, TheLeapingBossIsHurtOnlyWhileItAttacksAndLeapsAfterItsBudget) {
    GameApp::s_BulletNum[GameApp::s_WeaponEquip[1]] = 100000;
    CGameControler* c = StartOnFloor();
    MonsterInfomation* boss = Put(c, 12, 450);
    const float ground = static_cast<float>(boss->bossTimer6);
    EXPECT_FALSE(boss->hittable);
    c->m_bFiring = true;
    int hitsWhileClosed = 0, hitsWhileOpen = 0, taken = 0;
    for (int frame = 0; frame < 600; ++frame) {
        c->m_bNohurt = true;
        const bool open = boss->hittable;
        const int hp = boss->hp;
        h.step();
        if (boss->hp < hp) {
            (open || boss->hittable ? hitsWhileOpen : hitsWhileClosed) += 1;
            taken += hp - boss->hp;
        }
    }
    EXPECT_EQ(hitsWhileClosed, 0);
    EXPECT_GT(hitsWhileOpen, 0);
    EXPECT_EQ(boss->bossTimer1, 5000 - taken) << "every hit spends the budget";
    EXPECT_EQ(boss->bossFlag3, 0) << "still on the ground";
    // The rest of the budget at once, the next time it opens up.
    c->m_bFiring = false;
    for (int frame = 0; frame < 1000 && !boss->hittable; ++frame) h.step();
    ASSERT_TRUE(boss->hittable);
    c->MonsterBeAttack(boss, boss->bossTimer1 + 1, 1);
    float highest = boss->y;
    for (int frame = 0; frame < 1000 && boss->bossFlag3 == 0; ++frame) {
        c->m_bNohurt = true;
        h.step();
        highest = std::max(highest, boss->y);
    }
    EXPECT_EQ(boss->bossFlag3, 1);
    EXPECT_GE(highest, ground + 480) << "up out of the screen";
    EXPECT_EQ(boss->y, ground) << "and down again";
    EXPECT_EQ(c->MonstersToJson().at(0).at("boss").at("stance"), "air");
    // Its pounce comes down on the hero: one hit, and it stands there afterwards.
    c->m_bNohurt = false;
    const int hp = c->m_iHp;
    bool landed = false;
    for (int frame = 0; frame < 400 && !landed; ++frame) {
        const int t = boss->bossTimer2;
        h.step();
        landed = t < -70 && boss->bossTimer2 > 0;
    }
    ASSERT_TRUE(landed);
    EXPECT_EQ(hp - c->m_iHp, c->HeroDamage(*boss)) << "hit once";
    ASSERT_EQ(c->m_vMonsters.size(), 1u);
    EXPECT_EQ(c->m_vMonsters[0].get(), boss);
    EXPECT_TRUE(boss->alive);
    EXPECT_EQ(boss->y, ground);
    EXPECT_EQ(boss->x, c->m_fHeroX) << "right on him";
}

// The fortress boss: once its budget is spent it calls 8 walkers, the mini-boss and 5 planes,
// unhittable; it stays so until every called monster is gone, then fights with a fresh budget.
TEST_F(BossTest, TheFortressIsUnhittableWhileItsCalledMonstersLive) {
    CGameControler* c = StartOnFloor();
    MonsterInfomation* boss = Put(c, 14, 700);
    boss->bossTimer3 = 1000000;  // no stomp
    boss->bossTimer5 = 0;
    c->MonsterBeAttack(boss, 10, 1);
    ASSERT_LT(boss->bossTimer5, 0);
    std::vector<int> called;
    std::vector<std::pair<int, int>> planesAt;
    bool everHittable = false;
    for (int frame = 0; frame < 1400 && boss->bossTimer1 != -1; ++frame) {
        c->m_bNohurt = true;
        const size_t before = c->m_vMonsters.size();
        h.step();
        if (frame > 0 && boss->hittable) everHittable = true;
        for (size_t i = before; i < c->m_vMonsters.size(); ++i) {
            const MonsterInfomation& m = *c->m_vMonsters[i];
            if (m.kind == 4 && m.falling) continue;
            called.push_back(m.kind);
            if (m.kind == 16)
                planesAt.push_back({static_cast<int>(m.spawnX) - static_cast<int>(boss->x),
                                    static_cast<int>(m.spawnY) - static_cast<int>(boss->y)});
        }
    }
    EXPECT_FALSE(everHittable);
    ASSERT_EQ(boss->bossTimer1, -1);
    EXPECT_EQ(boss->bossTimer5, 11000);
    ASSERT_EQ(called.size(), 14u);
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(called[i] == 2 || called[i] == 3 || called[i] == 7) << called[i];
    EXPECT_EQ(called[8], 15);
    const std::vector<std::pair<int, int>> expected = {
        {-48, 125}, {17, 113}, {-57, 97}, {20, 140}, {-12, 143}};
    EXPECT_EQ(planesAt, expected);
    h.step(100);
    EXPECT_FALSE(boss->hittable) << "the called monsters still live";
    for (auto& m : c->m_vMonsters) {
        if (m.get() == boss) continue;
        m->alive = 0;
        m->reviving = 0;
        m->deathCountdown = 1;
    }
    for (int frame = 0; frame < 60 && !boss->hittable; ++frame) h.step();  // one record goes a frame
    EXPECT_TRUE(boss->hittable);
    EXPECT_EQ(boss->bossTimer1, 0);
    EXPECT_EQ(c->MonstersToJson().at(0).at("boss").at("phase"), "fighting");
}

// A plane badly hit dives at the hero and blows up on him (hurting him); one whose dive takes it
// off the screen blows up there.
TEST_F(BossTest, ABadlyHitPlaneDivesAndBlowsUpOnTheHeroOrOffTheScreen) {
    CGameControler* c = StartOnFloor();
    MonsterInfomation* plane = c->SummonMonster(16, c->m_fHeroX + 350, c->m_fHeroY + 200);
    ASSERT_NE(plane, nullptr);
    EXPECT_EQ(plane->height, 0);
    plane->bossTimer1 = 0;  // done rising
    plane->hp = 161;
    h.step(5);
    EXPECT_GT(plane->bossTimer6, 49) << "above 160 it does not dive";
    plane->hp = 160;
    const int hp = c->m_iHp;
    const float startX = plane->x;
    bool dived = false;
    for (int frame = 0; frame < 200 && plane->alive; ++frame) {
        h.step();
        if (plane->bossTimer6 < 0 && plane->x < startX - 50) dived = true;
    }
    EXPECT_TRUE(dived);
    EXPECT_FALSE(plane->alive);
    EXPECT_LE(c->m_iHp, hp - 30) << "the blast right on him";

    MonsterInfomation* away = c->SummonMonster(16, c->m_fHeroX + 300, c->m_fHeroY + 200);
    away->bossTimer1 = 0;
    away->hp = 100;
    away->bossTimer6 = 0;  // the dive starts now, but up and away from the hero
    h.step();
    away->paramX = 10;
    away->paramY = 5;
    away->bossTimer4 = away->bossTimer5 = -10000;
    int frames = 0;
    while (away->alive && frames < 200) {
        h.step();
        ++frames;
    }
    EXPECT_FALSE(away->alive);
    EXPECT_GT(away->x - (c->m_fHeroX - c->m_fScreenX), 800) << "it went off the right edge first";
}

// The siege boss's first beam slows a hero standing 140 to 410 points before it, the second
// holds him in the prison for 250 frames; each beam shows while it fires and goes afterwards.
TEST_F(BossTest, TheSiegeBossBeamsSlowTheHeroOrHoldHimInThePrison) {
    CGameControler* c = StartOnFloor();
    for (int part : {0, 1}) {
        MonsterInfomation* boss = Put(c, 8, c->m_fHeroX + 300);
        int* timers[6] = {&boss->bossTimer1, &boss->bossTimer2, &boss->bossTimer3,
                          &boss->bossTimer4, &boss->bossTimer5, &boss->bossTimer6};
        for (int* t : timers) *t = 100000;
        *timers[3 + part] = 1;
        c->m_iSlowFrames = 0;
        for (int i = 0; i < 20; ++i) bosses::Behave(*c, *boss);
        EXPECT_EQ(c->m_pBeamEffects[part], nullptr) << "not yet";
        bosses::Behave(*c, *boss);
        ASSERT_NE(c->m_pBeamEffects[part], nullptr);
        EXPECT_EQ(c->m_pBeamEffects[part]->parent(), c->m_pFrontground->GetWorld());
        bosses::Behave(*c, *boss);
        EXPECT_EQ(boss->bossPhase, 2);
        if (part == 0) {
            EXPECT_EQ(c->m_iSlowFrames, 450);
            EXPECT_FALSE(c->m_bInPrison);
        } else {
            EXPECT_TRUE(c->m_bInPrison);
            for (int i = 0; i < 249; ++i) bosses::Behave(*c, *boss);
            EXPECT_TRUE(c->m_bInPrison);
            bosses::Behave(*c, *boss);
            EXPECT_FALSE(c->m_bInPrison) << "let go after 250 frames";
        }
        for (int i = 0; i < 60 && c->m_pBeamEffects[part]; ++i) bosses::Behave(*c, *boss);
        EXPECT_EQ(c->m_pBeamEffects[part], nullptr);
        EXPECT_EQ(boss->bossPhase, 0);
        c->m_vMonsters.clear();
    }
}

// The bosses' shots: the gunner's volley, the final boss's ghosts firing from both sides and its
// laser, which stands while it sweeps, hurts once a sweep and goes after the last.
TEST_F(BossTest, TheGunnerAndTheFinalBossFireAtTheHero) {
    CGameControler* c = StartOnFloor();
    MonsterInfomation* gunner = Put(c, 13, c->m_fHeroX + 200);
    gunner->bossTimer1 = gunner->bossTimer3 = gunner->bossTimer4 = 1000000;
    gunner->bossTimer2 = 1;
    gunner->hp = 20000;  // the first form
    for (int i = 0; i < 12; ++i) bosses::Behave(*c, *gunner);
    ASSERT_EQ(c->m_vChoppers.size(), 2u);
    for (const auto& p : c->m_vChoppers) {
        EXPECT_EQ(p->thrower, 14);
        EXPECT_FLOAT_EQ(p->vx, -7.3f);
        EXPECT_FLOAT_EQ(p->vy, -2.3f);
        EXPECT_NE(p->sprite, nullptr);
    }
    c->m_vChoppers.clear();
    c->m_vMonsters.clear();

    MonsterInfomation* boss = Put(c, 17, c->m_fHeroX + 500);
    boss->bossTimer3 = boss->bossTimer4 = 1000000;  // no leap, no heal
    boss->bossTimer2 = 1000000;
    boss->bossTimer6 = 1001;                                 // the ghosts come
    for (int i = 0; i < 22; ++i) bosses::Behave(*c, *boss);  // down to 980
    ASSERT_EQ(c->m_vChoppers.size(), 4u) << "two shots at 80 and two at 85";
    EXPECT_FLOAT_EQ(c->m_vChoppers[0]->vx, 7.8f);
    EXPECT_FLOAT_EQ(c->m_vChoppers[1]->vx, -7.8f);
    EXPECT_FLOAT_EQ(c->m_vChoppers[0]->x, boss->spawnX - 658);
    c->m_vChoppers.clear();

    boss->bossTimer6 = 0;
    boss->bossTimer1 = 0;  // the laser
    const int hp = c->m_iHp;
    int sweepsWithLaser = 0;
    bool sawLaser = false, laserThisSweep = false;
    for (int i = 0; i < 61 * 9 && boss->bossTimer1 < 700; ++i) {
        const int before = boss->bossTimer5;
        bosses::Behave(*c, *boss);
        if (c->m_pLaser) sawLaser = laserThisSweep = true;
        if (boss->bossTimer5 != before) {
            if (laserThisSweep) ++sweepsWithLaser;
            laserThisSweep = false;
        }
    }
    EXPECT_TRUE(sawLaser);
    EXPECT_EQ(c->m_pLaser, nullptr) << "gone after the last sweep";
    EXPECT_GE(sweepsWithLaser, 2);
    EXPECT_EQ(hp - c->m_iHp, 10 * sweepsWithLaser) << "10 per sweep at the hero's height";
}

// The end of the boss entrance frees the monsters met on the way: their bodies leave the map and
// the hero's monster set, the state list forgets them, the boss stays.
TEST_F(BossTest, TheEntranceFreesTheWayMonstersWithTheirBodies) {
    CGameControler* c = StartOnFloor();
    MonsterInfomation* walker = Put(c, 0, 300);
    engine::RefPtr<engine::Armature> body = walker->armature;
    MonsterInfomation* boss = Put(c, 5, 700);
    c->m_vSkillTargets.push_back(walker);
    CHero* hero = g_pHero->GetHero();
    ASSERT_NE(hero, nullptr);
    ASSERT_EQ(hero->MonsterCount(), 2);
    c->BossMovie(0);
    ASSERT_EQ(c->m_vMonsters.size(), 1u);
    EXPECT_EQ(c->m_vMonsters[0].get(), boss);
    EXPECT_EQ(body->parent(), nullptr);
    EXPECT_EQ(hero->MonsterCount(), 1) << "only the boss's body";
    EXPECT_TRUE(c->m_vSkillTargets.empty());
    h.step(10);  // the state list step reads nothing freed
}

// A boss's death empties the monster set too (the siege boss's three parts included), and the
// map's objects go with their running actions: a drip's end callback never writes into the
// discarded record, and its picture leaves the map.
TEST_F(BossTest, ABossDeathTakesEveryBodyAndObjectPictureAway) {
    CGameControler* c = StartOnFloor();
    Put(c, 0, 300);
    MonsterInfomation* boss = Put(c, 8, 700);
    CHero* hero = g_pHero->GetHero();
    ASSERT_EQ(hero->MonsterCount(), 5);  // the walker, the siege body and its three parts
    c->m_pFrontground->GetMapObjects().push_back(MapObject{});
    MapObject* drip = &c->m_pFrontground->GetMapObjects().back();
    engine::RefPtr<engine::Sprite> picture = engine::Sprite::create("Tile/xiangzi.png");
    c->m_pFrontground->GetWorld()->addChild(picture, 3, -1);
    drip->state1 = picture.get();
    bool ran = false;
    picture->runAction(engine::sequence(engine::delayTime(0.3f), engine::callFunc([&ran, drip] {
                                            ran = true;
                                            drip->flag1 = 0;  // what the drip's end does to its record
                                        })));
    boss->partHp1 = boss->partHp2 = boss->partHp3 = 1;
    for (int i = 0; i < 3; ++i) c->MonsterBeAttack(boss, 100, 1);
    ASSERT_TRUE(c->m_bBossBoxOpen);
    EXPECT_EQ(hero->MonsterCount(), 0);
    EXPECT_EQ(picture->parent(), nullptr);
    h.step(60);
    EXPECT_FALSE(ran);
}

// The thunder strike that kills a boss first in the list opens the box rain; the pass ends with
// the list.
TEST_F(BossTest, AThunderStrikeThatKillsTheBossOpensTheBox) {
    CGameControler* c = StartOnFloor();
    MonsterInfomation* boss = Put(c, 5, c->m_fHeroX + 300);
    boss->hp = 10;
    Put(c, 0, c->m_fHeroX + 350);
    Put(c, 0, c->m_fHeroX + 400);
    c->m_iSkillItems = 1;
    h.tap({35, 310}, 3);
    for (int frame = 0; frame < 400 && !c->m_bBossBoxOpen; ++frame) h.step();
    EXPECT_TRUE(c->m_bBossBoxOpen);
    EXPECT_TRUE(c->m_vMonsters.empty());
    EXPECT_EQ(c->m_iSkillItems, 0);
}

// A plane straight above the hero still aims: its shot and its dive have finite velocities
// pointing down.
TEST_F(BossTest, APlaneStraightAboveTheHeroAimsDown) {
    CGameControler* c = StartOnFloor();
    MonsterInfomation* plane = c->SummonMonster(16, c->m_fHeroX, c->m_fHeroY + 250);
    plane->bossTimer1 = 0;
    plane->bossTimer2 = static_cast<int>(plane->y);  // cruising where it is
    plane->bossTimer3 = 0;                           // firing
    for (int i = 0; i < 11; ++i) bosses::Behave(*c, *plane);
    ASSERT_EQ(c->m_vChoppers.size(), 1u);
    const Chopper& shot = *c->m_vChoppers[0];
    EXPECT_TRUE(std::isfinite(shot.vx) && std::isfinite(shot.vy));
    EXPECT_LT(shot.vy, -5.9f) << "nearly straight down at speed 6";
    plane->hp = 160;
    plane->bossTimer6 = 1;
    bosses::Behave(*c, *plane);
    EXPECT_TRUE(std::isfinite(plane->paramX) && std::isfinite(plane->paramY));
    EXPECT_LT(plane->paramY, -9.9f);
}

// A reward layout that never says "over" does not hold the battle: it ends once, a while after
// the rain, and later calls of Win or Lose change nothing.
TEST_F(BossTest, ABrokenRewardLayoutStillEndsTheBattleOnce) {
    std::vector<std::string> paths = engine::files().searchPaths();
    paths.insert(paths.begin(), std::string(OUTBREAK_SOURCE_DIR) + "/tests/game/battle/bosses/fixtures");
    engine::files().setSearchPaths(paths);
    CGameControler* c = StartOnFloor();
    Kill(c, Put(c, 5, 600));
    h.step(bosses::kBoxRainFirst - bosses::kBoxRainLast + 200);
    EXPECT_NE(c->m_pBossBoxLayer, nullptr) << "the layout came";
    EXPECT_FALSE(c->m_bBossBoxDone) << "and said nothing";
    EXPECT_EQ(c->m_iWinCalls, 0);
    h.step(bosses::kRewardGrace);
    EXPECT_EQ(c->m_iWinCalls, 1);
    c->Win(0);
    c->Lose(0);
    h.step(60);
    EXPECT_EQ(c->m_iWinCalls, 1);
    EXPECT_EQ(c->m_iLoseCalls, 0);
}

// Bad content: a boss in a level that is no boss level (the fixture level is a kill mission), a
// second boss beside it, a siege boss whose parts have no bodies. Each is logged or fights on, and
// the one kill still ends the battle: every monster goes, the hero is let through, the rain comes.
TEST_F(BossTest, BossesInTheWrongPlaceOrWithoutPartsStillEndTheBattle) {
    CGameControler* c = StartOnFloor();
    ASSERT_NE(c->m_iLevelType, 5);
    MonsterInfomation* first = Put(c, 5, 500);
    MonsterInfomation* siege = Put(c, 8, 700);
    EXPECT_TRUE(h.logContains("which is no boss level"));
    for (engine::RefPtr<engine::Armature>* part :
         {&siege->partArmature1, &siege->partArmature2, &siege->partArmature3}) {
        (*part)->removeFromParent(true);
        part->reset();
    }
    EXPECT_GT(c->m_fRightLimit, 0);
    for (int i = 0; i < 600; ++i) {
        c->m_bNohurt = true;
        h.step();
    }
    int bosses = 0;
    for (const auto& m : c->m_vMonsters) bosses += m->alive && IsGatedBossKind(m->kind);
    ASSERT_EQ(bosses, 2) << "both fight on";
    c->MonsterBeAttack(siege, 100, 1);  // a hit on a part without a body
    Kill(c, first);
    EXPECT_TRUE(c->m_bBossBoxOpen);
    EXPECT_TRUE(c->m_vMonsters.empty());
    EXPECT_EQ(c->m_fRightLimit, 0) << "the siege boss's limit went with it";
    h.step(bosses::kBoxRainFirst - bosses::kBoxRainLast + 200);
    EXPECT_EQ(c->m_iWinCalls, 1);

    // A boss whose own body is missing from its armature file can still be killed.
    CGameControler* again = Start(6);
    MonsterInfomation* bodiless = Put(again, 13, 600);
    bodiless->armature->removeFromParent(true);
    bodiless->armature.reset();
    Kill(again, bodiless);
    EXPECT_TRUE(again->m_bBossBoxOpen);
}

}  // namespace
