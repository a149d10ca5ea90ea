// The lucky wheel: fills, the daily free spin and the paid ones, the prize rules, spin again,
// refresh, and data that cannot make a wheel.

#include <cstdlib>

#include "engine/platform/random.h"
#include "game/menus/lucky_wheel.h"
#include "game/ui/system_message.h"
#include "tests/game/app/app_fixture.h"

namespace {

// Runs the wheel's rules without its screen. Records go in, Fill or SetCells lays twelve cells
// that hold record ids, and Spin takes the cost, picks a prize cell and grants its record. Money,
// medals and counters are static members of GameApp, and the day of the last spin is kept in the
// store. The fixture therefore fixes both the clock and the time zone, since the free spin depends
// on the calendar day.
constexpr int64_t kDayMs = 86'400'000;
// One day added to this moment crosses the year's end, so the day number drops from 364 to 0 while
// the year goes up.
constexpr int64_t kDec31Noon = 1'798'718'400'000;  // 31 December 2026, noon UTC

// Two separate weights: show decides how often a record lands on the wheel, get how likely it is
// to be the prize. The item is a weapon index, used by types 7 and 8.
DayFlip Rec(uint32_t id, uint32_t type, uint32_t num, uint32_t show, uint32_t get, uint32_t item = 0) {
    DayFlip r;
    r.id = id;
    r.type = type;
    r.num = num;
    r.showrate = show;
    r.getrate = get;
    r.itemid = item;
    r.name = "prize";
    return r;
}

// Spin again, gold, medals, heal boxes and a weapon.
std::vector<DayFlip> Usual() {
    // Each weight column adds up to 100, so the weights read as percentages. The weapon has a get
    // weight of 20 although it may never be won, which gives the prize rule something to exclude.
    return {Rec(1, 0, 1, 5, 5), Rec(2, 2, 200, 30, 30), Rec(3, 6, 3, 20, 20), Rec(4, 1, 2, 25, 25),
            Rec(5, 8, 1, 20, 20, 7)};
}

class LuckyWheelTest : public AppTest {
  protected:
    LuckyWheelTest() {
        const char* tz = std::getenv("TZ");
        hadTz_ = tz != nullptr;
        // The text is copied before setenv runs, because the pointer from getenv may not survive
        // the change.
        if (tz) savedTz_ = tz;
        setenv("TZ", "UTC", 1);
        tzset();
        h.run(engine::Scene::create());
        h.clock().setMs(kDec31Noon);
    }
    ~LuckyWheelTest() override {
        if (hadTz_)
            setenv("TZ", savedTz_.c_str(), 1);
        else
            unsetenv("TZ");
        // The C library has to reread the zone after either branch, or later tests in the process
        // would keep working in UTC.
        tzset();
    }
    std::string Stored(const std::string& key) {
        auto all = h.storeContents();
        // A key that was never written gives a marker text, so it cannot be mistaken for an empty
        // value.
        return all.count(key) ? all[key] : "<none>";
    }

  private:
    std::string savedTz_;
    bool hadTz_ = false;
};

TEST_F(LuckyWheelTest, OneFreeSpinADayThenTenMedals) {
    LuckyWheel wheel(Usual());
    ASSERT_TRUE(wheel.Fill());
    GameApp::s_Medal = 15;
    ASSERT_TRUE(LuckyWheel::IsFree());
    int medalsBefore = GameApp::s_Medal;
    ASSERT_EQ(wheel.Spin(), LuckyWheel::kSpun);
    // Days are counted from 0, so 31 December of a 365-day year is 364.
    EXPECT_EQ(Stored("flip_time"), "2026-364");
    EXPECT_EQ(GameApp::s_AchieveNum[55], 1);
    EXPECT_FALSE(LuckyWheel::IsFree());
    // The prize may itself be medals: compare against what the prize paid.
    const DayFlip* first = wheel.CellRecord(wheel.PrizeCell());
    ASSERT_NE(first, nullptr);
    int paidByPrize = first->type == 6 ? static_cast<int>(first->num) : 0;
    EXPECT_EQ(GameApp::s_Medal, medalsBefore + paidByPrize);

    medalsBefore = GameApp::s_Medal;
    ASSERT_EQ(wheel.Spin(), LuckyWheel::kSpun);
    const DayFlip* second = wheel.CellRecord(wheel.PrizeCell());
    paidByPrize = second->type == 6 ? static_cast<int>(second->num) : 0;
    // Worked through: if the first prize is gold the player still has 15, and a second prize of 3
    // medals gives 15 - 10 + 3 = 8.
    EXPECT_EQ(GameApp::s_Medal, medalsBefore - 10 + paidByPrize);
    EXPECT_EQ(Stored("b"), std::to_string(GameApp::s_Medal));
    EXPECT_EQ(GameApp::s_AchieveNum[55], 2);

    // One medal short of the price: the spin is refused with a toast, and neither the medals nor
    // the spin counter move.
    GameApp::s_Medal = 9;
    EXPECT_EQ(wheel.Spin(), LuckyWheel::kNoMedals);
    EXPECT_EQ(GameApp::s_Medal, 9);
    EXPECT_EQ(GameApp::s_AchieveNum[55], 2);
    ASSERT_NE(SystemMessageLayer::s_messageLayer, nullptr);
    EXPECT_EQ(SystemMessageLayer::s_messageLayer->ToastCount(), 1);

    h.clock().setMs(kDec31Noon + kDayMs);  // 1 January: a new day, though its number is 0
    EXPECT_TRUE(LuckyWheel::IsFree());
    EXPECT_EQ(wheel.Spin(), LuckyWheel::kSpun);
    EXPECT_EQ(Stored("flip_time"), "2027-0");
}

TEST_F(LuckyWheelTest, FillsHoldAtMostOneSpinAgainCellEvenWhenItDominates) {
    // In the second set spin again holds 95 of 100 show weight. Independent draws would put it on
    // about eleven of the twelve cells, so the limit of one is really put to work.
    for (auto records : {Usual(), std::vector<DayFlip>{Rec(1, 0, 1, 95, 1), Rec(2, 2, 10, 5, 1)}}) {
        for (unsigned seed = 1; seed <= 40; ++seed) {
            engine::seedRandom(seed);
            LuckyWheel wheel(records);
            ASSERT_TRUE(wheel.Fill());
            ASSERT_EQ(wheel.Cells().size(), 12u);
            EXPECT_LE(std::count(wheel.Cells().begin(), wheel.Cells().end(), 1), 1) << seed;
        }
    }
}

TEST_F(LuckyWheelTest, ThePrizeIsNeverTheLastCellNorAWeapon) {
    // One spin is free and the other 59 cost 590 medals at most, so no spin here can fail for lack
    // of medals.
    GameApp::s_Medal = 1'000'000;
    LuckyWheel wheel(Usual());
    for (unsigned seed = 1; seed <= 60; ++seed) {
        engine::seedRandom(seed);
        ASSERT_TRUE(wheel.Fill());
        ASSERT_EQ(wheel.Spin(), LuckyWheel::kSpun);
        EXPECT_NE(wheel.PrizeCell(), 11) << seed;
        EXPECT_NE(wheel.CellRecord(wheel.PrizeCell())->type, 8u) << seed;
    }
    EXPECT_EQ(GameApp::s_WeaponOwn[7], 0);
}

TEST_F(LuckyWheelTest, SpinAgainGrantsNothingAndSpinsOnceMoreForFree) {
    LuckyWheel wheel(Usual());
    // Only cell 3 (spin again) and cell 11 are not weapons: the prize must be cell 3.
    ASSERT_TRUE(wheel.SetCells({5, 5, 5, 1, 5, 5, 5, 5, 5, 5, 5, 2}));
    GameApp::s_Medal = 50;
    GameApp::s_Money = 0;
    ASSERT_EQ(wheel.Spin(), LuckyWheel::kSpun);  // the free spin of the day
    EXPECT_EQ(wheel.PrizeCell(), 3);
    EXPECT_TRUE(wheel.PrizeIsSpinAgain());
    EXPECT_EQ(GameApp::s_Money, 0);
    EXPECT_EQ(GameApp::s_WeaponOwn[7], 0);
    // The cells are unchanged, so cell 3 is the prize once more. The day's free spin is already
    // used, yet the medals stay at 50 and the spin counter at 1.
    ASSERT_EQ(wheel.SpinAgain(), LuckyWheel::kSpun);
    EXPECT_EQ(GameApp::s_Medal, 50);
    EXPECT_EQ(GameApp::s_AchieveNum[55], 1);
}

TEST_F(LuckyWheelTest, DataThatCannotMakeAWheelChargesNothing) {
    // Show weights summing to 0, or a single record: no fill, no spin.
    for (auto records : {std::vector<DayFlip>{Rec(1, 0, 1, 0, 5), Rec(2, 2, 10, 0, 5)},
                         std::vector<DayFlip>{Rec(2, 2, 10, 5, 5)}}) {
        LuckyWheel wheel(records);
        EXPECT_FALSE(wheel.Fill());
        // An unfilled wheel is refused with its own result, distinct from a filled one that has no
        // allowed prize.
        EXPECT_EQ(wheel.Spin(), LuckyWheel::kNotFilled);
    }
    // Every cell a weapon: no prize can be drawn, and the free spin is not used up.
    LuckyWheel weapons({Rec(1, 0, 1, 1, 1), Rec(2, 8, 1, 99, 99, 7)});
    ASSERT_TRUE(weapons.SetCells(std::vector<int>(12, 2)));
    GameApp::s_Medal = 30;
    EXPECT_EQ(weapons.Spin(), LuckyWheel::kNoPrize);
    // The day is recorded only once a prize can be drawn, so a failed spin leaves the free one
    // available.
    EXPECT_EQ(Stored("flip_time"), "<none>");
    EXPECT_EQ(GameApp::s_AchieveNum[55], 0);
    // Prize weights summing to 0 still end on an allowed cell.
    LuckyWheel noGet({Rec(1, 0, 1, 1, 0), Rec(2, 2, 10, 5, 0)});
    ASSERT_TRUE(noGet.Fill());
    EXPECT_EQ(noGet.Spin(), LuckyWheel::kSpun);
    // With no weight to go by, the pick must still avoid the last cell, 11.
    EXPECT_LE(noGet.PrizeCell(), 10);
}

TEST_F(LuckyWheelTest, RefreshCostsOneHundredGold) {
    LuckyWheel wheel(Usual());
    GameApp::s_Money = 99;
    EXPECT_FALSE(wheel.Refresh());
    EXPECT_EQ(GameApp::s_Money, 99);
    // A refused refresh leaves the wheel as it was, here still empty because Fill was never
    // called.
    EXPECT_TRUE(wheel.Cells().empty());
    GameApp::s_Money = 250;
    // A paid refresh also fills the wheel, so no Fill is needed first: 250 - 100 leaves 150, which
    // is saved under a.
    EXPECT_TRUE(wheel.Refresh());
    EXPECT_EQ(GameApp::s_Money, 150);
    EXPECT_EQ(Stored("a"), "150");
    EXPECT_EQ(wheel.Cells().size(), 12u);
}

TEST_F(LuckyWheelTest, PrizesGrantTheirKind) {
    struct Case {
        DayFlip record;
        int* field;
        int expected;
    };
    // The reset must come before the table, whose expected values are worked out from the current
    // fields as it is built. Each case has a field of its own, so earlier grants do not disturb
    // later ones.
    GameApp::ResetProfile();
    const Case cases[] = {
        {Rec(2, 1, 3, 1, 1), &GameApp::s_Healbox, GameApp::s_Healbox + 3},
        {Rec(2, 2, 200, 1, 1), &GameApp::s_Money, GameApp::s_Money + 200},
        {Rec(2, 3, 2, 1, 1), &GameApp::s_Nohurt, GameApp::s_Nohurt + 2},
        {Rec(2, 4, 1, 1, 1), &GameApp::m_Sell2, GameApp::m_Sell2 + 1},
        {Rec(2, 5, 4, 1, 1), &GameApp::s_GrenadeNum, GameApp::s_GrenadeNum + 4},
        {Rec(2, 6, 5, 1, 1), &GameApp::s_Medal, GameApp::s_Medal + 5},
        {Rec(2, 7, 2, 1, 1, 3), &GameApp::s_BulletNum[3], GameApp::s_BulletNum[3] + 2 * GameApp::ClipNum[3]},
        {Rec(2, 8, 1, 1, 1, 9), &GameApp::s_WeaponOwn[9], 1},
    };
    // Type 7 counts in clips, so 2 of them add twice ClipNum[3] bullets to weapon 3. Type 8 sets
    // the weapon's owned flag to 1.
    for (const Case& c : cases) {
        LuckyWheel::AddItem(c.record);
        EXPECT_EQ(*c.field, c.expected) << "type " << c.record.type;
    }
    EXPECT_EQ(GameApp::s_WeaponClock[9], 1);
    LuckyWheel::AddItem(Rec(2, 7, 2, 1, 1, 99));  // a weapon index out of range changes nothing
}

}  // namespace
