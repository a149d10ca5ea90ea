// The level map and the weapon shop, driven through their buttons as a player would.

#include <climits>
#include <string>

#include "engine/layout/timeline_player.h"
#include "engine/nodes/atlas_label.h"
#include "engine/nodes/particle_system.h"
#include "engine/nodes/scroll_view.h"
#include "engine/nodes/sprite.h"
#include "engine/nodes/text_label.h"
#include "engine/store/key_value_store.h"
#include "game/data/items_configs.h"
#include "game/menus/achievements.h"
#include "game/menus/level_select.h"
#include "game/menus/shop_rules.h"
#include "game/menus/store_and_gifts.h"
#include "game/menus/weapon_shop.h"
#include "game/ui/system_message.h"
#include "tests/game/app/app_fixture.h"

namespace {

// Fixture for the level map and the shop. Its constructor puts both screens into a running scene,
// and its helpers look up a button by tags and activate it, so a test runs the button's own action
// and then reads the GameApp statics, the store or the sent commands. Those statics outlive a
// test, which is why the constructor resets the mode, the replace state and the map's flags first.
class MenusTest : public AppTest {
  protected:
    MenusTest() {
        // Set before the screens are built, so that what they save through the engine's store
        // lands in this member, where the tests read it back by key.
        engine::setStore(&store);
        ItemsConfigs::GetInstance()->initAll();
        GameApp::levels_state = 0;
        NewShop::wanteauipid = 0;
        LevelsLayer::inlevelstip = false;
        LevelsLayer::isactivity = false;
        scene = engine::Scene::create();
        engine::director().runWithScene(scene);
        h.step();
        CMainMenu::AllAdd(scene.get());
        levels = CMainMenu::GetMenuMain();
        shopLayer = CMainMenu::GetMenuShop();
    }
    ~MenusTest() override {
        // The engine holds a plain pointer to the store member, which dies right after this body,
        // so the pointer has to be cleared here or it would dangle.
        engine::setStore(nullptr);
        GameApp::levels_state = 0;
    }
    // The ASSERT lines leave just this helper: a null or wrong node marks the test as failed, but
    // the calling test goes on with its next statement. No touch position is involved, so a test
    // can also press a button it kept from a panel that has since closed.
    static void Press(engine::Node* button) {
        ASSERT_NE(button, nullptr);
        auto* item = dynamic_cast<engine::MenuItem*>(button);
        ASSERT_NE(item, nullptr);
        item->activate();
    }
    // A button inside holder/menu(0)/tag.
    static engine::Node* In(engine::Node* holder, int tag) {
        // A null holder or a missing menu gives null instead of a crash, so lookups can be passed
        // straight to Press, which reports the null as a failure.
        engine::Node* menu = holder ? holder->getChildByTag(0) : nullptr;
        return menu ? menu->getChildByTag(tag) : nullptr;
    }
    // Writes every slot, so a smaller n also closes what an earlier call opened: 11 opens levels 0
    // to 10, and a following 8 leaves 0 to 7. The hell mode has its own array, which this does not
    // touch.
    void OpenLevels(int n) {
        for (int i = 0; i < GameApp::kLevelSlots; ++i) GameApp::s_LevelOpen[i] = i < n ? 1 : 0;
    }
    // Gives the number of toasts the message layer holds now, not a text or an id, and 0 when
    // there is no layer yet.
    int LastToast() {
        SystemMessageLayer* layer = SystemMessageLayer::s_messageLayer;
        if (!layer || layer->ToastCount() == 0) return 0;
        return toastsSeen = layer->ToastCount();
    }
    // Joins the purchase reports in the order they were sent. The rfind at position 0 is a
    // starts-with test, so other commands are left out, and comparing the whole result with one
    // line also proves that nothing was reported twice.
    std::string Reports() {
        std::string all;
        for (const std::string& c : Commands())
            if (c.rfind("CommandID=250;", 0) == 0) all += c + "\n";
        return all;
    }
    engine::Node* Panel() { return levels->getChildByTag(LevelsLayer::kPanelTag); }
    // Rows count from 0 while their nodes in the panel are tagged from 1, tag 0 being the level's
    // name. SupplyButton(2) therefore walks panel tag 3, holder 4, menu 0, button 1.
    engine::Node* SupplyButton(int row) {
        engine::Node* line = Panel()->getChildByTag(row + 1);
        return In(line ? line->getChildByTag(4) : nullptr, 1);
    }
    // Opens the shop from the map and selects item `id`.
    void ShopAt(int id) {
        Press(In(levels->getChildByTag(LevelsLayer::kTopBarTag), 2));
        shopLayer->MoveToLoacation(id);
        ASSERT_EQ(shopLayer->SelectedId(), id);
    }
    engine::Node* ShopButton(int tag) {
        return In(shopLayer->getChildByTag(NewShop::kInfoPanelTag)->getChildByTag(NewShop::kItemButtonsTag),
                  tag);
    }
    // Slots count from 0 and their buttons are tagged from 1, so slot 2 is the button with tag 3.
    engine::Node* SlotButton(int slot) {
        return shopLayer->getChildByTag(NewShop::kSlotMenuTag)->getChildByTag(slot + 1);
    }

    engine::MemoryKeyValueStore store;
    engine::RefPtr<engine::Scene> scene;
    LevelsLayer* levels = nullptr;
    NewShop* shopLayer = nullptr;
    int toastsSeen = 0;
};

TEST_F(MenusTest, BothScreensComeFromTheirLayoutsWithEveryTimelineAndSelectorAnswered) {
    // These two must be ASSERTs, since the loops below call through both managers.
    ASSERT_NE(levels->animationManager(), nullptr) << "levels.ccbi was read";
    ASSERT_NE(shopLayer->animationManager(), nullptr) << "shop.ccbi was read";
    for (const char* name : {"Default Timeline", "ShowTimeline", "backTimeline", "LevelsTimeline",
                             "LevelsBackTimeline", "unlockTimeline", "unlockcloseTimeline"})
        EXPECT_TRUE(levels->animationManager()->hasTimeline(name)) << name;
    for (const char* name : {"Default Timeline", "skillTimeline", "shougunTimeline", "jigunTimeline",
                             "itemTimeline", "upgradeTimeline", "exitTimeline"})
        EXPECT_TRUE(shopLayer->animationManager()->hasTimeline(name)) << name;
    // Any log line that names one of the two layouts fails the test, whatever it says, so loading
    // them has to stay silent.
    for (const std::string& line : h.logLines()) {
        const bool ours =
            line.find("levels.ccbi") != std::string::npos || line.find("shop.ccbi") != std::string::npos;
        EXPECT_FALSE(ours) << line;  // no unknown selector, missing image or unread file
    }
    EXPECT_EQ(levels->Strip()->container()->getChildByTag(LevelsLayer::kLevelMenuTag)->childCount(),
              static_cast<size_t>(LevelsLayer::kLevels));
}

TEST_F(MenusTest, TheStripFitsTheOpenLevelsAndScrollsToTheNewestFromFour) {
    // From four open levels the strip is 105 wide per level plus 315, and its offset is 315 minus
    // 105 per level: 4 levels give 420 + 315 = 735 and 315 - 420 = -105. Below four it keeps a
    // width of 800 and does not scroll.
    struct Case {
        int open;
        float width, offset;
    } cases[] = {{1, 800, 0}, {3, 800, 0}, {4, 735, -105}, {30, 30 * 105 + 315, 315 - 30 * 105}};
    for (const Case& c : cases) {
        OpenLevels(c.open);
        // Puts the strip back to the start, so the offset left by the case before cannot pass for
        // this one's result. The 60 frames after Appear give the scroll time to finish.
        levels->Strip()->setContentOffset({0, 0});
        levels->Appear();
        h.step(60);
        EXPECT_EQ(levels->Strip()->container()->contentSize().width, c.width) << c.open;
        EXPECT_EQ(levels->Strip()->container()->contentSize().height, 280) << c.open;
        EXPECT_FLOAT_EQ(levels->Strip()->contentOffset().x, c.offset) << c.open;
        EXPECT_EQ(levels->LevelButton(c.open - 1)->isEnabled(), true);
        if (c.open < 30) {
            EXPECT_FALSE(levels->LevelButton(c.open)->isEnabled()) << "locked after the last open";
        }
    }
}

TEST_F(MenusTest, OnlyTheHighestOpenLevelWithAGiftShowsItsButtonAndNoneOnceThatGiftIsTaken) {
    OpenLevels(11);  // gifts at 2 (newcomer), 7 (items) and 10 (weapon 16)
    levels->Appear();
    EXPECT_EQ(levels->GiftButtonLevel(), 10);
    // Owning weapon 16 is what marks the gift of level 10 as taken. The answer is then -1, not a
    // step down to level 7.
    GameApp::s_WeaponOwn[16] = 1;
    levels->Appear();
    EXPECT_EQ(levels->GiftButtonLevel(), -1) << "the lower gifts do not come back";
    // Closes levels 8 to 10 again, which makes 7 the highest open level with a gift; clearing its
    // s_Randgift entry makes that gift untaken.
    OpenLevels(8);
    GameApp::s_Randgift[2] = 0;
    levels->Appear();
    EXPECT_EQ(levels->GiftButtonLevel(), 7);
}

TEST_F(MenusTest, TheGradeOfEachLevelIsShownInItsMode) {
    OpenLevels(3);
    GameApp::s_LevelStar[0] = 5;
    GameApp::s_LevelStar[1] = 1;
    levels->Appear();
    engine::Node* strip = levels->Strip()->container();
    // The grade sprites are tagged 30 plus the level. Five stars pick img_pjs.png, one star picks
    // img_pjd.png, and a level without stars hides its sprite.
    auto* s0 = dynamic_cast<engine::Sprite*>(strip->getChildByTag(30));
    EXPECT_TRUE(s0->isVisible());
    EXPECT_EQ(s0->imageName(), "tu/img_pjs.png");
    EXPECT_EQ(dynamic_cast<engine::Sprite*>(strip->getChildByTag(31))->imageName(), "tu/img_pjd.png");
    EXPECT_FALSE(strip->getChildByTag(32)->isVisible()) << "open but never cleared";
}

TEST_F(MenusTest, ASupplyAtExactlyTheGoldLeftSucceedsAndAShortOneChangesNothing) {
    OpenLevels(1);
    levels->Appear();
    Press(levels->LevelButton(0));
    ASSERT_EQ(levels->PanelLevel(), 0);
    // Exactly the price of the first supply, so the purchase must accept a balance equal to the
    // price and end at 0.
    GameApp::s_Money = 200;
    GameApp::s_GrenadeNum = 2;
    Press(SupplyButton(0));
    EXPECT_EQ(GameApp::s_Money, 0);
    EXPECT_EQ(GameApp::s_GrenadeNum, 3);
    EXPECT_EQ(store.get("a"), "0") << "saved at once";
    EXPECT_EQ(store.get("c"), "3");
    EXPECT_EQ(dynamic_cast<engine::TextLabel*>(Panel()->getChildByTag(1)->getChildByTag(2))->text(), "3");
    GameApp::s_Money = 399;
    // The count is remembered because the test does not set it; only its staying the same matters.
    // The 399 gold is one short of the price.
    const int skills = GameApp::m_Sell2;
    Press(SupplyButton(2));  // the skill item costs 400
    EXPECT_EQ(GameApp::s_Money, 399);
    EXPECT_EQ(GameApp::m_Sell2, skills);
    EXPECT_GT(LastToast(), 0) << "not enough gold";
}

TEST_F(MenusTest, HellModeShowsTheNormalLevelsTextsAndStartsTheBattleOfThatLevel) {
    // Index 11 is the second boss. With no stars there the mode button must leave levels_state at
    // 0; the 3 stars set below let the same press through.
    GameApp::s_LevelStar[11] = 0;
    Press(In(levels->getChildByTag(LevelsLayer::kTopBarTag), LevelsLayer::kModeButtonTag));
    EXPECT_EQ(GameApp::levels_state, 0) << "the mode switch waits for the second boss";
    GameApp::s_LevelStar[11] = 3;
    GameApp::s_HellLevelOpen[0] = 1;
    GameApp::s_HellLevelOpen[1] = 1;
    Press(In(levels->getChildByTag(LevelsLayer::kTopBarTag), LevelsLayer::kModeButtonTag));
    ASSERT_EQ(GameApp::levels_state, 1);
    // Counts the hell mode's own array, in which the two entries set above are open.
    EXPECT_EQ(LevelsLayer::OpenLevels(), 2);
    auto* fire = dynamic_cast<engine::Sprite*>(levels->getChildByTag(10));
    ASSERT_NE(fire, nullptr);
    // At 60 frames a second an image of 0.1 s lasts six steps, so the seventh is inside the second
    // image and well before the third, due after twelve.
    h.step(7);
    EXPECT_EQ(fire->imageName(), "tu/fire_effect/2.png") << "the fire burns at 0.1 s a frame";
    EXPECT_NE(dynamic_cast<engine::ParticleSystem*>(levels->getChildByTag(20)), nullptr) << "ash";
    Press(levels->LevelButton(1));
    const Levels* normal = ItemsConfigs::GetInstance()->FindLevels(1);
    ASSERT_NE(normal, nullptr);
    EXPECT_EQ(dynamic_cast<engine::TextLabel*>(Panel()->getChildByTag(0))->text(), normal->name);
    // The start button carries its level as a text object, set when the panel opens for that
    // level. The later press on locked level 5 must not change it, since the battle is started
    // from this button.
    engine::Node* start = In(Panel()->getChildByTag(6), 1);
    EXPECT_EQ(TextObject::Of(start), "1");
    Press(levels->LevelButton(5));
    EXPECT_EQ(levels->PanelLevel(), 1) << "a locked level does nothing";
    Press(start);
    h.step();
    EXPECT_FALSE(LevelsLayer::inlevelstip);
    EXPECT_TRUE(SceneHas("CGameLoading")) << "the battle loading scene of level 1";
}

TEST_F(MenusTest, APanelWhoseClosingTimelineIsCutShortStillEndsClosed) {
    OpenLevels(2);
    levels->Appear();
    Press(levels->LevelButton(1));
    // Half a second lets the opening timeline reach full scale, so what follows tests the closing
    // alone.
    h.step(30);
    ASSERT_TRUE(Panel()->isVisible());
    EXPECT_FLOAT_EQ(Panel()->scaleX(), 1);
    Press(In(Panel()->getChildByTag(6), 2));  // close, and at once the map is shown again
    // No frame is stepped between the close and this call, so the closing timeline is replaced
    // before it can end. Hiding the panel and resetting its level therefore cannot depend on that
    // timeline's end.
    levels->Appear();
    h.step(30);
    EXPECT_FALSE(Panel()->isVisible());
    EXPECT_EQ(levels->PanelLevel(), -1);
}

TEST_F(MenusTest, TheUnlockDialogSkipsOwnedWeaponsUnlocksOnCloseAndNeverPaysTwice) {
    GameApp::s_WeaponOwn[4] = 1;
    // A queue of weapon indices separated by bars, worked off from the left: 4 is owned and
    // skipped, 5 is shown and closed, then 8 is shown and bought, after which the string is empty.
    GameApp::islockid = "4|5|8";
    levels->Appear();
    EXPECT_EQ(levels->UnlockShown(), 5) << "the owned weapon is skipped";
    engine::Node* dialog = levels->getChildByTag(LevelsLayer::kUnlockTag);
    Press(In(dialog, 2));  // close without buying
    // Closing the dialog unlocks the weapon without giving it: the clock flag is set and the own
    // flag is not, so it can still be bought later.
    EXPECT_EQ(GameApp::s_WeaponClock[5], 1);
    EXPECT_EQ(GameApp::s_WeaponOwn[5], 0);
    ASSERT_EQ(levels->UnlockShown(), 8);
    auto* damage = dynamic_cast<engine::AtlasLabel*>(dialog->getChildByTag(6));
    ASSERT_NE(damage, nullptr);
    EXPECT_EQ(damage->text(), std::to_string(GameApp::WeaponDamage(8)));
    EXPECT_TRUE(damage->isVisible());
    const ShopItems item = ItemsConfigs::GetInstance()->FindItems(shop::GetItemId(8));
    const std::string price = dynamic_cast<engine::TextLabel*>(dialog->getChildByTag(9))->text();
    EXPECT_EQ(price.find('%'), std::string::npos) << price;  // the price is put into the text
    EXPECT_NE(price.find(std::to_string(item.price)), std::string::npos) << price;
    EXPECT_EQ(
        dynamic_cast<engine::TextLabel*>(dialog->getChildByTag(LevelsLayer::kUnlockNameLabelTag))->text(),
        item.name);
    // Balance returns a pointer to the counter of the item's currency, so the test holds whether
    // the data prices this weapon in gold or in medals.
    int* balance = shop::Balance(static_cast<int>(item.priceKind));
    ASSERT_NE(balance, nullptr);
    *balance = static_cast<int>(item.price) - 1;
    Press(In(dialog, 1));
    EXPECT_EQ(GameApp::s_WeaponOwn[8], 0) << "short by one";
    EXPECT_EQ(levels->UnlockShown(), 8);
    *balance = static_cast<int>(item.price) * 2;
    // The balance covers two purchases, so a second charge would succeed and show. One price must
    // be left after both presses.
    Press(In(dialog, 1));
    Press(In(dialog, 1));
    EXPECT_EQ(GameApp::s_WeaponOwn[8], 1);
    EXPECT_EQ(*balance, static_cast<int>(item.price)) << "paid once";
    EXPECT_EQ(GameApp::islockid, "");
    EXPECT_EQ(levels->UnlockShown(), -1);
}

TEST_F(MenusTest, ATenPackIsPricedAsNineAndAddsTenWithEitherCurrency) {
    ShopAt(1010);  // heal box
    const ShopItems item = ItemsConfigs::GetInstance()->FindItems(1010);
    // Nine prices exactly: a pack charged as ten would be refused, and one charged as fewer would
    // leave gold over.
    GameApp::s_Money = static_cast<int>(item.price) * 9;
    GameApp::s_Healbox = 0;
    engine::Node* goods =
        shopLayer->getChildByTag(NewShop::kInfoPanelTag)->getChildByTag(NewShop::kGoodsButtonsTag);
    ASSERT_TRUE(goods->isVisible());
    Press(In(goods, 2));
    EXPECT_EQ(GameApp::s_Money, 0);
    EXPECT_EQ(GameApp::s_Healbox, 10);
    // The report holds the item id, the number of units paid for and the unit price. It says 9
    // although 10 were added, so id, count and price still multiply to the gold spent.
    EXPECT_EQ(Reports(), "CommandID=250;Helmet=1010,9," + std::to_string(item.price) + "\n");
    Press(In(goods, 1));
    EXPECT_EQ(GameApp::s_Healbox, 10) << "no gold left for one more";
}

TEST_F(MenusTest, BuyingAGunTakesItsPriceOnceAndFailsWithoutEnoughGold) {
    ShopAt(1012);
    const ShopItems item = ItemsConfigs::GetInstance()->FindItems(1012);
    const int index = shop::GetUseId(1012);
    GameApp::s_Money = static_cast<int>(item.price) - 1;
    Press(ShopButton(NewShop::kBuyButton));
    EXPECT_EQ(GameApp::s_WeaponOwn[index], 0);
    EXPECT_EQ(GameApp::s_Money, static_cast<int>(item.price) - 1);
    // A refused purchase sends no report, which keeps the reports equal to what was paid.
    EXPECT_EQ(Reports(), "");
    // Enough for two guns, so that a second tap is stopped by ownership and not by a lack of gold.
    GameApp::s_Money = static_cast<int>(item.price) * 2;
    Press(ShopButton(NewShop::kBuyButton));
    Press(ShopButton(NewShop::kBuyButton));
    EXPECT_EQ(GameApp::s_WeaponOwn[index], 1);
    EXPECT_EQ(GameApp::s_Money, static_cast<int>(item.price)) << "a double tap pays once";
    // A new gun comes with five full clips.
    EXPECT_EQ(GameApp::s_BulletNum[index], GameApp::ClipNum[index] * 5);
    EXPECT_EQ(store.get("k" + std::to_string(index)), "1");
}

TEST_F(MenusTest, UpgradesCostByLevelTheFullUpgradeIsFlatAndLevelFiveRefusesBoth) {
    const int id = 1012, index = shop::GetUseId(id);
    const ShopItems item = ItemsConfigs::GetInstance()->FindItems(id);
    GameApp::s_WeaponOwn[index] = 1;
    GameApp::s_WeaponClock[index] = 1;
    ShopAt(id);
    engine::Node* panel = shopLayer->getChildByTag(NewShop::kUpgradePanelTag);
    engine::Node* buttons = panel->getChildByTag(5);
    GameApp::s_Money = 1000000;
    // The two ends of the range. From level 0 the price is weaponCoin alone, and from level 4 it
    // is weaponCoin plus four times weaponUpgrade.
    for (int from : {0, 4}) {
        GameApp::s_WeaponLevel[index] = from;
        Press(ShopButton(NewShop::kUpgradeButton));
        ASSERT_TRUE(panel->isVisible());
        const int before = GameApp::s_Money;
        Press(In(buttons, 2));
        EXPECT_EQ(before - GameApp::s_Money, item.weaponCoin + from * item.weaponUpgrade) << from;
        EXPECT_EQ(GameApp::s_WeaponLevel[index], from + 1);
    }
    EXPECT_FALSE(panel->isVisible()) << "closed at level 5";
    // Gold is still plentiful here, so it is the level limit that must refuse both buttons, not
    // the price.
    const int atFive = GameApp::s_Money;
    Press(In(buttons, 2));
    Press(In(buttons, 3));
    EXPECT_EQ(GameApp::s_Money, atFive) << "a tap during the close pays nothing";
    EXPECT_EQ(GameApp::s_WeaponLevel[index], 5);
    // From level 4 just one level is missing, yet the full upgrade takes the whole onekeyfull
    // price. Nothing is deducted for levels already bought.
    GameApp::s_WeaponLevel[index] = 4;
    const int before = GameApp::s_Money;
    Press(In(buttons, 3));
    EXPECT_EQ(before - GameApp::s_Money, static_cast<int>(item.onekeyfull)) << "the same as from level 0";
    EXPECT_EQ(GameApp::s_WeaponLevel[index], 5);
    EXPECT_EQ(store.get("j" + std::to_string(index)), "5");
}

TEST_F(MenusTest, EquippingFillsAnEmptySlotOrEntersReplaceModeWhenAllAreFull) {
    for (int id : {1012, 1016, 1013}) {
        GameApp::s_WeaponOwn[shop::GetUseId(id)] = 1;
        GameApp::s_WeaponClock[shop::GetUseId(id)] = 1;
    }
    // A slot value of 0 means locked, 1 means open and empty, and other values are the index of
    // the weapon it holds.
    GameApp::s_WeaponEquip[2] = 1;  // slots: skill, pistol, one open, three locked
    ShopAt(1012);
    Press(ShopButton(NewShop::kEquipButton));
    EXPECT_EQ(GameApp::s_WeaponEquip[2], shop::GetUseId(1012));
    EXPECT_EQ(NewShop::wanteauipid, 0);
    shopLayer->MoveToLoacation(1016);
    Press(ShopButton(NewShop::kEquipButton));
    // wanteauipid keeps the item id that waits for a slot, and 0 means nobody waits. The next slot
    // press puts that weapon there, overwriting the one it held, and clears the id.
    EXPECT_EQ(NewShop::wanteauipid, 1016) << "replace mode";
    Press(SlotButton(1));
    EXPECT_EQ(GameApp::s_WeaponEquip[1], shop::GetUseId(1016));
    EXPECT_EQ(NewShop::wanteauipid, 0);
    EXPECT_EQ(store.get("equip1"), std::to_string(shop::GetUseId(1016)));
    shopLayer->MoveToLoacation(1013);
    Press(ShopButton(NewShop::kEquipButton));
    ASSERT_EQ(NewShop::wanteauipid, 1013);
    Press(ShopButton(NewShop::kClipButton));
    EXPECT_EQ(NewShop::wanteauipid, 0) << "any other button cancels";
    // The skill slot is never emptied.
    shopLayer->MoveToLoacation(shop::GetItemId(GameApp::s_WeaponEquip[0]));
    Press(ShopButton(NewShop::kEquipButton));
    EXPECT_EQ(GameApp::s_WeaponEquip[0], 2);
}

TEST_F(MenusTest, ALockedSlotOpensForItsMedalsOnceAndReportsIt) {
    ShopAt(1001);
    GameApp::s_Medal = 15;
    Press(SlotButton(2));
    auto* box = dynamic_cast<SystemMessageBox*>(shopLayer->getChildByTag(NewShop::kBoxTag));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->boxKind(), 2) << "medals, and the tail text that asks to open the slot";
    // Stands for the OK of the box, called directly with the box as sender. It takes 10 of the 15
    // medals and changes slot 2 from 0, locked, to 1, open and empty.
    shopLayer->OpenWeapon(box);
    EXPECT_EQ(GameApp::s_Medal, 5);
    EXPECT_EQ(GameApp::s_WeaponEquip[2], 1);
    EXPECT_EQ(shopLayer->getChildByTag(NewShop::kBoxTag), nullptr);
    EXPECT_EQ(store.get("b"), "5") << "the medals are saved with the slot";
    // The box has gone by now, so a repeated OK must find no slot to open. The single report below
    // confirms that one payment was made.
    shopLayer->OpenWeapon(nullptr);
    EXPECT_EQ(GameApp::s_Medal, 5) << "a second OK pays nothing";
    EXPECT_EQ(Reports(), "CommandID=250;Helmet=1036,1,10\n");
    Press(SlotButton(3));  // 20 medals
    shopLayer->OpenWeapon(nullptr);
    EXPECT_EQ(GameApp::s_WeaponEquip[3], 0) << "not enough medals";
    EXPECT_EQ(GameApp::s_Medal, 5);
}

TEST_F(MenusTest, LeavingTheShopUsesAnEquippedGunAndShowsTheMapAgain) {
    // Slot 1 is open but empty and slot 2 holds weapon 4, while the gun in use is 3, which sits in
    // no slot. Leaving must pass over slot 1, since its 1 is a marker and not a weapon index.
    GameApp::s_WeaponEquip[1] = 1;
    GameApp::s_WeaponEquip[2] = 4;
    GameApp::use_weaponindex = 3;  // no longer equipped
    ShopAt(1001);
    Press(shopLayer->getChildByTag(NewShop::kExitMenuTag)->getChildByTag(1));
    EXPECT_EQ(GameApp::use_weaponindex, 4) << "the first slot holding a gun, not the empty slot 1";
    EXPECT_FALSE(NewShop::innewshop);
    EXPECT_FALSE(levels->isVisible()) << "the map comes back a second later";
    // One frame more than the 60 of a second, so the delayed return of the map has run.
    h.step(61);
    EXPECT_TRUE(levels->isVisible());
    EXPECT_FALSE(shopLayer->isVisible());
    // Now no slot holds a gun. The gun in use must stay at 4 and not take the empty marker 1 as an
    // index.
    GameApp::s_WeaponEquip[2] = 1;
    shopLayer->Appear();
    Press(shopLayer->getChildByTag(NewShop::kExitMenuTag)->getChildByTag(1));
    EXPECT_EQ(GameApp::use_weaponindex, 4) << "no gun equipped: left as it was";
}

TEST_F(MenusTest, MoneyFromAMillionIsDrawnSmallerAndEditedProfilesAreClamped) {
    EXPECT_FLOAT_EQ(NewShop::MoneyScale(1000000), 0.8f);
    EXPECT_FLOAT_EQ(NewShop::MoneyScale(999999), 1.0f);
    // Each value lies outside its range, and showing the screens must repair them: negative
    // balances become 0, level 9 and 12 stars become 5, and the unknown weapon 99 turns its slot
    // into a locked one.
    GameApp::s_Money = -50;
    GameApp::s_Medal = -3;
    GameApp::s_WeaponLevel[4] = 9;
    GameApp::s_WeaponEquip[3] = 99;
    GameApp::s_LevelStar[0] = 12;
    levels->Appear();
    shopLayer->Appear();
    EXPECT_EQ(GameApp::s_Money, 0);
    EXPECT_EQ(GameApp::s_Medal, 0);
    EXPECT_EQ(GameApp::s_WeaponLevel[4], 5);
    EXPECT_EQ(GameApp::s_WeaponEquip[3], 0);
    EXPECT_EQ(GameApp::s_LevelStar[0], 5);
    EXPECT_EQ(dynamic_cast<engine::AtlasLabel*>(shopLayer->getChildByTag(NewShop::kGoldLabelTag))->text(),
              "0");
    GameApp::s_WeaponOwn[4] = 1;
    shopLayer->MoveToLoacation(1012);
    // Index 4 was cut to level 5 above, so an upgrade of its item must report the limit and not
    // raise it again.
    EXPECT_EQ(shop::UpgradeById(1012), shop::kMaxLevelReached);
}

TEST_F(MenusTest, TheUpgradePanelShowsTheValueAndTheGainsOfOneLevelAndOfTheFullUpgrade) {
    // Skill 2 shortens its cool-down, skill 13 lengthens its effect, invincibility (22) lasts longer
    // and a gun hits harder; the digit font draws "/" as its plus sign.
    struct Case {
        // The one column is the gain of the next level and the full column the sum of those left.
        // Item 1004 at level 0 has five steps of 0.5, hence 2.5. Item 1010 at level 4 has one step
        // left, so both columns read 75. For 1012 at level 1, four steps give 70 although the next
        // gives 10, so steps need not be equal.
        int id, level;
        const char *value, *one, *full, *caption;
    } cases[] = {{1004, 0, "5.5", "-0.5", "-2.5", "shop/img_djms1.png"},
                 {1006, 2, "3.7", "/0.3", "/1", "shop/img_djms0.png"},
                 {1012, 1, "55", "/10", "/70", "shop/img_sjms0.png"},
                 {1010, 4, "190", "/75", "/75", "shop/img_sjms2.png"},
                 {1011, 0, "2", "/0.5", "/2.5", "shop/img_sjms0.png"}};
    engine::Node* panel = shopLayer->getChildByTag(NewShop::kUpgradePanelTag);
    for (const Case& c : cases) {
        const int index = shop::GetUseId(c.id);
        GameApp::s_WeaponOwn[index] = 1;
        GameApp::s_WeaponLevel[index] = c.level;
        // The shop is opened from the map just for the first case, while nothing is selected yet.
        // After that it stays open and moving the selection is enough.
        if (shopLayer->SelectedId() == 0) ShopAt(c.id);
        shopLayer->MoveToLoacation(c.id);
        Press(ShopButton(NewShop::kUpgradeButton));
        ASSERT_TRUE(panel->isVisible()) << c.id;
        engine::Node* values = panel->getChildByTag(6);
        EXPECT_EQ(dynamic_cast<engine::TextLabel*>(values->getChildByTag(1))->text(), c.value) << c.id;
        EXPECT_EQ(dynamic_cast<engine::AtlasLabel*>(values->getChildByTag(2))->text(), c.one) << c.id;
        EXPECT_EQ(dynamic_cast<engine::AtlasLabel*>(values->getChildByTag(4))->text(), c.full) << c.id;
        EXPECT_EQ(dynamic_cast<engine::Sprite*>(panel->getChildByTag(9))->imageName(), c.caption) << c.id;
        EXPECT_EQ(shopLayer->Describe()["upgrade"]["fullGain"], c.full)
            << "the dump shows what the panel shows";
        Press(In(panel->getChildByTag(5), 1));  // close
        EXPECT_FALSE(panel->isVisible());
    }
    EXPECT_EQ(dynamic_cast<engine::Sprite*>(panel->getChildByTag(1))->imageName(), "tu3/qiang/wudi.png");
}

TEST_F(MenusTest, TheArrowsTellWhereMoreRowsOfTheListLie) {
    ShopAt(1012);  // twelve heavy guns: more below the first rows
    h.step();
    engine::Node* up = shopLayer->getChildByTag(NewShop::kArrowUpTag);
    engine::Node* down = shopLayer->getChildByTag(NewShop::kArrowDownTag);
    EXPECT_FALSE(up->isVisible());
    EXPECT_TRUE(down->isVisible());
    shopLayer->MoveToLoacation(1023);  // the last row
    h.step();
    EXPECT_TRUE(up->isVisible());
    EXPECT_FALSE(down->isVisible());
    shopLayer->MoveToLoacation(1009);  // three consumables fit the window
    h.step();
    EXPECT_FALSE(up->isVisible());
    EXPECT_FALSE(down->isVisible());
}

TEST_F(MenusTest, ACountedAchievementLightsTheRedDotUntilItIsClaimed) {
    int index = -1;
    // Takes the first achievement that has a positive target and whose number, counted from 1, is
    // outside 5 to 9 and 24 to 27. Those ranges are not driven by s_AchieveNum in this test: the
    // boss one used below is completed by stars.
    for (int i = 0; i < AchieveAdd::kCounted && index < 0; ++i)
        if ((i + 1 < 5 || i + 1 > 9) && (i + 1 < 24 || i + 1 > 27) && AchieveAdd::GetNumNeed(i) > 0)
            index = i;
    ASSERT_GE(index, 0);
    engine::Node* dot = levels->getChildByTag(LevelsLayer::kAchieveDotTag);
    levels->ShowRedTips();
    EXPECT_FALSE(dot->isVisible());
    GameApp::s_AchieveNum[index] = AchieveAdd::GetNumNeed(index) - 1;
    levels->ShowRedTips();
    EXPECT_FALSE(dot->isVisible()) << "one short";
    GameApp::s_AchieveNum[index] = AchieveAdd::GetNumNeed(index);
    levels->ShowRedTips();
    EXPECT_TRUE(dot->isVisible());
    EXPECT_TRUE(levels->getChildByTag(LevelsLayer::kActivityDotTag)->isVisible());
    // Claims the counted achievement and completes the one at index 4 through the stars of level
    // 5. The dot must stay lit for it, and goes out once that is claimed as well.
    GameApp::s_Achieve[index] = 1;
    GameApp::s_LevelStar[5] = 2;  // a later, boss achievement complete and unclaimed
    levels->ShowRedTips();
    EXPECT_TRUE(dot->isVisible()) << "any unclaimed one, not only the last";
    GameApp::s_Achieve[4] = 1;
    levels->ShowRedTips();
    EXPECT_FALSE(dot->isVisible());
}

TEST_F(MenusTest, PricesBeyondTheSignedRangeAreRefusedAndLeaveTheBalancesAlone) {
    // Prices are unsigned 32-bit numbers in the files: compared with a balance, or multiplied for a
    // ten-pack (500000000 x 9 wraps to 205032704 in 32 bits), they must not slip under it.
    ShopItems gun;
    gun.id = 1012;
    gun.priceKind = 1;
    // Read as a signed 32-bit number this is -1, which is below any balance and would make
    // everything affordable. At upgrade level 4 the price is five times this value, which wraps to
    // -5 in 32 bits.
    gun.price = gun.bulletprice = gun.weaponCoin = gun.weaponUpgrade = UINT32_MAX;
    gun.onekeyfull = gun.openforzs = UINT32_MAX;
    gun.Cointype = 1;
    gun.fullcoinKind = 2;
    ShopItems heal;
    heal.id = 1010;
    heal.priceKind = 1;
    heal.price = 500000000;
    const int index = shop::GetUseId(1012);
    // More than the wrapped ten-pack price of 205032704 but far less than the true 4500000000, so
    // the purchase would go through if the product were taken in 32 bits.
    GameApp::s_Money = 300000000;
    GameApp::s_Medal = 300000000;
    GameApp::s_Healbox = 0;
    GameApp::s_WeaponClock[index] = 0;
    EXPECT_EQ(shop::BuyItem(gun, 1), shop::kNoGold);
    EXPECT_EQ(shop::BuyItem(heal, 10), shop::kNoGold);
    EXPECT_EQ(shop::UnclockItem(gun), shop::kNoMedals);
    EXPECT_EQ(shop::BuyUnlockedItem(gun), shop::kNoGold);
    // The gun is owned from here on, so the clip and the upgrades are refused for their price and
    // not for a missing weapon.
    GameApp::s_WeaponOwn[index] = 1;
    EXPECT_EQ(shop::BuyClipOf(gun), shop::kNoGold);
    for (int level : {0, 4}) {
        GameApp::s_WeaponLevel[index] = level;
        EXPECT_EQ(shop::UpgradeItem(gun), shop::kNoGold) << level;
        EXPECT_EQ(shop::FullUpgradeItem(gun), shop::kNoMedals) << level;
    }
    EXPECT_EQ(GameApp::s_Money, 300000000);
    EXPECT_EQ(GameApp::s_Medal, 300000000);
    EXPECT_EQ(GameApp::s_Healbox, 0);
    EXPECT_EQ(GameApp::s_WeaponLevel[index], 4);
    EXPECT_EQ(Reports(), "");
    heal.price = 30;  // and the same path pays a price it can
    // Nine times 30, the exact price of the ten-pack, so the guard against huge prices must not
    // turn away a balance that just suffices.
    GameApp::s_Money = 270;
    EXPECT_EQ(shop::BuyItem(heal, 10), shop::kDone);
    EXPECT_EQ(GameApp::s_Money, 0);
    EXPECT_EQ(GameApp::s_Healbox, 10);
}

// These rules are plain functions over the item tables, so the test needs no fixture or scene.
// Index and item id must convert back and forth without loss; an id without an index gives -1, and
// an index past the table gives 0, which is no item's id.
TEST(ShopRules, TheIndexTableAndTheClassesAgree) {
    for (int i = 0; i < shop::kWeapons; ++i) EXPECT_EQ(shop::GetUseId(shop::GetItemId(i)), i);
    EXPECT_EQ(shop::GetUseId(1024), -1);
    EXPECT_EQ(shop::GetItemId(23), 0);
    EXPECT_EQ(shop::GotoTab(1004), 1);
    EXPECT_EQ(shop::GotoTab(1003), 2);
    EXPECT_EQ(shop::GotoTab(1023), 3);
    EXPECT_EQ(shop::GotoTab(1011), 4);
    EXPECT_TRUE(shop::IsGoods(1009));
    EXPECT_FALSE(shop::IsGoods(1012));
}

}  // namespace
