// The limit counter of the time-limit (type 1) and distance (type 3) missions: the quick count-up
// while the clock stands, the move to its corner, the value of every running frame, and the time
// limit's victory once it has run down.
#include <string>

#include "battle_fixture.h"
#include "engine/nodes/atlas_label.h"
#include "engine/nodes/sprite.h"
#include "game/battle/map_layers.h"

namespace {

// The hero of a distance mission walks right with the joystick.
void HoldRight(engine::Harness& h) {
    h.touchDown({90, 80}, 9);
    h.touchMove({150, 81}, 9);
}

}  // namespace

TEST_F(BattleTest, TheTimeLimitCountsUpThenDownAndWinsAtZero) {
    struct Case {
        int level, seconds;
    };
    for (const Case& k : {Case{1, 40}, Case{13, 50}}) {
        const std::string at = "level " + std::to_string(k.level);
        CGameControler* c = Start(k.level);
        // (A battle started after another one runs from the frame after the scene change.)
        if (c->m_iLimitShown == 0) h.step();
        ASSERT_TRUE(c->m_bLimitIntro) << at;
        ASSERT_NE(c->m_pLimitSprite, nullptr) << at;
        ASSERT_NE(c->m_pLimitLabel, nullptr) << at;
        EXPECT_EQ(c->m_pLimitSprite->position(), (engine::Vec2{400, 240})) << at;
        EXPECT_EQ(c->m_pLimitSprite->zOrder(), 5) << at;
        EXPECT_EQ(c->m_pLimitLabel->imageName(), "tu4/limitN2.png") << at;
        EXPECT_EQ(c->m_iLimit, k.seconds) << at;
        EXPECT_EQ(c->m_iLimitShown, 2) << at;
        EXPECT_EQ(c->m_pLimitLabel->text(), "2") << at;
        EXPECT_EQ(c->m_pLimitLabel->positionX(), 105) << at << ": one digit";

        // The count-up: 2 a frame while the clock stands and touches do nothing.
        h.tap({757, 155}, 2);
        h.step(4);
        EXPECT_EQ(c->m_iLimitShown, 10) << at;
        EXPECT_EQ(c->m_pLimitLabel->positionX(), 65) << at << ": two digits";
        EXPECT_EQ(c->m_iFrames, 0) << at << ": the clock stands during the intro";
        EXPECT_EQ(c->m_iJumps, 0) << at << ": no jump during the intro";
        for (int i = 0; i < 100 && c->m_bLimitIntro; ++i) h.step();
        ASSERT_FALSE(c->m_bLimitIntro) << at << ": the intro ends";
        EXPECT_EQ(c->m_iLimitShown, k.seconds) << at;
        EXPECT_EQ(c->m_pLimitLabel->imageName(), "tu4/limitN1.png") << at;
        EXPECT_FALSE(c->m_bStarted) << at << ": no start mark, so no pause";

        // The counter moves to its corner; the clock runs and the counter counts the seconds down.
        h.step(30);
        EXPECT_EQ(c->m_pLimitSprite->position(), (engine::Vec2{210, 405})) << at;
        EXPECT_FLOAT_EQ(c->m_pLimitSprite->scaleX(), 0.65f) << at;
        h.step(30);
        EXPECT_EQ(c->m_iLimitShown, k.seconds - 1) << at;
        EXPECT_EQ(c->m_pLimitLabel->text(), std::to_string(k.seconds - 1)) << at;
        EXPECT_EQ(c->m_pLimitLabel->positionX(), 45) << at << ": two digits in the corner";

        // Surviving the limit wins: the counter reaches 0, then the five-frame countdown. The hero
        // is kept unhurt: the level's monsters would otherwise end the battle first.
        const int before = static_cast<int>(h.frame());
        for (int i = 0; i < k.seconds * 60 && !c->m_bBattleEnded; ++i) {
            c->m_iHp = CGameControler::kMaxHp;
            c->m_bNohurt = true;
            h.step();
        }
        EXPECT_EQ(c->m_iLoseCalls, 0) << at;
        EXPECT_EQ(c->m_iWinCalls, 1) << at;
        EXPECT_EQ(c->m_iLimitShown, 0) << at;
        EXPECT_GE(h.frame() - before, (k.seconds - 1) * 60) << at << ": not before the time is up";
    }
}

TEST_F(BattleTest, TheDistanceCounterShowsTheMetresLeft) {
    CGameControler* c = Start(3);
    ASSERT_EQ(c->m_iLevelType, 3);
    ASSERT_NE(c->m_pLimitSprite, nullptr);
    // The unit picture on the panel: metres.
    bool metres = false;
    for (const auto& child : c->m_pLimitSprite->children())
        if (auto* s = dynamic_cast<engine::Sprite*>(child.get()))
            metres = metres || (s->texture() && s->texture()->name() == "tu4/img_mi.png");
    EXPECT_TRUE(metres);
    const int goal = static_cast<int>((c->m_iMapWidth * 800.0f - 80 - 100) / 20);
    for (int i = 0; i < 1000 && c->m_bLimitIntro; ++i) h.step();
    ASSERT_FALSE(c->m_bLimitIntro);
    EXPECT_EQ(c->m_iLimitShown, goal);
    EXPECT_EQ(c->m_pLimitLabel->positionX(), 25) << "three digits";
    // Walking right takes the metres off, 20 points each.
    HoldRight(h);
    h.step(60);
    const int left = static_cast<int>((c->m_iMapWidth * 800.0f - c->m_fHeroX - 100) / 20);
    EXPECT_LT(left, goal - 10);
    EXPECT_EQ(c->m_iLimitShown, left);
    EXPECT_EQ(c->m_pLimitLabel->text(), std::to_string(left));
}

TEST_F(BattleTest, OtherMissionsHaveNoLimitCounter) {
    for (int level : {0, 9, 7}) {
        CGameControler* c = Start(level);
        EXPECT_EQ(c->m_pLimitSprite, nullptr) << "level " << level;
        EXPECT_FALSE(c->m_bLimitIntro) << "level " << level;
        const int frames = c->m_iFrames;
        h.step(5);
        EXPECT_EQ(c->m_iFrames, frames + 5) << "level " << level << ": the clock runs from the start";
    }
}
