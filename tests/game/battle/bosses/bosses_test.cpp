// The boss stages: a boss's death into the reward box rain and the victory, and the bosses' own
// fights.
#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/node.h"
#include "game/battle/bosses.h"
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

}  // namespace
