// The skill item: its refusals, the paused intro, the strike on the monsters on the screen, and the
// item used only at the strike's end.
#include <string>

#include "engine/nodes/atlas_label.h"
#include "game/battle/monsters.h"
#include "game/menus/store_and_gifts.h"
#include "tests/game/battle/battle_fixture.h"

namespace {

const engine::Vec2 kSkillButton{35, 310};

class SkillTest : public BattleTest {
  protected:
    SkillTest() {
        engine::files().setSearchPaths(
            {std::string(OUTBREAK_SOURCE_DIR) + "/tests/game/battle/monsters/fixtures",
             std::string(OUTBREAK_SOURCE_DIR) + "/tests/game/battle/fixtures",
             std::string(OUTBREAK_SOURCE_DIR) + "/assets", OUTBREAK_GENERATED_ASSETS});
    }
    CGameControler* StartOnFloor() {
        CGameControler* c = Start(6);
        h.step(60);
        return c;
    }
    static MonsterInfomation* Put(CGameControler* c, int kind, float x) {
        MonsterObject s;
        s.kind = kind;
        s.x = x;
        s.y = 40.8f;
        MonsterInfomation* m = c->CreateMonster(s);
        m->x = m->spawnX = x;
        m->appearDelay = 0;
        m->falling = 0;
        return m;
    }
};

TEST_F(SkillTest, WithoutAnItemThePressOffersTheItemGiftInsteadOfAStrike) {
    CGameControler* c = StartOnFloor();
    c->m_iSkillItems = 0;
    h.tap(kSkillButton, 3);
    h.step(120);
    EXPECT_EQ(c->m_pGiftLayer->OpenPanel(), "item");
    EXPECT_EQ(CGameControler::itemtype, 2);
    EXPECT_FALSE(c->m_bSkillRequested);
    EXPECT_FALSE(c->m_bSkillPlaying);
}

TEST_F(SkillTest, TheStrikeHitsTheScreenAndUsesTheItemAtItsEndOnly) {
    CGameControler* c = StartOnFloor();
    c->m_iSkillItems = 1;
    c->m_iSkillEnergy[0] = 40;
    MonsterInfomation* near = Put(c, 0, c->m_fHeroX + 300);
    MonsterInfomation* far = Put(c, 0, c->m_fHeroX + 2000);  // off the screen
    const int farHp = far->hp;
    h.tap(kSkillButton, 3);
    h.step(2);
    EXPECT_TRUE(c->m_bPaused);  // the intro
    EXPECT_EQ(c->m_iSkillEnergy[0], 0);
    h.tap(kSkillButton, 3);  // a second press in the intro
    h.step(100);
    EXPECT_FALSE(c->m_bPaused);
    EXPECT_TRUE(c->m_bSkillPlaying);  // the strike
    h.tap(kSkillButton, 3);           // and one in the strike
    h.step(30);
    EXPECT_EQ(c->m_pStrikeMarks.size(), 1u);  // the one on the screen
    EXPECT_EQ(c->m_iSkillItems, 1);           // not used yet
    h.step(140);
    EXPECT_FALSE(c->m_bSkillPlaying);
    EXPECT_FALSE(c->m_bSkillRequested);
    EXPECT_TRUE(c->m_pStrikeMarks.empty());
    EXPECT_EQ(c->m_iSkillItems, 0);  // one item for the presses
    EXPECT_EQ(c->m_iSkillEnergy[0], 0);
    ASSERT_NE(c->m_pSkillLabel, nullptr);
    EXPECT_EQ(c->m_pSkillLabel->text(), "0");
    // The near one died (its record may already be gone), the far one is untouched.
    bool nearLives = false;
    for (const auto& m : c->m_vMonsters) nearLives |= m.get() == near && m->alive;
    EXPECT_FALSE(nearLives);
    ASSERT_FALSE(c->m_vMonsters.empty());
    EXPECT_EQ(c->m_vMonsters.back()->hp, farHp);
}

// Energy from pickups: 10 for kind 5, 5 for kind 10; reaching 100 starts again at 0 at once.
TEST_F(SkillTest, EnergyNeverShowsAboveNinetyNine) {
    CGameControler* c = StartOnFloor();
    struct Case {
        int before, kind, after;
    } cases[] = {{0, 5, 10}, {0, 10, 5}, {85, 10, 90}, {90, 5, 0}, {95, 10, 0}, {95, 5, 0}, {50, 3, 50}};
    for (const Case& k : cases) {
        c->m_iSkillEnergy[0] = k.before;
        c->CallBackRemoveSelfP(nullptr, k.kind);
        EXPECT_EQ(c->m_iSkillEnergy[0], k.after) << k.before << " + kind " << k.kind;
    }
}

}  // namespace
