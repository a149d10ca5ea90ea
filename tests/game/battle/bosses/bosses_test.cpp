// The boss stages: a boss's death into the reward box rain and the victory, and the bosses' own
// fights.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "game/battle/bosses.h"
#include "game/battle/map_layers.h"
#include "game/battle/monsters.h"
#include "tests/game/battle/battle_fixture.h"

namespace {

constexpr float kGround = 40.8f;  // feet on the fixture's floor

class BossTest : public BattleTest {
  protected:
    BossTest() {
        engine::files().setSearchPaths(
            {std::string(OUTBREAK_SOURCE_DIR) + "/tests/game/battle/monsters/fixtures",
             std::string(OUTBREAK_SOURCE_DIR) + "/tests/game/battle/fixtures",
             std::string(OUTBREAK_SOURCE_DIR) + "/assets", OUTBREAK_GENERATED_ASSETS});
    }
    /// The fixture battle started, the hero standing on the floor, multipliers 1.
    CGameControler* StartOnFloor(int level = 6) {
        CGameControler* c = Start(level);
        h.step(60);
        for (int& v : c->m_iMonsterAdd) v = 10;
        return c;
    }
    /// A monster ready to act at x on the floor.
    static MonsterInfomation* Put(CGameControler* c, int kind, float x, float y = kGround) {
        MonsterObject s;
        s.kind = kind;
        s.x = x;
        s.y = y;
        MonsterInfomation* m = c->CreateMonster(s);
        m->x = m->spawnX = x;
        m->appearDelay = 0;
        m->falling = 0;
        return m;
    }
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

}  // namespace
