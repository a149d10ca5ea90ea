// The offers a battle raises: the lent gun running dry, the item buttons pressed with nothing left
// and the single-item price box after a declined gift, the tutorial's newcomer gift and the store
// opened from the HUD. An open offer freezes the battle; closing or taking it lets it go on.

#include <string>

#include "engine/nodes/menu.h"
#include "game/battle/hud.h"
#include "game/menus/store_and_gifts.h"
#include "game/ui/system_message.h"
#include "tests/game/battle/battle_fixture.h"

namespace {

// Each test starts a real battle, brings it to an offer and then works the offer's buttons
// directly. The outcome is read in three places: the battle's own members, GameApp's static
// profile and the key-value store of the harness.
class OffersTest : public BattleTest {
  protected:
    OffersTest() {
        // The engine keeps only one global store pointer, so the destructor has to clear it again.
        // Otherwise it would go on pointing at this harness's store after the test.
        engine::setStore(&h.store());
        // The item type is static and outlives a battle, so a type left by an earlier test must
        // not be there when this one starts.
        CGameControler::itemtype = 0;
    }
    ~OffersTest() override { engine::setStore(nullptr); }

    // Gives null for a null menu, an absent tag or a child that is not a menu item. The tests call
    // through the result unchecked, so a changed tag in a layout crashes here instead of failing
    // an expectation.
    static engine::MenuItem* Item(engine::Node* menu, int tag) {
        return menu ? dynamic_cast<engine::MenuItem*>(menu->getChildByTag(tag)) : nullptr;
    }
    // The buttons sit in a menu inside the panel, and that menu has tag 4 in the weapon panel (3)
    // but 6 in the others used here (4 item, 5 bundle, 6 newcomer). GiftButton(c, 3, 1) therefore
    // goes through child 3, then child 4, to item 1.
    static engine::MenuItem* GiftButton(CGameControler* c, int panel, int tag) {
        return Item(c->m_pGiftLayer->getChildByTag(panel)->getChildByTag(panel == 3 ? 4 : 6), tag);
    }
    // Null means that no price box is open, which the tests use to see that it has closed.
    static SystemMessageBox* PriceBox(CGameControler* c) {
        return dynamic_cast<SystemMessageBox*>(c->getChildByTag(CGameControler::kPriceBoxTag));
    }
    // The toasts share their layer with other nodes, so the cast picks them out, and the last
    // match in child order wins. Without a layer or a toast the text is empty.
    std::string LastToast() {
        SystemMessageLayer* layer = SystemMessageLayer::s_messageLayer;
        if (!layer) return "";
        std::string last;
        for (const auto& child : layer->children())
            if (auto* toast = dynamic_cast<SystemMessageInfo*>(child.get())) last = toast->label()->text();
        return last;
    }
    // A battle whose gun in hand is `gun`, with an empty clip and no rounds left.
    CGameControler* WithEmptyGun(int level, int gun) {
        // The profile is filled before Start so that the battle begins with this gun and no
        // rounds. The clip belongs to the battle itself and can only be emptied afterwards.
        GameApp::s_WeaponUse[1] = gun;
        GameApp::s_BulletNum[gun] = 0;
        CGameControler::UseNum[gun] = 0;
        CGameControler* c = Start(level);
        c->m_iClipLeft = 0;
        return c;
    }
    // Holds the trigger until the empty gun has clicked (or a second has gone by).
    void FireUntilEmpty(CGameControler* c) {
        // The trigger is set again before every step, and the loop stops at the first open panel.
        // A gun that raises no offer uses up all 60 steps.
        for (int i = 0; i < 60 && c->m_pGiftLayer->OpenPanel().empty(); ++i) {
            c->m_bFiring = true;
            h.step();
        }
        c->m_bFiring = false;
    }
};

TEST_F(OffersTest, TheLentGunRunningDryOffersItsPackAndClosingGivesThePlayersGunBack) {
    const int own = GameApp::use_weaponindex;
    CGameControler* c = WithEmptyGun(5, 11);
    FireUntilEmpty(c);
    ASSERT_EQ(c->m_pGiftLayer->OpenPanel(), "weapon");
    EXPECT_EQ(c->m_pGiftLayer->ShownPack(), 0);
    EXPECT_TRUE(c->m_bPaused) << "the battle is frozen under the offer";
    // The frame counter is the proof of the freeze: it must stand still for 20 steps under the
    // offer, and the same 20 steps must move it once the offer is closed.
    const int frames = c->m_iFrames;
    h.step(20);
    EXPECT_EQ(c->m_iFrames, frames);

    GiftButton(c, 3, 3)->activate();  // close
    EXPECT_FALSE(c->m_bPaused);
    EXPECT_EQ(c->m_iGunWeapon, own);
    EXPECT_EQ(GameApp::s_WeaponUse[1], own);
    // Closing must not leave the lent gun owned.
    EXPECT_EQ(GameApp::s_WeaponOwn[11], 0);
    h.step(20);
    EXPECT_GT(c->m_iFrames, frames);
}

TEST_F(OffersTest, BuyingTheLentGunKeepsItInHandInThePlayersSlot) {
    const int own = GameApp::use_weaponindex;
    // The player's gun may be equipped in slot 1 or 2. The assertion below catches the case where
    // it is in neither, since 2 is only assumed here.
    const int slot = GameApp::s_WeaponEquip[1] == own ? 1 : 2;
    ASSERT_EQ(GameApp::s_WeaponEquip[slot], own);
    // Exactly the price of the pack, so the balance must end at 0. The same 100 closes the
    // purchase report looked for below.
    GameApp::s_Medal = 100;
    CGameControler* c = WithEmptyGun(5, 11);
    FireUntilEmpty(c);
    ASSERT_EQ(c->m_pGiftLayer->OpenPanel(), "weapon");
    GiftButton(c, 3, 1)->activate();  // buy
    EXPECT_FALSE(c->m_bPaused);
    EXPECT_EQ(c->m_iGunWeapon, 11);
    EXPECT_EQ(c->m_iClipLeft, GameApp::ClipNum[11]);
    EXPECT_EQ(GameApp::use_weaponindex, 11);
    EXPECT_EQ(GameApp::s_WeaponEquip[slot], 11);
    EXPECT_EQ(GameApp::s_WeaponOwn[11], 1);
    EXPECT_EQ(GameApp::s_BulletNum[11], 5 * GameApp::ClipNum[11]) << "five clips, counted once";
    EXPECT_EQ(GameApp::s_Medal, 0);
    EXPECT_EQ(h.store().get("use_"), "11");
    bool reported = false;
    // The report may stand anywhere among the commands sent, so the matches are gathered over the
    // whole list.
    for (const std::string& command : Commands()) reported |= command == "CommandID=250;Helmet=1026,1,100";
    EXPECT_TRUE(reported);
}

TEST_F(OffersTest, GunSevenLentByLevelTwoRaisesNoOffer) {
    CGameControler* c = WithEmptyGun(2, 7);
    FireUntilEmpty(c);
    // Without this check the empty panel name below would also pass if the gun had never run out.
    EXPECT_TRUE(c->m_bLentGiftLogged) << "the gun ran dry";
    EXPECT_EQ(c->m_pGiftLayer->OpenPanel(), "");
    EXPECT_EQ(c->m_iGunWeapon, 7);
}

TEST_F(OffersTest, AnItemButtonWithNothingLeftOffersAGiftThenThePriceBox) {
    // One row for each item type: where its HUD button lies, which gift panel comes first, the
    // price and amount of the single-item box, and the store key its count is saved under.
    struct Case {
        int type;
        engine::Vec2 button;
        const char* panel;
        int price, amount;
        const char* key;
    };
    const Case cases[] = {
        {1, {660, 120}, "bundle", 20, 10, "c"},
        {2, {35, 310}, "item", 20, 5, "_s2"},
        {3, {30, 220}, "item", 10, 5, "no"},
        {4, {550, 35}, "bundle", 20, 10, "e"},
    };
    for (const Case& k : cases) {
        GameApp::ResetProfile();
        // All four counts go to zero after the profile reset and before the battle starts, so
        // whichever button the row taps has nothing left to use.
        GameApp::s_GrenadeNum = GameApp::m_Sell2 = GameApp::s_Nohurt = GameApp::s_Healbox = 0;
        CGameControler* c = Start(2);
        c->m_iHp = 100;
        h.tap(k.button, 4);
        h.step();
        ASSERT_EQ(c->m_pGiftLayer->OpenPanel(), k.panel) << "item type " << k.type;
        EXPECT_EQ(CGameControler::itemtype, k.type);
        EXPECT_TRUE(c->m_bPaused);
        h.step(20);
        // The panel name decides the tag: 4 for "item", 5 for "bundle". Button 2 declines in both,
        // and the price box must follow without the battle running in between.
        GiftButton(c, std::string(k.panel) == "item" ? 4 : 5, 2)->activate();  // declined
        SystemMessageBox* box = PriceBox(c);
        ASSERT_NE(box, nullptr) << "item type " << k.type;
        EXPECT_TRUE(c->m_bPaused) << "frozen under the price box";
        // The texts lie in order of item type: type 1 reads 1022 and type 4 reads 1025.
        EXPECT_EQ(box->tailLabel()->text(), LanguageText(1021 + k.type));

        // The price is tested at its edge. For a 20-medal item, 19 medals must buy nothing and
        // keep the same box open, so that it can be pressed again with exactly 20.
        GameApp::s_Medal = k.price - 1;
        box->okItem()->activate();
        EXPECT_EQ(LastToast(), LanguageText(1002));
        ASSERT_EQ(PriceBox(c), box) << "the box stays";
        EXPECT_EQ(GameApp::s_Medal, k.price - 1);

        GameApp::s_Medal = k.price;
        box->okItem()->activate();
        EXPECT_EQ(PriceBox(c), nullptr);
        EXPECT_FALSE(c->m_bPaused);
        EXPECT_EQ(GameApp::s_Medal, 0);
        // Listed in order of item type, so type 2 reads index 1, the skill items.
        const int counts[4] = {c->m_iGrenades, c->m_iSkillItems, c->m_iNohurtItems, c->m_iHealBoxes};
        EXPECT_EQ(counts[k.type - 1], k.amount) << "item type " << k.type;
        EXPECT_EQ(h.store().get(k.key), std::to_string(k.amount)) << "item type " << k.type;
        // The spent medals must be saved too, under their own key.
        EXPECT_EQ(h.store().get("b"), "0");
    }
}

TEST_F(OffersTest, APriceBoxForNoItemIsNeverOpenedAndTheBattleGoesOn) {
    CGameControler* c = Start(2);
    // Valid types run from 1 to 4, and these values lie outside. The battle is paused first, as an
    // offer would leave it, so BuyTips itself has to resume it when it opens no box.
    for (int type : {0, -1, 5}) {
        c->PauseAllGame();
        c->BuyTips(type);
        EXPECT_EQ(PriceBox(c), nullptr) << type;
        EXPECT_FALSE(c->m_bPaused) << type;
    }
    GameApp::s_Medal = 100;
    // Enough medals are at hand, so only the missing item type can stop the purchase.
    CGameControler::itemtype = 0;
    c->BuyItemCallBack();
    EXPECT_EQ(GameApp::s_Medal, 100);
}

TEST_F(OffersTest, ABundleTakenInBattleAddsToTheBattlesOwnCounts) {
    GameApp::s_Medal = 99;
    GameApp::s_GrenadeNum = 3;
    CGameControler* c = Start(2);
    // The profile still says 3 while the battle holds 1. The 30 grenades must be added to the
    // battle's count, giving 31 in both places; adding to the profile would give 33.
    c->m_iGrenades = 1;  // two thrown since the start
    c->ShowBjGift();
    ASSERT_TRUE(c->m_bPaused);
    GiftButton(c, 5, 1)->activate();
    EXPECT_EQ(c->m_iGrenades, 31);
    EXPECT_EQ(GameApp::s_GrenadeNum, 31);
    EXPECT_FALSE(c->m_bPaused);
    GiftButton(c, 5, 1)->activate();  // a second tap on the closing panel
    EXPECT_EQ(c->m_iGrenades, 31);
    EXPECT_EQ(GameApp::s_Medal, 0);
}

TEST_F(OffersTest, TheTutorialsNewcomerGiftDoesNotMarkTheLevelMapsGift) {
    CGameControler* c = Start(-2);
    // The battle's counts before the gift, since the checks below are on what it adds.
    const int heal = c->m_iHealBoxes, grenades = c->m_iGrenades;
    c->ShowNewGift();
    ASSERT_EQ(c->m_pGiftLayer->OpenPanel(), "newcomer");
    EXPECT_FALSE(GiftButton(c, 6, 2)->isVisible()) << "no close button in the tutorial";
    GiftButton(c, 6, 1)->activate();
    EXPECT_EQ(c->m_iHealBoxes, heal + 5);
    EXPECT_EQ(c->m_iGrenades, grenades + 5);
    // The level map's gift has its own mark in the profile, and taking the tutorial's gift must
    // leave that at 0.
    EXPECT_EQ(GameApp::s_Randgift[0], 0);
    EXPECT_FALSE(c->m_bPaused);
}

TEST_F(OffersTest, AnOfferWhoseBattleIsGoneFreezesNoOtherBattle) {
    CGameControler* first = Start(2);
    // This layer is loaded apart from any battle and held by its own reference, so it can outlive
    // the battle it is bound to.
    engine::RefPtr<GiftLayer> gift = MenuLayoutLayer::Load<GiftLayer>("gift.ccbi", "GiftLayer");
    gift->SetControler(first);
    EXPECT_EQ(gift->Controler(), first);
    // From here on the first pointer is dead and must not be used. The gift layer has to answer
    // null for it, and must not fall back on the battle now running.
    CGameControler* second = Start(4);  // the first battle's scene is gone
    ASSERT_EQ(CGameControler::GetGameControler(), second);
    EXPECT_EQ(gift->Controler(), nullptr);
    // Exactly the price of this offer: a balance of 0 further down shows that the purchase went
    // through without a battle to deliver to.
    GameApp::s_Medal = 66;
    const int skill = second->m_iSkillItems;
    gift->ShowDjGift(1);
    EXPECT_FALSE(second->m_bPaused);
    EXPECT_EQ(second->m_pGiftLayer->OpenPanel(), "") << "the live battle's own gift layer stays shut";
    gift->OnDjGet(nullptr);
    EXPECT_EQ(GameApp::s_Medal, 0) << "the offer itself still works";
    EXPECT_EQ(second->m_iSkillItems, skill) << "and leaves the other battle alone";
    EXPECT_FALSE(second->m_bPaused);
}

TEST_F(OffersTest, TheDefeatOffersTheLentGunOverTheResultAndLeavesTheEndedBattleAlone) {
    GameApp::s_BulletNum[11] = 40;
    CGameControler* c = Start(5);
    c->Lose(0);
    ASSERT_TRUE(c->m_bBattleEnded);
    // At 60 steps a second this is 1.5 s, enough to pass the delay.
    h.step(90);  // the defeat's offer comes 1.1 s after the result
    ASSERT_EQ(c->m_pGiftLayer->OpenPanel(), "weapon");
    EXPECT_EQ(c->m_pGiftLayer->ShownPack(), 0);
    EXPECT_EQ(GameApp::s_BulletNum[11], 0) << "the lent gun's rounds are taken back";
    // Closing the same panel during play hands the player's gun back, so the gun is noted here to
    // show that an ended battle skips that step.
    const int gun = c->m_iGunWeapon;
    GiftButton(c, 3, 3)->activate();  // close
    EXPECT_TRUE(c->m_bPaused) << "the ended battle is not started again";
    EXPECT_EQ(c->m_iGunWeapon, gun) << "nor given another gun";
    EXPECT_EQ(c->HudToJson().at("resultLayer"), "lose");
}

TEST_F(OffersTest, TheStoreInBattleSellsThePackAndTheGoodsAndResumes) {
    // Covers both purchases: 300 less 100 for the pack leaves 200, and 66 for the goods leaves
    // 134.
    GameApp::s_Medal = 300;
    CGameControler* c = Start(2);
    c->m_pControlMenu->OnStore(nullptr);
    ASSERT_TRUE(c->m_bPaused);
    StoreLayer* store = c->m_pStoreLayer;
    ASSERT_EQ(store->ShownPack(), 0);
    auto* buy = Item(store->getChildByTag(1)->getChildByTag(2), 1);
    buy->activate();
    EXPECT_EQ(GameApp::s_Getgift[0], 1);
    EXPECT_EQ(GameApp::s_Medal, 200);
    // The pause after a purchase disables the whole menu around the button, not just the button
    // pressed.
    auto* menu = dynamic_cast<engine::Menu*>(buy->parent());
    EXPECT_FALSE(menu->isEnabled()) << "resting after the purchase";
    h.stepSeconds(StoreLayer::kBuyPauseSeconds + 0.1f);
    EXPECT_TRUE(menu->isEnabled()) << "its timer runs while the battle is frozen";

    const int skill = c->m_iSkillItems;
    // These goods have a menu of their own under another panel, and their items must reach the
    // running battle's count as well as cost medals.
    Item(store->getChildByTag(7)->getChildByTag(2), 1)->activate();  // the goods
    EXPECT_EQ(c->m_iSkillItems, skill + 15);
    EXPECT_EQ(GameApp::s_Medal, 200 - 66);
    // Leaving the store has to do two things: resume the battle and clear the static flag that
    // says the store is open.
    store->OnBack(nullptr);
    EXPECT_FALSE(c->m_bPaused);
    EXPECT_FALSE(StoreLayer::instore);
}

}  // namespace
