// Achievement counting: event groups, the once-per-level victories, the late completion toast,
// completion rules and claiming.

#include <nlohmann/json.hpp>

#include "engine/platform/random.h"
#include "game/data/items_configs.h"
#include "game/menus/achievements.h"
#include "game/menus/activities.h"
#include "game/ui/system_message.h"
#include "tests/game/app/app_fixture.h"

namespace {

// Drives the achievement counters through game events and follows them to the toast, the
// completion check and the claim, then checks the ranking rows and the player's name. Counters,
// claim flags and medals are static members of GameApp, and the tests read the saved copies back
// through the harness store. The fixture loads the achievement table first, because needs and
// rewards come from it. Counters and flags are indexed by achievement id minus one, while claims
// take the id itself.
class AchievementsTest : public AppTest {
  protected:
    AchievementsTest() {
        ItemsConfigs::GetInstance()->initAchieve();
        h.run(engine::Scene::create());
    }
    // A missing message layer counts as zero toasts, so a test may ask before anything has been
    // shown.
    int Toasts() {
        SystemMessageLayer* layer = SystemMessageLayer::s_messageLayer;
        return layer ? layer->ToastCount() : 0;
    }
};

// The toast comes one event late. The first add raises the counter to its need of 1 silently, the
// second finds it complete, toasts and sets s_ShowAchieve, and the third finds that flag set and
// stays quiet.
TEST_F(AchievementsTest, NeedOneToastsOnceAtTheEventAfterItWasReached) {
    // Counter 27 (id 28) needs 1; kind 27 advances 27..30, gated per level.
    AchieveAdd::add(27);
    EXPECT_EQ(GameApp::s_AchieveNum[27], 1);
    EXPECT_EQ(Toasts(), 0);
    AchieveAdd::add(27);
    EXPECT_EQ(Toasts(), 1);
    EXPECT_EQ(GameApp::s_ShowAchieve[27], 1);
    EXPECT_EQ(h.storeContents()["sa_27"], "1");
    AchieveAdd::add(27);
    EXPECT_EQ(Toasts(), 1);
    EXPECT_EQ(GameApp::s_AchieveNum[27], 1);
}

// An event kind is not a counter index: kind 22 advances counters 19 to 21 and kind 12 advances 9
// to 14. The profile is reset for each kind because counters add up.
TEST_F(AchievementsTest, EventKindsAdvanceTheirGroupOnly) {
    struct Case {
        int kind;
        int first, last;  // counters advanced
    };
    const Case cases[] = {{22, 19, 21}, {1, 0, 3}, {41, 40, 41}, {55, 55, 59}, {12, 9, 14}};
    for (const Case& c : cases) {
        GameApp::ResetProfile();
        AchieveAdd::Add(c.kind, 0, 0);
        for (int i = 0; i < AchieveAdd::kCounted; ++i)
            EXPECT_EQ(GameApp::s_AchieveNum[i], (i >= c.first && i <= c.last) ? 1 : 0)
                << "kind " << c.kind << " counter " << i;
    }
    // These kinds belong to no group, whether they lie between valid ones, like 4 and 8, or far
    // outside, like 99 and -1. All slots are checked here, not just the counted ones.
    for (int kind : {4, 8, 23, 26, 60, 99, -1}) {
        GameApp::ResetProfile();
        AchieveAdd::Add(kind, 0, 0);
        for (int i = 0; i < GameApp::kAchieveSlots; ++i) EXPECT_EQ(GameApp::s_AchieveNum[i], 0) << kind;
    }
}

// Kind 27 marks the level in s_LevelPerfect, and a marked level no longer counts. Counter 28 is
// watched because counter 27 stops at its need of 1 and could not show the second level.
TEST_F(AchievementsTest, APerfectVictoryCountsOncePerLevel) {
    AchieveAdd::Add(27, 0, 3);
    AchieveAdd::Add(27, 0, 3);
    EXPECT_EQ(GameApp::s_AchieveNum[28], 1);
    EXPECT_EQ(GameApp::s_LevelPerfect[3], 1);
    AchieveAdd::Add(27, 0, 4);
    EXPECT_EQ(GameApp::s_AchieveNum[28], 2);
    // Level 3 already carries the mark from kind 27, yet kind 31 still counts there, so the two
    // kinds are gated separately.
    AchieveAdd::Add(31, 0, 3);
    EXPECT_EQ(GameApp::s_AchieveNum[31], 1);
    AchieveAdd::Add(27, 0, GameApp::kLevelSlots);  // no such level: nothing
    EXPECT_EQ(GameApp::s_AchieveNum[28], 2);
}

TEST_F(AchievementsTest, CompletionRulesAndBadCounters) {
    // Boss achievements are judged by the stars of their level, not by a counter.
    GameApp::s_LevelStar[11] = 2;
    EXPECT_TRUE(AchieveAdd::IsComplete(5));  // id 6: boss of level index 11
    EXPECT_FALSE(AchieveAdd::IsComplete(4));
    // Gold achievements are judged by the money held, and exactly the needed sum is enough.
    GameApp::s_Money = 20000;
    EXPECT_TRUE(AchieveAdd::IsComplete(24));  // id 25 needs 20000 gold
    EXPECT_FALSE(AchieveAdd::IsComplete(25));
    // Hell-boss ids 61..65 and indices past the table never complete by a stray counter.
    GameApp::s_AchieveNum[64] = 999;
    EXPECT_FALSE(AchieveAdd::IsComplete(64));
    EXPECT_EQ(AchieveAdd::Progress(64), 0);
    EXPECT_FALSE(AchieveAdd::IsComplete(65));
    EXPECT_FALSE(AchieveAdd::IsComplete(-1));
    // A counter stored past its need is complete and clamped on the next event.
    GameApp::s_AchieveNum[0] = 150;
    EXPECT_TRUE(AchieveAdd::IsComplete(0));
    EXPECT_EQ(AchieveAdd::Progress(0), 100);
    AchieveAdd::add(0);
    EXPECT_EQ(GameApp::s_AchieveNum[0], 100);
    // Progress limits what it reports at both ends: -7 reads as 0, and 500 reads as 50, the need
    // of counter 1.
    GameApp::s_AchieveNum[1] = -7;
    EXPECT_EQ(AchieveAdd::Progress(1), 0);
    GameApp::s_AchieveNum[1] = 500;
    EXPECT_EQ(AchieveAdd::Progress(1), 50);
}

TEST_F(AchievementsTest, ClaimingPaysOnceAndOnlyWhenComplete) {
    const Achieve* record = ItemsConfigs::GetInstance()->FindAchieve(1);
    ASSERT_NE(record, nullptr);
    GameApp::s_Medal = 0;
    EXPECT_EQ(AchieveAdd::GetReward(1), -1);  // 0 of 100
    EXPECT_FALSE(AchieveAdd::HasUnclaimed());
    GameApp::s_AchieveNum[0] = 100;
    EXPECT_TRUE(AchieveAdd::HasUnclaimed());
    // GetReward returns the medals paid, or -1 when it refuses. A paid claim also saves its flag,
    // here m0 for id 1, and the new medal total under b.
    EXPECT_EQ(AchieveAdd::GetReward(1), static_cast<int>(record->reward));
    EXPECT_EQ(GameApp::s_Medal, static_cast<int>(record->reward));
    EXPECT_EQ(h.storeContents()["m0"], "1");
    EXPECT_EQ(h.storeContents()["b"], std::to_string(record->reward));
    EXPECT_EQ(AchieveAdd::GetReward(1), -1);  // a second tap pays nothing
    EXPECT_EQ(GameApp::s_Medal, static_cast<int>(record->reward));
    EXPECT_FALSE(AchieveAdd::HasUnclaimed());
    // Any complete unclaimed achievement lights the dot, not only the last complete one.
    GameApp::s_AchieveNum[9] = 5;
    GameApp::s_AchieveNum[10] = 10;
    GameApp::s_Achieve[10] = 1;
    EXPECT_TRUE(AchieveAdd::HasUnclaimed());
    // Ids start at 1, so 0 would become index -1, and 66 would become index 65.
    EXPECT_EQ(AchieveAdd::GetReward(0), -1);
    EXPECT_EQ(AchieveAdd::GetReward(66), -1);
}

}  // namespace

namespace {

class RankingTest : public AppTest {};

TEST_F(RankingTest, NineOpponentsAndThePlayerHighestFirst) {
    std::map<uint32_t, Ranking> records;
    // Strengths run from 10 to 10880 in steps of 10, so the player's 5000 falls inside the range.
    // Record 500 ties with it, which is why the order check allows equal neighbours.
    for (uint32_t id = 1; id <= 1088; ++id) records[id] = Ranking{id, "r" + std::to_string(id), id * 10};
    for (unsigned seed = 1; seed <= 10; ++seed) {
        engine::seedRandom(seed);
        std::vector<Ranking> rows = ActivityLayer::BuildRanking(records, 5000);
        ASSERT_EQ(rows.size(), 10u);
        int players = 0;
        for (size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].id == ActivityLayer::kPlayerRankingId) {
                ++players;
                EXPECT_EQ(rows[i].fighting, 5000u);
                EXPECT_TRUE(rows[i].name.empty());
            }
            if (i > 0) EXPECT_GE(rows[i - 1].fighting, rows[i].fighting);
        }
        EXPECT_EQ(players, 1);
    }
    // Ids without a record add nothing: only the player is left.
    EXPECT_EQ(ActivityLayer::BuildRanking({}, 7).size(), 1u);
}

TEST_F(RankingTest, NameEntryKeepsTheOldNameForRefusedTexts) {
    h.store().set("name", "Ace");
    // The limit is six characters, so Sevenn7 is too long by one. Badmin has exactly six and is
    // refused for its content.
    for (const char* bad : {"Sevenn7", "", "a b", "ab\ncd", "Badmin"}) {
        EXPECT_FALSE(ActivityLayer::SetPlayerName(bad)) << bad;
        EXPECT_EQ(ActivityLayer::PlayerName(), "Ace");
    }
    EXPECT_TRUE(ActivityLayer::SetPlayerName("Rook6"));
    EXPECT_EQ(ActivityLayer::PlayerName(), "Rook6");
    EXPECT_EQ(h.storeContents()["name"], "Rook6");
}

}  // namespace
