// The title screen: its buttons, the settings switches, the exit, and the seven-day sign-in panel
// and claim check, with the calendar moved by the harness clock.

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/nodes/menu.h"
#include "game/menus/activities.h"
#include "game/menus/main_menu.h"
#include "game/menus/store_and_gifts.h"
#include "tests/game/app/app_fixture.h"

namespace {

constexpr int64_t kDayMs = 86'400'000;
// 29 December 2026, noon UTC: three days before New Year.
constexpr int64_t kDec29Noon = 1'798'545'600'000;

class MainMenuTest : public AppTest {
  protected:
    MainMenuTest() {
        const char* tz = std::getenv("TZ");
        savedTz_ = tz ? tz : "";
        hadTz_ = tz != nullptr;
        setenv("TZ", "UTC", 1);
        tzset();
        h.clock().setMs(kDec29Noon);
        GameApp::s_FirstLogin = 38;  // a player past the tutorial, unless a test says otherwise
    }
    ~MainMenuTest() override {
        if (hadTz_)
            setenv("TZ", savedTz_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

    // Builds the title as a player past the tutorial meets it and, like that player, closes the
    // gift offer it opens with, after which the sign-in panel opens by itself.
    ccbLoginMenu* Open() {
        engine::RefPtr<engine::Scene> scene = engine::Scene::create();
        h.run(scene);
        ccbLoginMenu::LoginScene(scene.get(), 0);
        if (GiftLayer* gift = ccbLoginMenu::GetMenuGift(); gift && !gift->OpenPanel().empty()) {
            CloseGift(gift);
            const int64_t now = h.clock().nowMs();  // stepping frames moves the harness clock
            h.stepSeconds(0.5f);
            h.clock().setMs(now);
        }
        return ccbLoginMenu::s_pLogin;
    }
    // Presses the open offer's close button.
    static void CloseGift(GiftLayer* gift) {
        const bool weapon = gift->OpenPanel() == "weapon";
        engine::Node* close =
            engine::Harness::find(gift, weapon ? std::initializer_list<int>{GiftLayer::kWeaponPanelTag, 4, 3}
                                               : std::initializer_list<int>{GiftLayer::kItemPanelTag, 6, 2});
        ASSERT_NE(close, nullptr);
        gift->resolveSelector(weapon ? "OnWqClose" : "OnDjClose")(close);
    }
    // Moves the calendar by whole days (frames are not stepped afterwards, so it stays there).
    void Day(int offset) { h.clock().setMs(kDec29Noon + offset * kDayMs); }
    // The looks of the seven rows as letters: A available, C closed, W waiting.
    static std::string Looks(const ccbLoginMenu* menu) {
        std::string out;
        for (int i = 0; i < 7; ++i) out += "ACW"[menu->RowShown(i)];
        return out;
    }
    std::string Stored(const std::string& key) {
        auto all = h.storeContents();
        auto it = all.find(key);
        return it == all.end() ? std::string("<none>") : it->second;
    }
    void Press(ccbLoginMenu* menu, const std::string& selector, std::initializer_list<int> path) {
        engine::Node* sender = engine::Harness::find(menu, path);
        ASSERT_NE(sender, nullptr) << selector;
        menu->resolveSelector(selector)(sender);
    }

    // Presses the layout's button at `path` (its own selector).
    void Activate(ccbLoginMenu* menu, std::initializer_list<int> path) {
        auto* item = dynamic_cast<engine::MenuItem*>(engine::Harness::find(menu, path));
        ASSERT_NE(item, nullptr);
        item->activate();
    }

  private:
    std::string savedTz_;
    bool hadTz_ = false;
};

TEST_F(MainMenuTest, TheGiftOfferComesFirstAndTheSignInPanelOpensOnceItHasGone) {
    // However the offer goes (declined, bought, or the item gift once every pack is had), the
    // sign-in panel waits under nothing and opens only after the offer's closing timeline.
    struct Case {
        const char* how;
        bool allPacks;
        bool buy;
        const char* panel;
    };
    for (const Case& c :
         {Case{"weapon gift closed", false, false, "weapon"},
          Case{"weapon gift bought", false, true, "weapon"}, Case{"item gift closed", true, false, "item"}}) {
        for (int k = 0; k < gifts::kPacks; ++k) GameApp::s_Getgift[k] = c.allPacks ? 1 : 0;
        GameApp::s_Medal = 500;
        engine::RefPtr<engine::Scene> scene = engine::Scene::create();
        h.run(scene);
        ccbLoginMenu::LoginScene(scene.get(), 0);
        ccbLoginMenu* menu = ccbLoginMenu::s_pLogin;
        GiftLayer* gift = ccbLoginMenu::GetMenuGift();
        ASSERT_TRUE(menu && gift) << c.how;
        h.stepSeconds(1);
        EXPECT_EQ(gift->OpenPanel(), c.panel) << c.how;
        EXPECT_EQ(menu->OpenPanel(), "") << c.how;
        EXPECT_TRUE(menu->DailyWaitsForGift()) << c.how;
        EXPECT_TRUE(menu->RedDotShown()) << c.how;  // the dot tells of the sign-in meanwhile
        engine::Node* daily = engine::Harness::find(menu, {ccbLoginMenu::kDailyPanelTag});
        ASSERT_NE(daily, nullptr);
        EXPECT_FALSE(daily->isVisible()) << c.how;

        if (c.buy) {
            engine::Node* buy = engine::Harness::find(gift, {GiftLayer::kWeaponPanelTag, 4, 1});
            ASSERT_NE(buy, nullptr);
            gift->resolveSelector("OnWqGet")(buy);
            EXPECT_EQ(GameApp::s_Getgift[0], 1) << c.how;
        } else {
            CloseGift(gift);
        }
        EXPECT_EQ(gift->OpenPanel(), "") << c.how;
        h.step(5);  // the offer is still shrinking away
        EXPECT_EQ(menu->OpenPanel(), "") << c.how;
        EXPECT_FALSE(daily->isVisible()) << c.how;
        h.stepSeconds(0.5f);
        EXPECT_FALSE(gift->isVisible()) << c.how;
        EXPECT_EQ(menu->OpenPanel(), "daily") << c.how;
        EXPECT_TRUE(daily->isVisible()) << c.how;
        EXPECT_FALSE(menu->DailyWaitsForGift()) << c.how;
        EXPECT_EQ(Looks(menu), "ACCCCCC") << c.how;
    }
}

TEST_F(MainMenuTest, TheBackKeyWaitsWhileTheGiftOfferIsUp) {
    engine::RefPtr<engine::Scene> scene = engine::Scene::create();
    h.run(scene);
    ccbLoginMenu::LoginScene(scene.get(), 0);
    ccbLoginMenu* menu = ccbLoginMenu::s_pLogin;
    GiftLayer* gift = ccbLoginMenu::GetMenuGift();
    ASSERT_TRUE(menu && gift && !gift->OpenPanel().empty());
    h.backKey();
    h.step();
    EXPECT_EQ(menu->OpenPanel(), "") << "no exit question under the offer";
    CloseGift(gift);
    h.stepSeconds(0.5f);
    ASSERT_EQ(menu->OpenPanel(), "daily");
    h.backKey();
    h.step();
    EXPECT_EQ(menu->OpenPanel(), "exit");
}

TEST_F(MainMenuTest, FirstLaunchShowsOnlyDayOneAndTheRedDot) {
    ccbLoginMenu* menu = Open();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->OpenPanel(), "daily");  // opens by itself outside the tutorial
    EXPECT_EQ(Looks(menu), "ACCCCCC");
    EXPECT_TRUE(menu->RedDotShown());
    engine::Node* dot = engine::Harness::find(menu, {ccbLoginMenu::kRedDotTag});
    ASSERT_NE(dot, nullptr);
    EXPECT_TRUE(dot->isVisible());
    // The claim check accepts any unclaimed day on the first sign-in (kept as designed).
    EXPECT_EQ(ActivityLayer::GetState(6), 0);
    EXPECT_EQ(ActivityLayer::GetState(7), 1);
    EXPECT_EQ(ActivityLayer::GetState(-1), 1);
}

TEST_F(MainMenuTest, ClaimTodayReopenTodayAndTomorrowAcrossNewYear) {
    Day(2);  // 31 December
    ccbLoginMenu* menu = Open();
    GameApp::s_Money = 100;
    Press(menu, "OnGetDaily", {ccbLoginMenu::kDailyPanelTag, ccbLoginMenu::kDailyButtonsTag, 0});
    EXPECT_EQ(GameApp::s_Money, 600);
    EXPECT_EQ(Stored("a"), "600");
    EXPECT_EQ(Stored("day_0"), "1");
    EXPECT_EQ(Stored("time"), "2026-364");
    EXPECT_FALSE(menu->RedDotShown());
    // A second tap on the same day is refused without paying again.
    Press(menu, "OnGetDaily", {ccbLoginMenu::kDailyPanelTag, ccbLoginMenu::kDailyButtonsTag, 0});
    EXPECT_EQ(GameApp::s_Money, 600);

    menu->ShowDaily();  // reopen the same day
    EXPECT_EQ(Looks(menu), "CWWWWWW");
    EXPECT_FALSE(menu->RedDotShown());
    EXPECT_EQ(ActivityLayer::GetState(1), 1);

    Day(3);  // 1 January: the day number restarts, yet this is the next day
    menu->ShowDaily();
    EXPECT_EQ(Looks(menu), "CAWWWWW");
    EXPECT_TRUE(menu->RedDotShown());
    EXPECT_EQ(ActivityLayer::GetState(1), 0);
    EXPECT_EQ(ActivityLayer::GetState(2), 1);
    menu->ClaimDay(1);
    EXPECT_EQ(GameApp::s_WeaponOwn[13], 1);
    EXPECT_EQ(Stored("time"), "2027-0");
}

TEST_F(MainMenuTest, AMissedDayRestartsTheCycle) {
    ccbLoginMenu* menu = Open();
    for (int d = 0; d < 3; ++d) {
        Day(d);
        menu->ClaimDay(d);
    }
    EXPECT_EQ(ActivityLayer::LastClaimedDay(), 2);
    Day(4);  // two days after the last claim
    menu->ShowDaily();
    EXPECT_EQ(Looks(menu), "ACCWWWW");
    EXPECT_FALSE(menu->RedDotShown());
    for (int i = 0; i < 7; ++i) EXPECT_EQ(Stored("day_" + std::to_string(i)), "0") << i;
    EXPECT_EQ(ActivityLayer::GetState(0), 0);
}

TEST_F(MainMenuTest, AfterDaySevenTheCycleRestartsTheSameDay) {
    ccbLoginMenu* menu = Open();
    for (int d = 0; d < 7; ++d) {
        Day(d);
        menu->ShowDaily();
        ASSERT_EQ(menu->RowShown(d), ccbLoginMenu::kDailyAvailable) << d;
        menu->ClaimDay(d);
        ASSERT_EQ(GameApp::loginReward[d], 1) << d;
    }
    EXPECT_EQ(GameApp::s_WeaponOwn[11], 1);
    menu->ShowDaily();  // still the day of the seventh claim
    EXPECT_EQ(Looks(menu).substr(0, 1), "A");
    EXPECT_EQ(ActivityLayer::GetState(0), 0);
    int before = GameApp::s_Money;
    menu->ClaimDay(0);
    EXPECT_EQ(GameApp::s_Money, before + 500);
}

TEST_F(MainMenuTest, RewardsOfEachDay) {
    ccbLoginMenu* menu = Open();
    GameApp::s_BulletNum[17] = 0;
    GameApp::s_Money = 0;
    GameApp::s_Medal = 0;
    for (int d = 0; d < 7; ++d) {
        Day(d);
        menu->ShowDaily();
        menu->ClaimDay(d);
    }
    EXPECT_EQ(GameApp::s_Money, 1500);
    EXPECT_EQ(GameApp::s_Medal, 30);
    EXPECT_EQ(Stored("b"), "30");
    // Day 4: weapon 17 (item 1002) unlocked and owned, no rounds added.
    EXPECT_EQ(GameApp::s_WeaponOwn[17], 1);
    EXPECT_EQ(GameApp::s_WeaponClock[17], 1);
    EXPECT_EQ(Stored("k17"), "1");
    EXPECT_EQ(Stored("clock17"), "1");
    EXPECT_EQ(GameApp::s_BulletNum[17], 0);
}

TEST_F(MainMenuTest, AMalformedStoredTimeCountsAsNone) {
    for (const char* bad : {"yesterday", "2026-400", "2026-", "-5"}) {
        h.store().set("time", bad);
        EXPECT_FALSE(ActivityLayer::HasClaimTime()) << bad;
        EXPECT_EQ(ActivityLayer::GetState(0), 0) << bad;
    }
}

TEST_F(MainMenuTest, TheSwitchesFlipAndAreSaved) {
    ccbLoginMenu* menu = Open();
    GameApp::s_VoiceOpen = 1;
    GameApp::s_EffectOpen = 1;
    menu->resolveSelector("OnSetting")(nullptr);
    EXPECT_EQ(menu->OpenPanel(), "setting");
    engine::Node* musicMark = engine::Harness::find(menu, {ccbLoginMenu::kSettingPanelTag, 1});
    engine::Node* soundMark = engine::Harness::find(menu, {ccbLoginMenu::kSettingPanelTag, 2});
    ASSERT_TRUE(musicMark && soundMark);
    EXPECT_TRUE(musicMark->isVisible());
    // The marks draw over the switch buttons: under them a player cannot see what is on.
    engine::Node* switches = engine::Harness::find(menu, {ccbLoginMenu::kSettingPanelTag, 3});
    ASSERT_TRUE(switches);
    std::vector<engine::Node*> order;
    switches->parent()->forEachChild([&](engine::Node& n) { order.push_back(&n); });
    auto drawn = [&](engine::Node* n) { return std::find(order.begin(), order.end(), n) - order.begin(); };
    EXPECT_GT(drawn(musicMark), drawn(switches));
    EXPECT_GT(drawn(soundMark), drawn(switches));

    Press(menu, "OnSetVoice", {ccbLoginMenu::kSettingPanelTag, 3, 1});
    EXPECT_EQ(GameApp::s_VoiceOpen, 0);
    EXPECT_EQ(Stored("d"), "0");
    EXPECT_FALSE(musicMark->isVisible());
    EXPECT_TRUE(soundMark->isVisible());

    Press(menu, "OnSetVoice", {ccbLoginMenu::kSettingPanelTag, 3, 2});
    EXPECT_EQ(GameApp::s_EffectOpen, 0);
    EXPECT_EQ(Stored("effect"), "0");
    EXPECT_FALSE(soundMark->isVisible());

    GameApp::s_EffectOpen = 5;  // a value that is not a switch state is left alone
    Press(menu, "OnSetVoice", {ccbLoginMenu::kSettingPanelTag, 3, 2});
    EXPECT_EQ(GameApp::s_EffectOpen, 5);
}

TEST_F(MainMenuTest, ExitAsksThenSavesAndSendsTheQuitCommand) {
    GameApp::s_FirstLogin = 38;
    ccbLoginMenu* menu = Open();
    h.backKey();
    h.step();
    EXPECT_EQ(menu->OpenPanel(), "exit");
    menu->resolveSelector("OnCancel")(nullptr);
    EXPECT_EQ(menu->OpenPanel(), "");
    EXPECT_TRUE(Commands().empty());

    // The whole profile is saved, not only what a screen saves by itself.
    GameApp::s_Money = 4321;
    GameApp::s_Medal = 77;
    GameApp::s_WeaponOwn[9] = 1;
    GameApp::s_LevelStar[3] = 4;
    Activate(menu, {14, 3, 1});  // the confirmation's yes button
    EXPECT_EQ(Stored("a"), "4321");
    EXPECT_EQ(Stored("b"), "77");
    EXPECT_EQ(Stored("h3"), "4");
    ASSERT_FALSE(Commands().empty());
    EXPECT_EQ(Commands().back(), "CommandID=99;");
}

TEST_F(MainMenuTest, CustomerServiceAndMoreGamesAreSentFromTheirButtons) {
    ccbLoginMenu* menu = Open();
    // Without a number set the call is not sent (nothing to dial).
    Activate(menu, {ccbLoginMenu::kStartButtonTag, 11});
    EXPECT_TRUE(Commands().empty());
    PayService::SetServicePhone("4008-123");
    Activate(menu, {ccbLoginMenu::kStartButtonTag, 11});
    ASSERT_EQ(Commands().size(), 1u);
    EXPECT_EQ(Commands().back(), "CommandID=400;CallPhnoe=4008-123");
    Activate(menu, {13, 3, 1});  // in the "more" panel
    ASSERT_EQ(Commands().size(), 2u);
    EXPECT_EQ(Commands().back(), "CommandID=500;");
}

TEST_F(MainMenuTest, TheBackKeyIsIgnoredInTheTutorialAndWhileTheStoreIsOpen) {
    GameApp::s_FirstLogin = 17;
    ccbLoginMenu* menu = Open();
    EXPECT_EQ(menu->OpenPanel(), "");  // the tutorial does not open the sign-in panel
    h.backKey();
    h.step();
    EXPECT_EQ(menu->OpenPanel(), "");
    GameApp::s_FirstLogin = 38;
    ccbLoginMenu::isinstore = true;
    h.backKey();
    h.step();
    EXPECT_EQ(menu->OpenPanel(), "");
    ccbLoginMenu::isinstore = false;
}

TEST_F(MainMenuTest, MoreGamesAndTheDumpShowTheScreen) {
    ccbLoginMenu* menu = Open();
    menu->resolveSelector("OnDxMore")(nullptr);
    ASSERT_FALSE(Commands().empty());
    EXPECT_EQ(Commands().back(), "CommandID=500;");

    nlohmann::json dump = h.dump();
    const nlohmann::json* found = nullptr;
    for (const auto& child : dump["children"])
        if (child.contains("mainMenu")) found = &child["mainMenu"];
    ASSERT_NE(found, nullptr);
    EXPECT_EQ((*found)["panel"], "daily");
    EXPECT_EQ((*found)["redDot"], true);
    ASSERT_EQ((*found)["daily"].size(), 7u);
    EXPECT_EQ((*found)["daily"][0]["look"], "available");
    EXPECT_EQ((*found)["daily"][1]["look"], "closed");
    EXPECT_EQ((*found)["daily"][0]["claimed"], false);
}

}  // namespace

namespace {

class TitleStoreTest : public AppTest {};

TEST_F(TitleStoreTest, TheStoreOpensOverTheTitleAndItsCloseGivesTheBackKeyBack) {
    GameApp::s_FirstLogin = 38;
    engine::RefPtr<engine::Scene> scene = engine::Scene::create();
    h.run(scene);
    ccbLoginMenu::LoginScene(scene.get(), 0);
    ccbLoginMenu* menu = ccbLoginMenu::s_pLogin;
    StoreLayer* store = ccbLoginMenu::GetMenuStore();
    GiftLayer* gift = ccbLoginMenu::GetMenuGift();
    ASSERT_TRUE(menu && store && gift);
    EXPECT_EQ(store->parent(), scene.get());
    // The gift offer the title opens with goes first, as a player closes it.
    gift->OnWqClose(engine::Harness::find(gift, {GiftLayer::kWeaponPanelTag, 4, 3}));
    h.stepSeconds(0.5f);
    menu->resolveSelector("OnStore")(nullptr);
    EXPECT_TRUE(ccbLoginMenu::isinstore);
    EXPECT_TRUE(store->isVisible());
    store->OnBack(nullptr);
    EXPECT_FALSE(ccbLoginMenu::isinstore);
    menu->resolveSelector("OnCloseDaily")(nullptr);
    h.backKey();
    h.step();
    EXPECT_EQ(menu->OpenPanel(), "exit");
}

}  // namespace
