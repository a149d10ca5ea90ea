// The activity screen over the level map, driven by taps as a player would: its tabs, the
// achievement list and claims, the lucky wheel's spins, the sign-in tab and the ranking's name field.

#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/app/dump_sections.h"
#include "engine/nodes/menu.h"
#include "engine/nodes/scroll_view.h"
#include "engine/nodes/text_field.h"
#include "engine/nodes/text_label.h"
#include "game/data/items_configs.h"
#include "game/menus/achievements.h"
#include "game/menus/activities.h"
#include "game/menus/level_select.h"
#include "game/menus/store_and_gifts.h"
#include "game/ui/system_message.h"
#include "game/ui/util.h"
#include "tests/game/app/app_fixture.h"

namespace {

constexpr int64_t kDayMs = 86'400'000;

class ActivityScreenTest : public AppTest {
  protected:
    ActivityScreenTest() {
        const char* tz = std::getenv("TZ");
        hadTz_ = tz != nullptr;
        savedTz_ = tz ? tz : "";
        setenv("TZ", "UTC", 1);
        tzset();
        ItemsConfigs::GetInstance()->initAll();
        GameApp::s_FirstLogin = 38;
        LevelsLayer::isactivity = false;
        LevelsLayer::isstore = false;
        scene = engine::Scene::create();
        engine::director().runWithScene(scene);
        h.step();
        CMainMenu::AllAdd(scene.get());
        h.step();
    }
    ~ActivityScreenTest() override {
        LevelsLayer::isactivity = false;
        if (hadTz_)
            setenv("TZ", savedTz_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    // Opens the screen from the level map's button (tag 4 of its top bar; 5 for achievements).
    ActivityLayer* OpenFromMap(int button) {
        LevelsLayer* levels = CMainMenu::GetMenuMain();
        levels->Appear();
        h.stepSeconds(0.5f);  // the map has come in
        engine::Node* bar = levels->getChildByTag(LevelsLayer::kTopBarTag);
        auto* item = dynamic_cast<engine::MenuItem*>(engine::Harness::find(bar, {0, button}));
        EXPECT_NE(item, nullptr);
        if (item) item->activate();
        h.step();
        return ActivityLayer::GetInstance();
    }
    // A real tap on the middle of a node.
    void Tap(const engine::Node* node) {
        ASSERT_NE(node, nullptr);
        const engine::Rect box = node->worldBoundingBox();
        h.tap({box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2});
        h.step();
    }
    engine::Node* TabButton(ActivityLayer* a, int tab) {
        return engine::Harness::find(a, {ActivityLayer::kTabsTag, tab});
    }
    engine::Node* WheelButton(ActivityLayer* a, int tag) {
        return engine::Harness::find(a, {ActivityLayer::kWheelPageTag, 20, tag});
    }
    std::string WheelPrice(ActivityLayer* a) {
        auto* label =
            dynamic_cast<engine::TextLabel*>(engine::Harness::find(a, {ActivityLayer::kWheelPageTag, 22, 2}));
        return label ? label->text() : "<none>";
    }
    std::string Stored(const std::string& key) {
        auto all = h.storeContents();
        auto it = all.find(key);
        return it == all.end() ? std::string("<none>") : it->second;
    }
    // Steps until the wheel's spin (and any spin-again after it) is over.
    int SpinToEnd(ActivityLayer* a) {
        return StepUntil([a] { return !a->Spinning(); }, 1200);
    }

    engine::RefPtr<engine::Scene> scene;

  private:
    std::string savedTz_;
    bool hadTz_ = false;
};

TEST_F(ActivityScreenTest, TheMapOpensItOnTheWheelAndTheTabsShowOnePageEach) {
    ActivityLayer* a = OpenFromMap(4);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->isVisible());
    EXPECT_TRUE(LevelsLayer::isactivity);
    EXPECT_FALSE(CMainMenu::GetMenuMain()->isVisible()) << "the covered map takes no touches";
    EXPECT_EQ(a->Tab(), 2);
    EXPECT_EQ(a->Wheel().Cells().size(), 12u);
    EXPECT_EQ(WheelPrice(a), LanguageText(1019)) << "the first spin of the day is free";
    for (int tab : {1, 3, 4, 2}) {
        Tap(TabButton(a, tab));
        EXPECT_EQ(a->Tab(), tab);
        for (int page = 1; page <= 4; ++page)
            EXPECT_EQ(a->getChildByTag(2 + page)->isVisible(), page == tab)
                << "tab " << tab << " page " << page;
    }
    // The store opens over it; meanwhile presses reaching the screen do nothing.
    Tap(engine::Harness::find(a, {10, 2}));
    StoreLayer* store = CMainMenu::GetMenuStore();
    ASSERT_TRUE(store->isVisible());
    EXPECT_TRUE(LevelsLayer::isstore);
    a->resolveSelector("ChangeClick")(TabButton(a, 4));
    EXPECT_EQ(a->Tab(), 2);
    store->OnBack(nullptr);
    h.stepSeconds(0.5f);  // the store has gone
    ASSERT_FALSE(store->isVisible());
    Tap(TabButton(a, 4));
    EXPECT_EQ(a->Tab(), 4) << "the screen works again once the store is closed";
    Tap(TabButton(a, 2));
    // While the screen is open the map's buttons are ignored; back clears that and hides it.
    Tap(engine::Harness::find(a, {10, 1}));
    h.stepSeconds(0.3f);
    EXPECT_FALSE(a->isVisible());
    EXPECT_FALSE(LevelsLayer::isactivity);
    EXPECT_TRUE(CMainMenu::GetMenuMain()->isVisible());
    // The achievement button opens the screen on the achievement page.
    a = OpenFromMap(5);
    EXPECT_EQ(a->Tab(), 1);
    EXPECT_NE(engine::Harness::find(a, {ActivityLayer::kAchievePageTag, ActivityLayer::kListTag}), nullptr);
}

TEST_F(ActivityScreenTest, ACompleteAchievementIsClaimedOnceWithItsOverlayAndTheDotFollowsEveryClaim) {
    const auto& table = ItemsConfigs::GetInstance()->AchieveTable();
    ASSERT_GE(table.size(), 2u);
    GameApp::s_AchieveNum[0] = AchieveAdd::GetNumNeed(0);  // id 1 complete
    GameApp::s_AchieveNum[1] = AchieveAdd::GetNumNeed(1);  // id 2 complete
    GameApp::s_AchieveNum[2] = 0;                          // id 3 far from it
    const int reward = static_cast<int>(table.at(2).reward);
    ActivityLayer* a = OpenFromMap(5);
    engine::Node* dot = a->getChildByTag(ActivityLayer::kAchieveDotTag);
    EXPECT_TRUE(dot->isVisible());
    ASSERT_NE(a->ClaimButton(2), nullptr);
    EXPECT_TRUE(a->ClaimButton(1)->isEnabled());
    EXPECT_TRUE(a->ClaimButton(2)->isEnabled());
    EXPECT_FALSE(a->ClaimButton(3)->isEnabled()) << "below 100 % the claim is disabled";

    const int medals = GameApp::s_Medal;
    Tap(a->ClaimButton(2));
    EXPECT_EQ(GameApp::s_Medal, medals + reward);
    EXPECT_EQ(GameApp::s_Achieve[1], 1);
    EXPECT_EQ(Stored("m1"), "1");
    EXPECT_FALSE(a->ClaimButton(2)->isEnabled());
    ASSERT_NE(a->getChildByTag(ActivityLayer::kOverlayTag), nullptr);
    // The last complete achievement is claimed, yet id 1 still waits: the dot stays on.
    EXPECT_TRUE(dot->isVisible());
    // A tap anywhere closes the overlay; the same claim a second time pays nothing.
    h.tap({700, 60});
    h.step();
    EXPECT_EQ(a->getChildByTag(ActivityLayer::kOverlayTag), nullptr);
    EXPECT_FALSE(a->ClaimAchievement(2));
    EXPECT_EQ(GameApp::s_Medal, medals + reward);
    // The level map's achievement dot follows the same rule.
    engine::Node* mapDot = CMainMenu::GetMenuMain()->getChildByTag(LevelsLayer::kAchieveDotTag);
    ASSERT_NE(mapDot, nullptr);
    EXPECT_TRUE(mapDot->isVisible());
    Tap(a->ClaimButton(1));
    EXPECT_FALSE(dot->isVisible());
    EXPECT_FALSE(mapDot->isVisible());
}

TEST_F(ActivityScreenTest, TheWheelSpinsFreeThenForTenMedalsAndStopsWhereThePrizeIs) {
    ActivityLayer* a = OpenFromMap(4);
    GameApp::s_Medal = 25;
    for (int spin = 0; spin < 2; ++spin) {
        const int medals = GameApp::s_Medal;
        Tap(WheelButton(a, 2));
        ASSERT_TRUE(a->Spinning()) << "spin " << spin;
        EXPECT_FALSE(dynamic_cast<engine::MenuItem*>(WheelButton(a, 2))->isEnabled());
        // Tabs and back are ignored meanwhile.
        Tap(TabButton(a, 4));
        EXPECT_EQ(a->Tab(), 2);
        const int frames = SpinToEnd(a);
        ASSERT_GT(frames, 36) << "three laps of the highlight";
        const int prize = a->Wheel().PrizeCell();
        ASSERT_GE(prize, 0);
        EXPECT_LT(prize, 11);
        EXPECT_NE(a->Wheel().CellRecord(prize)->type, 8u);
        EXPECT_EQ(a->LitCell(), prize) << "the highlight stops on the prize";
        EXPECT_NE(engine::Harness::find(a, {ActivityLayer::kWheelPageTag, ActivityLayer::kMarkerTag}),
                  nullptr);
        EXPECT_TRUE(dynamic_cast<engine::MenuItem*>(WheelButton(a, 2))->isEnabled());
        if (spin == 0) {
            EXPECT_EQ(Stored("flip_time"), util::get_time_now());
            EXPECT_EQ(WheelPrice(a), "10");
        } else {
            const DayFlip* r = a->Wheel().CellRecord(prize);
            const int won = r->type == 6 && r->id != 1 ? static_cast<int>(r->num) : 0;
            EXPECT_EQ(GameApp::s_Medal, medals - 10 + won) << "the second spin of the day costs 10 medals";
        }
        a->CloseOverlay();
    }
    // Not enough medals: nothing moves.
    GameApp::s_Medal = 3;
    Tap(WheelButton(a, 2));
    EXPECT_FALSE(a->Spinning());
    EXPECT_EQ(GameApp::s_Medal, 3);
    // The next day it is free again.
    h.clock().setMs(h.clock().nowMs() + kDayMs);
    a->IsFirst();
    EXPECT_EQ(WheelPrice(a), LanguageText(1019));
}

TEST_F(ActivityScreenTest, ASpinAgainPrizeSpinsOnceMoreAtNoCost) {
    ActivityLayer* a = OpenFromMap(4);
    // A wheel whose prize is either the spin-again cell (0) or 50 gold (cell 1): the other cells
    // are weapons, never a prize.
    auto record = [](uint32_t id, uint32_t type, uint32_t num) {
        DayFlip r;
        r.id = id;
        r.type = type;
        r.itemid = type == 8 ? 3 : 0;
        r.name = "prize" + std::to_string(id);
        r.num = num;
        r.showrate = 1;
        r.getrate = id == 3 ? 98 : 1;
        return r;
    };
    a->Wheel() = LuckyWheel({record(1, 0, 1), record(2, 2, 50), record(3, 8, 1)});
    ASSERT_TRUE(a->Wheel().SetCells({1, 2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3}));
    a->ShowCells();
    GameApp::s_Medal = 1000;
    bool seen = false;
    for (int spin = 0; spin < 40 && !seen; ++spin) {
        const int counted = GameApp::s_AchieveNum[55];
        const int money = GameApp::s_Money, medals = GameApp::s_Medal;
        Tap(WheelButton(a, 2));
        ASSERT_TRUE(a->Spinning());
        if (!a->Wheel().PrizeIsSpinAgain()) {
            EXPECT_EQ(a->Wheel().PrizeCell(), 1);
            SpinToEnd(a);
            a->CloseOverlay();
            continue;
        }
        seen = true;
        EXPECT_EQ(GameApp::s_Money, money) << "the spin-again cell grants nothing";
        // No overlay at its stop; half a second later the next spin runs by itself.
        ASSERT_GT(StepUntil(
                      [a] {
                          return a->LitCell() == 0 && a->Wheel().PrizeCell() == 0 &&
                                 engine::Harness::find(
                                     a, {ActivityLayer::kWheelPageTag, ActivityLayer::kMarkerTag}) != nullptr;
                      },
                      1200),
                  0);
        EXPECT_EQ(a->getChildByTag(ActivityLayer::kOverlayTag), nullptr);
        SpinToEnd(a);
        const int paid = GameApp::s_Medal;
        EXPECT_LE(medals - paid, 10) << "one paid spin at most";
        EXPECT_EQ(GameApp::s_AchieveNum[55], counted + 1) << "the free follow-ups are not counted";
        EXPECT_EQ(a->Wheel().PrizeCell(), 1) << "the last spin ends on a real prize";
        EXPECT_EQ(GameApp::s_Money, money + 50);
    }
    EXPECT_TRUE(seen) << "no spin-again in 40 spins";
}

TEST_F(ActivityScreenTest, TheSignInTabClaimsTheTappedDaySprite) {
    ActivityLayer* a = OpenFromMap(4);
    Tap(TabButton(a, 3));
    EXPECT_EQ(a->RowShown(0), ActivityLayer::kDailyAvailable);
    const int money = GameApp::s_Money;
    Tap(engine::Harness::find(a, {ActivityLayer::kDailyPageTag, 0}));
    EXPECT_EQ(GameApp::loginReward[0], 1);
    EXPECT_EQ(GameApp::s_Money, money + 500);
    EXPECT_EQ(a->RowShown(0), ActivityLayer::kDailyClosed);
    EXPECT_TRUE(engine::Harness::find(a, {ActivityLayer::kDailyPageTag, 0, 6})->isVisible())
        << "claimed mark";
    EXPECT_FALSE(a->getChildByTag(ActivityLayer::kDailyDotTag)->isVisible());
    // Day 2 the same day is refused.
    Tap(engine::Harness::find(a, {ActivityLayer::kDailyPageTag, 1}));
    EXPECT_EQ(GameApp::loginReward[1], 0);
    EXPECT_EQ(GameApp::s_WeaponOwn[13], 0);
    // The dump gives the sprites' rectangles for scripts.
    nlohmann::json dump = engine::evaluateDumpSection("activity");
    ASSERT_EQ(dump["daily"].size(), 7u);
    EXPECT_EQ(dump["daily"][0]["look"], "closed");
    EXPECT_EQ(dump["daily"][0]["rect"].size(), 4u);
}

TEST_F(ActivityScreenTest, TheRankingPlacesThePlayerAndOnlyAnAcceptedNameIsKept) {
    engine::store().set("name", "Ace");
    ActivityLayer* a = OpenFromMap(4);
    Tap(TabButton(a, 4));
    const auto& rows = a->RankingRows();
    ASSERT_FALSE(rows.empty());
    int playerRow = -1;
    for (size_t r = 0; r < rows.size(); ++r) {
        if (r > 0) EXPECT_GE(rows[r - 1].fighting, rows[r].fighting);
        if (rows[r].id == ActivityLayer::kPlayerRankingId) playerRow = static_cast<int>(r);
    }
    ASSERT_GE(playerRow, 0);
    auto* view =
        dynamic_cast<engine::ScrollView*>(engine::Harness::find(a, {ActivityLayer::kRankingPageTag, 1}));
    ASSERT_NE(view, nullptr);
    engine::Node* row = view->container()->getChildByTag(playerRow);
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->getChildByTag(5)->isVisible());
    EXPECT_TRUE(row->getChildByTag(6)->isVisible());
    EXPECT_FALSE(row->getChildByTag(3)->isVisible());
    engine::TextField* field = a->NameField();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->string(), "Ace");
    // A phone keyboard commits the whole name at once: it replaces the old one when accepted.
    for (const char* bad : {"Sevenly", "A B", "Ace\n"}) {
        a->InputName(nullptr);
        EXPECT_TRUE(field->isKeyboardOpen());
        h.text(bad);
        h.step();
        EXPECT_EQ(field->string(), "Ace") << bad;
    }
    EXPECT_EQ(Stored("name"), "Ace");
    a->InputName(nullptr);
    h.text("Rook");
    h.step();
    EXPECT_EQ(field->string(), "Rook");
    EXPECT_EQ(Stored("name"), "Rook");
    // A desktop keyboard commits key by key: the keys after the first extend the name, up to the
    // sixth character.
    a->InputName(nullptr);
    for (const char* key : {"Z", "e", "d", " ", "1", "2", "3", "4"}) {
        h.text(key);
        h.step();
    }
    EXPECT_EQ(field->string(), "Zed123") << "the space and the seventh character are refused";
    EXPECT_EQ(Stored("name"), "Zed123");
    // The ranking is drawn once per screen: leaving and coming back keeps it.
    const auto before = rows;
    Tap(TabButton(a, 1));
    Tap(TabButton(a, 4));
    EXPECT_EQ(a->RankingRows().size(), before.size());
}

}  // namespace
