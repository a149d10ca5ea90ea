// The battle HUD on real battles of the shipped levels: the target line by mission type, the gold
// pickup and its target, the combo pop-up, the low-health warning, the kill counter, and what a
// quit through the pause menu gives back.
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "../battle_fixture.h"
#include "engine/nodes/atlas_label.h"
#include "engine/nodes/menu.h"
#include "engine/nodes/progress_bar.h"
#include "engine/nodes/sprite.h"
#include "engine/nodes/text_label.h"
#include "game/battle/hud.h"
#include "game/battle/map_layers.h"
#include "game/battle/monsters.h"
#include "game/battle/results.h"
#include "game/data/items_configs.h"

namespace {

class HudTest : public BattleTest {
  protected:
    HudTest() { ItemsConfigs::GetInstance()->initLevels(); }

    /// Sprites showing `image` anywhere under `root`.
    static int CountImage(const engine::Node& root, const std::string& image) {
        int n = 0;
        if (auto* s = dynamic_cast<const engine::Sprite*>(&root); s && s->imageName() == image) ++n;
        root.forEachChild([&](engine::Node& child) { n += CountImage(child, image); });
        return n;
    }
    /// Labels reading `text` anywhere under `root`.
    static int CountLabel(const engine::Node& root, const std::string& text) {
        int n = 0;
        if (auto* l = dynamic_cast<const engine::TextLabel*>(&root); l && l->text() == text) ++n;
        root.forEachChild([&](engine::Node& child) { n += CountLabel(child, text); });
        return n;
    }
    static engine::Node* TargetLine(CGameControler* c) { return c->m_pControlMenu->getChildByTag(9999); }
};

TEST_F(HudTest, TheTargetLineByMissionType) {
    struct Case {
        int level;
        const char* icon1;
        const char* icon2;  // "" hidden
        const char* text;   // "" no count shown
    };
    const Case cases[] = {
        {0, "tu4/target/0.png", "tu4/target/1.png", "30"},  // the level's target text, part 2
        {1, "tu4/target/2.png", "tu4/target/3.png", "100"},
        {3, "tu4/target/4.png", "tu4/target/5.png", "500"},
        {7, "tu4/target/7.png", "", ""},
        {5, "tu4/target/6.png", "", ""},
        {9, "tu4/target/8.png", "tu4/target/3.png", "100"},
        {-2, "tu4/target/9.png", "", ""},
        {30, "tu4/target/0.png", "tu4/target/1.png", ""},  // outside the tables: no count
    };
    for (const Case& k : cases) {
        CGameControler* c = Create(k.level);
        c->GameLoadingSecond();
        engine::Node* line = TargetLine(c);
        ASSERT_NE(line, nullptr);
        auto* icon1 = dynamic_cast<engine::Sprite*>(line->getChildByTag(1));
        auto* icon2 = dynamic_cast<engine::Sprite*>(line->getChildByTag(2));
        EXPECT_EQ(icon1->imageName(), k.icon1) << "level " << k.level;
        EXPECT_EQ(icon2->isVisible(), *k.icon2 != 0) << "level " << k.level;
        if (*k.icon2) EXPECT_EQ(icon2->imageName(), k.icon2) << "level " << k.level;
        EXPECT_EQ(c->HudToJson()["targetText"], k.text) << "level " << k.level;
        if (k.level == -2) EXPECT_EQ(icon1->position(), engine::Vec2(170, 21));
        // Icon 2 sits right of the label.
        if (*k.text && *k.icon2) EXPECT_GT(icon2->position().x, c->m_pTargetLabel->position().x);
    }
}

TEST_F(HudTest, TheTargetsOfTheDumpFollowTheLevelsTable) {
    CGameControler* c = Start(0);
    nlohmann::json targets = c->HudToJson()["targets"];
    ASSERT_EQ(targets.size(), 3u);
    EXPECT_EQ(targets[1]["kind"], 3);
    EXPECT_EQ(targets[1]["amount"], 30);
    EXPECT_EQ(targets[1]["left"], 30);
    // A kill counts the kill target down on the line; the last one meets it.
    MonsterInfomation zombie;
    zombie.kind = 0;
    c->CountKillTargets(zombie, 1);
    EXPECT_EQ(c->HudToJson()["targetText"], "29");
    c->m_iTargetNeed[3] = 1;
    c->CountKillTargets(zombie, 1);
    EXPECT_EQ(c->HudToJson()["targetText"], "0");
    EXPECT_TRUE(c->HudToJson()["targets"][1]["met"]);
    EXPECT_EQ(c->m_iStars, 1);
    engine::director().setTimeScale(1);  // the last kill's slow motion
    // A count written into the line is never negative.
    c->UpdateTarget(0, -4);
    EXPECT_EQ(c->HudToJson()["targetText"], "0");
    // Levels outside the tables have no targets.
    for (int level : {-2, 30}) EXPECT_TRUE(Create(level)->HudToJson()["targets"].empty()) << level;
}

TEST_F(HudTest, GoldPickupCountsTheGoldTargetAndTheLabelClimbs) {
    CGameControler* c = Start(1);  // the gold target: 40
    ASSERT_TRUE(c->m_bTargetOn[5]);
    c->GetMoney(25);
    EXPECT_FALSE(c->m_bTargetMet[5]);
    EXPECT_EQ(c->m_iTargetNeed[5], 15);
    GameApp::s_VIP = 1;  // a VIP's pickups count double
    c->GetMoney(10);
    GameApp::s_VIP = 0;
    EXPECT_EQ(c->m_iGoldGained, 45);
    EXPECT_TRUE(c->m_bTargetMet[5]);
    // The label climbs one gold a frame from the profile's gold.
    const int before = c->m_iGoldShown;
    c->m_bLimitIntro = false;
    h.step(10);
    EXPECT_EQ(c->m_iGoldShown, before + 10);
    EXPECT_EQ(c->m_pMoneyLabel->text(), std::to_string(GameApp::s_Money + c->m_iGoldShown));
}

TEST_F(HudTest, AComboOfOneShowsNothingARunShowsOnePopUpUntilItLapses) {
    CGameControler* c = Start(0);
    h.step(60);
    engine::Node* world = c->m_pFrontground->GetWorld();
    c->m_iCombo = 1;
    c->m_iComboTimer = 300;
    h.step(5);
    EXPECT_EQ(CountImage(*world, "lianjiWord.png"), 0) << "a combo of 1";
    c->m_iCombo = 2;
    h.step();
    EXPECT_EQ(CountImage(*world, "lianjiWord.png"), 1);
    EXPECT_TRUE(c->HudToJson()["comboShown"]);
    c->m_iCombo = 5;  // the run goes on: still the one pop-up, and it goes after 0.5 s
    h.step(20);
    EXPECT_EQ(CountImage(*world, "lianjiWord.png"), 1);
    h.step(20);
    EXPECT_EQ(CountImage(*world, "lianjiWord.png"), 0);
    EXPECT_TRUE(c->m_bComboShown) << "one pop-up per run";
    // The timer lapses: the run ends, and a new run shows a new pop-up.
    c->m_iComboTimer = 1;
    h.step();
    EXPECT_EQ(c->m_iCombo, 0);
    EXPECT_FALSE(c->m_bComboShown);
    c->m_iCombo = 2;
    c->m_iComboTimer = 300;
    h.step();
    EXPECT_EQ(CountImage(*world, "lianjiWord.png"), 1);
}

TEST_F(HudTest, TheLowHealthAnimationStaysUntilHealthRisesAbove25) {
    CGameControler* c = Start(0);
    c->m_iHp = 20;
    c->ShowHealthAni();
    c->ShowHealthAni();  // shown again: still one
    EXPECT_EQ(CountTag(*c, 5555), 1);
    EXPECT_EQ(c->getChildByTag(5555)->position(), engine::Vec2(550, 35));
    for (int hp : {20, 25}) {
        c->m_iHp = hp;
        h.step(30);
        EXPECT_NE(c->getChildByTag(5555), nullptr) << "health " << hp;
    }
    c->m_iHp = 26;
    h.step();
    EXPECT_EQ(c->getChildByTag(5555), nullptr);
    EXPECT_FALSE(c->HudToJson()["lowHealth"]);
}

TEST_F(HudTest, TheHealthBarFollowsHealth) {
    CGameControler* c = Start(0);
    c->m_iHp = 125;
    h.step();
    EXPECT_FLOAT_EQ(c->m_pHpBar->percentage(), 50);
    EXPECT_EQ(c->m_pHpLabel->text(), "125/250");
    c->m_iHp = 400;  // capped
    h.step();
    EXPECT_EQ(c->m_iHp, 250);
}

TEST_F(HudTest, TheKillCounterShowsWhileMonstersAreLeftInTheArea) {
    CGameControler* c = Start(0);
    c->m_iNeedKill = 12;
    h.step();
    engine::Node* panel = c->getChildByTag(348);
    ASSERT_NE(panel, nullptr);
    auto* number = dynamic_cast<engine::AtlasLabel*>(panel->getChildByTag(1));
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->text(), "12");
    EXPECT_FLOAT_EQ(number->position().x, 108);
    c->m_iNeedKill = 3;
    h.step();
    EXPECT_EQ(c->getChildByTag(348), panel) << "updated in place";
    EXPECT_EQ(number->text(), "3");
    EXPECT_FLOAT_EQ(number->position().x, 122);
    c->m_iNeedKill = 0;
    h.step();
    EXPECT_EQ(c->getChildByTag(348), nullptr);
}

TEST_F(HudTest, QuittingThroughPauseGivesBackTheRoundsUsedButKeepsTheOnesBought) {
    struct Case {
        int bought;
        int expected;
    };
    for (Case k : {Case{0, 100}, Case{150, 250}}) {
        GameApp::ResetProfile();
        CGameControler* c = Start(0);
        const int gun = c->m_iGunWeapon;
        ASSERT_EQ(gun, 3);
        ASSERT_EQ(GameApp::s_BulletNum[gun], 100);
        // Two clips reloaded and a few rounds of the third fired; rounds bought with medals.
        GameApp::s_BulletNum[gun] = 40 + k.bought;
        c->m_iShotCount = 7;
        c->m_iRoundsBought[gun] = k.bought;
        h.step(60);
        c->PauseGame();
        ASSERT_TRUE(c->m_pPauseMenu->IsShown());
        EXPECT_TRUE(c->HudToJson()["pauseMenu"]);
        c->m_pPauseMenu->OnReturn(nullptr);
        EXPECT_EQ(GameApp::s_BulletNum[gun], k.expected) << "bought " << k.bought;
        EXPECT_EQ(h.storeContents()["i3"], std::to_string(k.expected));
        h.step(2);
    }
}

TEST_F(HudTest, ThePauseMenuShowsTheSoundSwitches) {
    CGameControler* c = Start(0);
    GameApp::s_VoiceOpen = 0;
    GameApp::s_EffectOpen = 1;
    h.step(10);
    c->PauseGame();
    auto toggle = [c](int tag) {
        engine::Node* menu = c->m_pPauseMenu->getChildByTag(5);
        return dynamic_cast<engine::ToggleItem*>(menu->getChildByTag(tag));
    };
    ASSERT_NE(toggle(1), nullptr);
    EXPECT_EQ(toggle(1)->selectedIndex(), 1) << "music off";
    EXPECT_EQ(toggle(2)->selectedIndex(), 0) << "effects on";

    // A player tells the four controls apart: a switch looks different on and off, and resume,
    // quit and the switches each have a picture of their own (they once all borrowed the OK button).
    auto picture = [](engine::MenuItem* item) {
        auto* image = dynamic_cast<engine::ImageItem*>(item);
        auto* sprite = image ? dynamic_cast<engine::Sprite*>(image->normalImage()) : nullptr;
        return sprite ? sprite->imageName() : std::string();
    };
    auto sub = [&](int tag, int i) {
        toggle(tag)->setSelectedIndex(i);
        return picture(toggle(tag)->selectedSubItem());
    };
    engine::Node* menu = c->m_pPauseMenu->getChildByTag(5);
    const std::string on = sub(1, 0), off = sub(1, 1);
    const std::string resume = picture(dynamic_cast<engine::MenuItem*>(menu->getChildByTag(3)));
    const std::string quit = picture(dynamic_cast<engine::MenuItem*>(menu->getChildByTag(4)));
    const std::set<std::string> distinct{on, off, resume, quit};
    EXPECT_EQ(distinct.size(), 4u) << on << " " << off << " " << resume << " " << quit;
    EXPECT_FALSE(distinct.count(""));
    EXPECT_EQ(CountLabel(*c->m_pPauseMenu, "Paused"), 1) << "the panel's title band carries its name";
}

}  // namespace

namespace {

class HudLayoutTest : public HudTest {
  protected:
    struct Box {
        float x = 0, y = 0, w = 0, h = 0;
        float right() const { return x + w; }
        float top() const { return y + h; }
    };
    static Box BoxOf(const nlohmann::json& layout, const char* name) {
        EXPECT_TRUE(layout.contains(name)) << name << " is not on the screen";
        if (!layout.contains(name)) return {};
        const nlohmann::json& r = layout[name];
        return {r[0].get<float>(), r[1].get<float>(), r[2].get<float>(), r[3].get<float>()};
    }
    static bool Overlap(const Box& a, const Box& b) {
        return a.x < b.right() && b.x < a.right() && a.y < b.top() && b.y < a.top();
    }
    static bool Inside(const Box& inner, const Box& outer) {
        return inner.x >= outer.x && inner.right() <= outer.right() && inner.y >= outer.y &&
               inner.top() <= outer.top();
    }
};

TEST_F(HudLayoutTest, TheTopLeftKeepsItsPiecesApartOnScreenAndTheStoreButtonTakesATap) {
    // The widest counts a player may have: the gold label must still stand on its strip.
    GameApp::s_Money = 1'000'000;
    GameApp::s_Medal = 99'999;
    CGameControler* c = Start(4);
    h.stepSeconds(1);  // the target line has dropped in
    const nlohmann::json layout = c->HudToJson()["layout"];
    const Box store = BoxOf(layout, "storeButton"), bar = BoxOf(layout, "hpBar"),
              text = BoxOf(layout, "hpText");
    const Box gold = BoxOf(layout, "gold"), medals = BoxOf(layout, "medals");
    for (const char* name : {"storeButton", "pauseButton", "targetLine", "gold", "medals", "hpBar", "hpText",
                             "clip", "healButton", "specialButton"}) {
        const Box b = BoxOf(layout, name);
        EXPECT_TRUE(b.x >= 0 && b.y >= 0 && b.right() <= 800 && b.top() <= 480)
            << name << " leaves the screen";
    }
    EXPECT_FALSE(Overlap(store, bar)) << "the store button covers the health bar";
    EXPECT_FALSE(Overlap(store, text)) << "the store button covers the health text";
    for (const char* other : {"targetLine", "pauseButton", "clip"})
        EXPECT_FALSE(Overlap(store, BoxOf(layout, other))) << other;
    EXPECT_TRUE(Inside(gold, store) && Inside(medals, store)) << "the counts stand on the purse strip";
    EXPECT_LT(gold.right(), medals.x) << "the two counts run into each other";
    EXPECT_TRUE(text.x >= bar.x && text.right() <= bar.right()) << "the health text stands on its bar";
    // The heal box and the special weapon have buttons where their touches are taken.
    const Box heal = BoxOf(layout, "healButton"), special = BoxOf(layout, "specialButton");
    EXPECT_FLOAT_EQ(heal.x + heal.w / 2, 550);
    EXPECT_FLOAT_EQ(special.x + special.w / 2, 640);
    EXPECT_FALSE(Overlap(heal, special));

    h.tap({store.x + 20, store.y + store.h / 2});  // by the coin, away from the plus badge
    h.step();
    EXPECT_TRUE(c->OffersJson()["store"]["open"]) << "a tap on the strip opens the store";
}

}  // namespace
