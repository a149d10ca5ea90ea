// The store and the gift offers of the menu scene, driven through their buttons: the weapon packs
// in their order, the prices checked to the medal, the offers' level-map bookkeeping, and the
// first press of an offer being the only one that counts.

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/nodes/atlas_label.h"
#include "engine/nodes/menu.h"
#include "engine/nodes/scroll_view.h"
#include "engine/nodes/text_label.h"
#include "engine/store/key_value_store.h"
#include "game/data/items_configs.h"
#include "game/menus/level_select.h"
#include "game/menus/main_menu.h"
#include "game/menus/store_and_gifts.h"
#include "game/menus/weapon_shop.h"
#include "game/ui/system_message.h"
#include "tests/game/app/app_fixture.h"

namespace {

// The fixture builds the menu scene anew for each test and keeps its store and gift layers. A test
// sets GameApp's static profile, opens a page or offer, looks its button up by tag and taps it. It
// then reads the outcome in four places: the GameApp values, the saved key-value store, the
// commands reported and the toasts on screen. Profile and menu flags are static and would carry
// over between tests in one process, so the constructor sets the ones that matter before the
// layers are made, and the destructor takes the shop flags and the store pointer back.
class StoreAndGifts : public AppTest {
  protected:
    StoreAndGifts() {
        // The game saves through this pointer, so h.store() shows what a purchase wrote. It is set
        // before any layer exists, and the destructor sets it back to null.
        engine::setStore(&h.store());
        ItemsConfigs::GetInstance()->initAll();
        LevelsLayer::inlevelstip = false;
        LevelsLayer::isactivity = false;
        LevelsLayer::innewshop = false;
        NewShop::innewshop = false;
        // At 38 the random offers may come. Tests that want them held back set 20 or 37.
        GameApp::s_FirstLogin = 38;
        NoItems();
        scene = engine::Scene::create();
        engine::director().runWithScene(scene);
        h.step();
        CMainMenu::AllAdd(scene.get());
        // Fetched only after AllAdd has been given the scene. Both pointers are raw and hold no
        // reference.
        store = CMainMenu::GetMenuStore();
        gift = CMainMenu::GetMenuGift();
    }
    ~StoreAndGifts() override {
        LevelsLayer::innewshop = false;
        NewShop::innewshop = false;
        engine::setStore(nullptr);
    }

    // Null for a null menu, an unknown tag or a child that is not a menu item; Tap turns that into
    // a test failure.
    static engine::MenuItem* Item(engine::Node* menu, int tag) {
        return menu ? dynamic_cast<engine::MenuItem*>(menu->getChildByTag(tag)) : nullptr;
    }
    // Page 1 of the store holds the weapon pack and page 7 the goods. On both, the menu has tag 2
    // and its buy button tag 1.
    engine::MenuItem* StoreBuy() { return Item(store->getChildByTag(1)->getChildByTag(2), 1); }
    engine::MenuItem* GoodsBuy() { return Item(store->getChildByTag(7)->getChildByTag(2), 1); }
    // Panels are 3 for the weapon gift, 4 for the item gift, 5 for the bundle and 6 for the
    // newcomer gift. The button menu has tag 4 in panel 3 and tag 6 in the others. Tag 1 takes the
    // gift in all four, but closing differs: tag 3 in the weapon panel, tag 2 in the item and
    // newcomer panels.
    engine::MenuItem* GiftButton(int panel, int tag) {
        return Item(gift->getChildByTag(panel)->getChildByTag(panel == 3 ? 4 : 6), tag);
    }
    // A tap on a button as the menu delivers it: nothing when the menu or the item takes no presses.
    void Tap(engine::MenuItem* item) {
        // A failed ASSERT leaves only Tap, not the calling test, which goes on to its own checks.
        ASSERT_NE(item, nullptr);
        auto* menu = dynamic_cast<engine::Menu*>(item->parent());
        ASSERT_NE(menu, nullptr);
        if (menu->isEnabled() && item->isEnabled()) item->activate();
    }
    // Texts in child order. The list is empty when no message layer exists, so back() needs a
    // toast to have been shown.
    std::vector<std::string> Toasts() {
        std::vector<std::string> out;
        if (SystemMessageLayer* layer = SystemMessageLayer::s_messageLayer)
            for (const auto& child : layer->children())
                if (auto* toast = dynamic_cast<SystemMessageInfo*>(child.get()))
                    out.push_back(toast->label()->text());
        return out;
    }
    std::vector<std::string> Reports() {
        std::vector<std::string> out;
        // rfind with position 0 matches only at the start, so this is a prefix test.
        for (const std::string& c : Commands())
            if (c.rfind("CommandID=250;", 0) == 0) out.push_back(c);
        return out;
    }
    // The counts a fresh profile starts with are cleared, so that a test reads what an offer gives.
    static void NoItems() {
        GameApp::m_Sell2 = GameApp::s_Nohurt = GameApp::s_Healbox = GameApp::s_GrenadeNum = 0;
    }
    // Only sets flags and never clears one. A test that needs a smaller set must zero s_Getgift
    // first.
    static void Obtained(std::initializer_list<int> packs) {
        for (int k : packs) GameApp::s_Getgift[k] = 1;
    }

    engine::RefPtr<engine::Scene> scene;
    StoreLayer* store = nullptr;
    GiftLayer* gift = nullptr;
};

TEST_F(StoreAndGifts, ThePackTableNamesSevenWeaponsAndTheirPrices) {
    struct Row {
        int id, weapon, price;
    };
    // The row's position is the pack number used everywhere else. GiftById leads back to it from
    // the weapon number: weapon 18 gives pack 2, whose item id is 1017.
    const Row rows[gifts::kPacks] = {{1014, 11, 100}, {1015, 9, 200},  {1017, 18, 300}, {1018, 16, 350},
                                     {1019, 8, 380},  {1020, 12, 400}, {1021, 10, 480}};
    for (int k = 0; k < gifts::kPacks; ++k) {
        const gifts::Pack p = gifts::PackAt(k);
        EXPECT_EQ(p.weaponId, rows[k].id) << "pack " << k;
        EXPECT_EQ(p.weapon, rows[k].weapon) << "pack " << k;
        EXPECT_EQ(p.price, rows[k].price) << "pack " << k;
        EXPECT_EQ(p.bonus, 2000) << "pack " << k;
        EXPECT_EQ(GiftLayer::GiftById(rows[k].weapon), k) << "weapon " << rows[k].weapon;
    }
    // A weapon without a pack gives 0, the same answer as weapon 11 of pack 0, so the result alone
    // does not tell the two apart.
    for (int other : {0, 7, 13, 14, 15, 17, 19, 22, -1, 99})
        EXPECT_EQ(GiftLayer::GiftById(other), 0) << other;
    // The button carries pack number, item id and bonus, parted by bars.
    EXPECT_EQ(gifts::PackButtonValue(3), "3|1018|2000");
    int k = 0, id = 0, bonus = 0;
    EXPECT_TRUE(gifts::ReadPackButton("3|1018|2000", k, id, bonus));
    EXPECT_EQ(k, 3);
    // Refused in turn: an empty value, a pack past the last (6), a negative pack, a missing field,
    // an id belonging to another pack (1014 is pack 0, not 3), and a pack that is no number.
    for (const char* bad : {"", "7|1021|2000", "-1|1014|2000", "3|1018", "3|1014|2000", "x|1018|2000"})
        EXPECT_FALSE(gifts::ReadPackButton(bad, k, id, bonus)) << "'" << bad << "'";
}

TEST_F(StoreAndGifts, TheStoreShowsTheFirstPackLeftAndBuyingItShowsTheNext) {
    Obtained({0, 1});
    // Pack 2 costs 300, so the medals end at exactly 0. The gold goes from 100 to 2100 with the
    // bonus of 2000.
    GameApp::s_Medal = 300;
    GameApp::s_Money = 100;
    store->Appear();
    ASSERT_EQ(store->ShownPack(), 2);
    engine::Node* page = store->getChildByTag(1);
    auto* bonus = dynamic_cast<engine::AtlasLabel*>(page->getChildByTag(10));
    ASSERT_NE(bonus, nullptr);
    EXPECT_EQ(bonus->text(), "/2000");
    EXPECT_EQ(TextObject::Of(StoreBuy()), "2|1017|2000");
    auto* medals = dynamic_cast<engine::AtlasLabel*>(store->getChildByTag(StoreLayer::kMedalLabelTag));
    ASSERT_NE(medals, nullptr);
    EXPECT_EQ(medals->text(), "300");

    Tap(StoreBuy());
    EXPECT_EQ(GameApp::s_Medal, 0);
    EXPECT_EQ(GameApp::s_Money, 2100);
    EXPECT_EQ(GameApp::s_WeaponOwn[18], 1);
    EXPECT_EQ(GameApp::s_WeaponClock[18], 1);
    EXPECT_EQ(GameApp::s_BulletNum[18], GameApp::ClipNum[18]) << "one clip from the store";
    EXPECT_EQ(GameApp::s_Getgift[2], 1);
    EXPECT_EQ(store->ShownPack(), 3);
    EXPECT_EQ(TextObject::Of(StoreBuy()), "3|1018|2000");
    // The page names the next pack's weapon in words over its name plate.
    auto* name = dynamic_cast<engine::TextLabel*>(page->getChildByTag(StoreLayer::kNameLabelTag));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), ItemsConfigs::GetInstance()->FindItems(1018).name);
    EXPECT_FALSE(name->text().empty());
    // The last number is the medals paid. The first goes by pack: 1028 here for pack 2, 1026 for
    // pack 0.
    EXPECT_EQ(Reports(), (std::vector<std::string>{"CommandID=250;Helmet=1028,1,300"}));
    // Saved at once: the store holds what a restart reads.
    EXPECT_EQ(h.store().get("gift_2"), "1");
    // Medals are saved under "b" and gold under "a".
    EXPECT_EQ(h.store().get("b"), "0");
    EXPECT_EQ(h.store().get("a"), "2100");
    EXPECT_EQ(h.store().get("k18"), "1");
}

TEST_F(StoreAndGifts, TheWeaponGiftOfTheSamePackGivesFiveClips) {
    Obtained({0, 1});
    GameApp::s_Medal = 300;
    // The offer is asked for by weapon number; 18 leads to pack 2.
    gift->ShowWqGiftById(18, 0);
    ASSERT_EQ(gift->OpenPanel(), "weapon");
    EXPECT_EQ(gift->ShownPack(), 2);
    engine::Node* panel = gift->getChildByTag(3);
    auto* bonus = dynamic_cast<engine::TextLabel*>(panel->getChildByTag(3));
    auto* text = dynamic_cast<engine::TextLabel*>(panel->getChildByTag(2));
    ASSERT_TRUE(bonus && text);
    EXPECT_EQ(bonus->text(), "+2000");
    EXPECT_EQ(text->text(), ItemsConfigs::GetInstance()->FindStore(3)->des) << "the third pack row";
    EXPECT_EQ(TextObject::Of(GiftButton(3, 1)), "2|1017|2000");
    Tap(GiftButton(3, 1));
    // The rounds are what sets this apart from the store purchase, which loads one clip. Price,
    // pack flag and report are the same.
    EXPECT_EQ(GameApp::s_BulletNum[18], 5 * GameApp::ClipNum[18]);
    EXPECT_EQ(GameApp::s_Getgift[2], 1);
    EXPECT_EQ(GameApp::s_Medal, 0);
    // The offer closes after the purchase, whereas the store stays open and moves on to the next
    // pack.
    EXPECT_EQ(gift->OpenPanel(), "");
    EXPECT_EQ(Reports(), (std::vector<std::string>{"CommandID=250;Helmet=1028,1,300"}));
    EXPECT_EQ(Toasts().back(), LanguageText(1044));
    EXPECT_EQ(h.store().get("i18"), std::to_string(5 * GameApp::ClipNum[18]));
}

TEST_F(StoreAndGifts, WithEveryPackObtainedTheStoreOffersTheGoodsAndTheRandomOfferIsTheItemGift) {
    Obtained({0, 1, 2, 3, 4, 5, 6});
    store->Appear();
    // The pack number is settled at once, with -1 for none left. Which page is visible is read
    // only after the steps below.
    EXPECT_EQ(store->ShownPack(), -1);
    h.step(30);  // "giftshow1" has run
    EXPECT_FALSE(store->getChildByTag(1)->isVisible()) << "no pack page";
    EXPECT_TRUE(store->getChildByTag(7)->isVisible()) << "the goods offer";
    gift->ShowGift();
    EXPECT_EQ(gift->OpenPanel(), "item");
}

TEST_F(StoreAndGifts, TheRandomOffer) {
    struct Case {
        std::vector<int> obtained;
        int firstLogin;
        const char* panel;
        int pack;
    };
    // With packs 0 and 2 obtained the offer is pack 1, the first one left.
    for (const Case& c : {Case{{}, 38, "weapon", 0}, Case{{0, 2}, 38, "weapon", 1},
                          Case{{6}, 38, "", -1},    // pack 6 obtained, earlier ones not: nothing
                          Case{{}, 20, "", -1}}) {  // the tutorial runs: nothing
        // Obtained flags from the round before would change which pack comes first.
        for (int& g : GameApp::s_Getgift) g = 0;
        for (int k : c.obtained) GameApp::s_Getgift[k] = 1;
        GameApp::s_FirstLogin = c.firstLogin;
        gift->ShowGift();
        EXPECT_EQ(gift->OpenPanel(), c.panel) << "first login " << c.firstLogin;
        // Only an offer that opened has to be closed. Tag 3 closes it, so the next round starts
        // with no panel open.
        if (c.pack >= 0) {
            EXPECT_EQ(gift->ShownPack(), c.pack);
            EXPECT_FALSE(GiftButton(3, 2)->isVisible()) << "no try button in a random offer";
            Tap(GiftButton(3, 3));
        }
        EXPECT_EQ(gift->OpenPanel(), "");
    }
}

TEST_F(StoreAndGifts, EveryPurchaseNeedsTheFullPriceAndExactlyThePriceIsEnough) {
    struct Case {
        const char* what;
        int price;
        // Opening and button lookup are kept as functions because a case's button is looked up
        // only once its panel has been opened.
        std::function<void()> open;
        std::function<engine::MenuItem*()> button;
        std::string report;
    };
    const std::vector<Case> cases = {
        {"pack 0 in the store", 100, [&] { store->Appear(); }, [&] { return StoreBuy(); },
         "CommandID=250;Helmet=1026,1,100"},
        {"the goods", 66,
         [&] {
             // The store turns to the goods only when no pack is left. Their empty report string
             // means the purchase sends no command.
             Obtained({0, 1, 2, 3, 4, 5, 6});
             store->Appear();
         },
         [&] { return GoodsBuy(); }, ""},
        {"the item gift", 66, [&] { gift->ShowDjGift(0); }, [&] { return GiftButton(4, 1); },
         "CommandID=250;Helmet=1033,1,66"},
        {"the bundle gift", 99, [&] { gift->ShowBjGift(0); }, [&] { return GiftButton(5, 1); },
         "CommandID=250;Helmet=1032,1,99"},
        {"the weapon gift of pack 0", 100, [&] { gift->ShowWqGiftById(11, 0); },
         [&] { return GiftButton(3, 1); }, "CommandID=250;Helmet=1026,1,100"},
    };
    for (const Case& c : cases) {
        // Each case needs its own fresh profile: the goods case marks all packs, while the weapon
        // gift case expects pack 0. The login step and item counts are set after the reset so that
        // it cannot overwrite them.
        GameApp::ResetProfile();
        GameApp::s_FirstLogin = 38;
        NoItems();
        // Drops the commands of earlier cases, so that Reports() holds this purchase alone.
        h.host().clear();
        c.open();
        // The medals are set after the panel opens, so the price must be checked against what is
        // held at the press. At 66 the first tap finds 65 and is refused.
        GameApp::s_Medal = c.price - 1;
        // With earlier toasts removed, the refusal must be the one toast counted below.
        if (SystemMessageLayer* toasts = SystemMessageLayer::s_messageLayer) toasts->removeAllChildren(true);
        const size_t toasts = 0;
        Tap(c.button());
        EXPECT_EQ(GameApp::s_Medal, c.price - 1) << c.what;
        ASSERT_EQ(Toasts().size(), toasts + 1) << c.what;
        EXPECT_EQ(Toasts().back(), LanguageText(1002)) << c.what;
        EXPECT_TRUE(Reports().empty()) << c.what;

        GameApp::s_Medal = c.price;
        // The same open panel is tapped again. A refused press must not use up the button, or the
        // exact price would buy nothing here.
        Tap(c.button());
        EXPECT_EQ(GameApp::s_Medal, 0) << c.what;
        EXPECT_EQ(h.store().get("b"), "0") << c.what << ": the medals paid are saved";
        EXPECT_EQ(Reports(),
                  c.report.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.report})
            << c.what;
        store->OnBack(nullptr);
        h.step(30);
    }
}

TEST_F(StoreAndGifts, TheGoodsGiveItemsAndGold) {
    Obtained({0, 1, 2, 3, 4, 5, 6});
    // The goods cost 66, which leaves the 4 medals read from the store below.
    GameApp::s_Medal = 70;
    store->Appear();
    Tap(GoodsBuy());
    EXPECT_EQ(GameApp::s_Money, 888);
    EXPECT_EQ(GameApp::m_Sell2, 15);
    EXPECT_EQ(GameApp::s_Nohurt, 15);
    EXPECT_EQ(h.store().get("_s2"), "15");
    EXPECT_EQ(h.store().get("b"), "4");
}

TEST_F(StoreAndGifts, ADoubleTapNeverGrantsTwice) {
    // Enough to pay twice for each offer here, so a second tap cannot be stopped by the price,
    // only by the guard against repeated presses.
    GameApp::s_Medal = 1000;
    // The free newcomer gift.
    gift->ShowNewGift(1);
    Tap(GiftButton(6, 1));
    Tap(GiftButton(6, 1));
    // A second grant would show as 10 heal boxes and 2000 gold.
    EXPECT_EQ(GameApp::s_Healbox, 5);
    EXPECT_EQ(GameApp::s_Money, 1000);
    h.step(30);
    // The paid ones: one charge each.
    gift->ShowDjGift(0);
    Tap(GiftButton(4, 1));
    Tap(GiftButton(4, 1));
    EXPECT_EQ(GameApp::s_Medal, 1000 - 66);
    h.step(30);
    gift->ShowBjGift(0);
    Tap(GiftButton(5, 1));
    Tap(GiftButton(5, 1));
    EXPECT_EQ(GameApp::s_Medal, 1000 - 66 - 99);
    h.step(30);
    // A pack in the store: the next pack shows at once, and the second tap does not buy it.
    const int before = GameApp::s_Medal;
    store->Appear();
    Tap(StoreBuy());
    // The button now carries pack 1 at 200 medals, and 735 are left (1000 - 66 - 99 - 100). Only
    // the pause after a purchase holds this tap back.
    Tap(StoreBuy());
    EXPECT_EQ(GameApp::s_Medal, before - 100);
    EXPECT_EQ(GameApp::s_Getgift[1], 0);
    // Steps just past the pause, so that the next tap counts again.
    h.stepSeconds(StoreLayer::kBuyPauseSeconds + 0.1f);
    Tap(StoreBuy());
    EXPECT_EQ(GameApp::s_Getgift[1], 1) << "a later tap buys the next pack";
    // One each for the item gift, the bundle, pack 0 and pack 1. The free newcomer gift reports
    // nothing.
    EXPECT_EQ(Reports().size(), 4u);
}

TEST_F(StoreAndGifts, AGiftTakenFromTheLevelMapMarksItAndRemovesItsButtonButNotFromTheShop) {
    LevelsLayer* levels = CMainMenu::GetMenuMain();
    ASSERT_NE(levels, nullptr);
    // Opens levels 0 to 7, so the gift button expected below sits on the last open one.
    for (int i = 0; i < GameApp::kLevelSlots; ++i) GameApp::s_LevelOpen[i] = i < 8 ? 1 : 0;
    GameApp::s_Medal = 200;
    // From the weapon shop's consumables tab: the level map's flag stays.
    LevelsLayer::innewshop = true;
    gift->ShowDjGift(0);
    Tap(GiftButton(4, 1));
    EXPECT_EQ(GameApp::m_Sell2, 15);
    EXPECT_EQ(GameApp::s_Randgift[2], 0);
    LevelsLayer::innewshop = false;
    h.step(30);

    levels->Appear();
    ASSERT_EQ(levels->GiftButtonLevel(), 7) << "the item gift of level 7";
    auto* strip = dynamic_cast<engine::ScrollView*>(levels->getChildByTag(LevelsLayer::kStripTag));
    engine::Node* giftMenu = strip->container()->getChildByTag(LevelsLayer::kGiftMenuTag);
    ASSERT_NE(giftMenu, nullptr);
    // The button's tag is its level, and the callback is handed the button itself as sender.
    levels->LevelsGiftCallBack(giftMenu->getChildByTag(7));
    ASSERT_EQ(gift->OpenPanel(), "item");
    Tap(GiftButton(4, 1));
    EXPECT_EQ(GameApp::s_Randgift[2], 1);
    EXPECT_EQ(h.store().get("randgift_2"), "1");
    EXPECT_EQ(levels->GiftButtonLevel(), -1) << "its button is gone";
    // Both purchases were paid for: 200 - 132 leaves 68.
    EXPECT_EQ(GameApp::s_Medal, 200 - 2 * 66);
}

TEST_F(StoreAndGifts, TheNewcomerGiftOfTheLevelMapHasACloseButtonAndMarksTheGift) {
    LevelsLayer* levels = CMainMenu::GetMenuMain();
    levels->Appear();
    gift->ShowNewGift(1);
    EXPECT_TRUE(GiftButton(6, 2)->isVisible());
    Tap(GiftButton(6, 1));
    // Slot 0 belongs to the newcomer gift; the item gift uses slot 2.
    EXPECT_EQ(GameApp::s_Randgift[0], 1);
    EXPECT_EQ(Toasts().back(), LanguageText(1045));
    EXPECT_EQ(GameApp::s_GrenadeNum, 5);
    EXPECT_EQ(GameApp::s_Money, 1000);
    h.step(30);
    // The argument decides on the close button: 1 shows it and 0 hides it, which leaves taking the
    // gift as the button still on offer.
    gift->ShowNewGift(0);
    EXPECT_FALSE(GiftButton(6, 2)->isVisible()) << "the tutorial's has none";
}

TEST_F(StoreAndGifts, TheWeaponShopRaisesTheRandomOfferAndItsConsumablesTabTheItemGift) {
    NewShop* shopLayer = CMainMenu::GetMenuShop();
    struct Case {
        int firstLogin, upFunction, healthFunction;
        const char* panel;
    };
    // A 1 in either function value holds the offer back, while 0 and 2 let it through. Login step
    // 37 is still one too early.
    for (const Case& c : {Case{38, 0, 0, "weapon"}, Case{38, 2, 2, "weapon"}, Case{38, 1, 0, ""},
                          Case{38, 0, 1, ""}, Case{37, 0, 0, ""}}) {
        GameApp::s_FirstLogin = c.firstLogin;
        GameApp::up_function = c.upFunction;
        GameApp::health_function = c.healthFunction;
        shopLayer->Appear();
        EXPECT_EQ(gift->OpenPanel(), c.panel)
            << c.firstLogin << " " << c.upFunction << " " << c.healthFunction;
        // The first character of an empty string is its terminating zero, so this closes a panel
        // only where one was expected.
        if (*c.panel) Tap(GiftButton(3, 3));
        h.step(30);
    }
    for (auto [healthFunction, panel] : {std::pair{0, "item"}, {1, ""}}) {
        GameApp::health_function = healthFunction;
        // A bare node with tag 4 serves as the sender that picks the consumables tab.
        engine::RefPtr<engine::Node> tab = engine::makeRef<engine::Node>();
        tab->setTag(4);
        shopLayer->ChangeClick(tab.get());
        EXPECT_EQ(gift->OpenPanel(), panel) << "heal-box guide " << healthFunction;
        if (*panel) Tap(GiftButton(4, 2));
        h.step(30);
    }
}

TEST_F(StoreAndGifts, TheLevelMapRaisesTheRandomOfferOneTimeInTwoOnceTheGuidesAreDone) {
    LevelsLayer* levels = CMainMenu::GetMenuMain();
    int offers = 0;
    // With both function values still at 0 the level map must stay silent in every round, although
    // the shop does raise its offer at 0.
    for (int round = 0; round < 12; ++round) {
        levels->Appear();
        if (!gift->OpenPanel().empty()) {
            ++offers;
            Tap(GiftButton(3, 3));
        }
        h.step(30);
    }
    EXPECT_EQ(offers, 0) << "the feature guides are still to come";
    GameApp::up_function = GameApp::health_function = 2;
    // The count runs on from the first loop, which must have left it at 0.
    for (int round = 0; round < 24; ++round) {
        levels->Appear();
        if (!gift->OpenPanel().empty()) {
            ++offers;
            EXPECT_EQ(gift->OpenPanel(), "weapon");
            Tap(GiftButton(3, 3));
        }
        h.step(30);
    }
    // The offer is random, so only the extremes are ruled out. With an even chance in each round,
    // 24 rounds would all go the same way about once in 8 million runs.
    EXPECT_GT(offers, 0);
    EXPECT_LT(offers, 24);
}

TEST_F(StoreAndGifts, TheTitleScreenRaisesTheRandomOfferOnlyPastTheTutorial) {
    for (auto [firstLogin, panel] : {std::pair{38, "weapon"}, {20, ""}}) {
        GameApp::s_FirstLogin = firstLogin;
        // The title screen gets a scene and a gift layer of its own, so the panel is read from
        // that layer and not from the fixture's.
        engine::RefPtr<engine::Scene> title = engine::Scene::create();
        h.run(title);
        ccbLoginMenu::LoginScene(title.get(), 0);
        GiftLayer* offers = ccbLoginMenu::GetMenuGift();
        ASSERT_NE(offers, nullptr);
        EXPECT_EQ(offers->OpenPanel(), panel) << "tutorial step " << firstLogin;
    }
}

TEST_F(StoreAndGifts, APackWithoutItsStoreRowIsDescribedByItsBonus) {
    // Two pack rows only, a row of another type between them.
    const std::string rows =
        R"(<config><store id="1" type="3" des="first"/><store id="2" type="1" des="other"/>
        <store id="3" type="3" des="second"/></config>)";
    // A separate table filled from memory, so the rows are known here and do not come from the
    // shared instance.
    ItemsConfigs configs;
    ASSERT_GT(configs.initFromMemory(ConfigTable::Store, rows.data(), rows.size()), 0);
    const std::vector<std::string> texts = gifts::PackTexts(configs);
    // Texts are taken in row order from the rows of type 3, not by id: the row with id 3 becomes
    // the text of pack 1.
    EXPECT_EQ(texts, (std::vector<std::string>{"first", "second"}));
    // Packs 2 and 6 lie past the two texts and fall back to their bonus.
    for (auto [k, shown] : {std::pair{0, "first"}, {1, "second"}, {2, "+2000 gold"}, {6, "+2000 gold"}})
        EXPECT_EQ(gifts::PackText(texts, k), shown) << "pack " << k;
}

TEST_F(StoreAndGifts, ClosingTheStoreOverTheShopShowsTheBoughtGun) {
    NewShop* shopLayer = CMainMenu::GetMenuShop();
    ASSERT_NE(shopLayer, nullptr);
    for (int& g : GameApp::s_Getgift) g = 1;
    // Leaves pack 4 as the only one to buy; it costs 380 and its item id is 1019.
    GameApp::s_Getgift[4] = 0;
    shopLayer->Appear();
    h.step(30);
    // An open offer is closed first, so that the store is the only thing on top of the shop.
    gift->OnWqClose(nullptr);  // whatever offer the shop raised
    for (int& g : GameApp::s_Getgift) g = 1;
    GameApp::s_Getgift[4] = 0;
    GameApp::s_Medal = 380;
    // Set by hand because the test opens the store directly. Closing the store must clear it
    // again.
    LevelsLayer::isstore = true;
    store->Appear();
    ASSERT_EQ(store->ShownPack(), 4);
    Tap(StoreBuy());
    // Closing is what hands the purchase to the shop, so the selection is read only after this
    // call.
    store->OnBack(nullptr);
    EXPECT_FALSE(StoreLayer::instore);
    EXPECT_FALSE(LevelsLayer::isstore);
    EXPECT_EQ(shopLayer->SelectedId(), 1019) << "the bought gun is selected in the shop";
}

}  // namespace
