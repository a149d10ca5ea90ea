// The menu and battle loading screens: their children, their exact delays, and where StartMenu ends.

#include "game/app/loading_screens.h"
#include "engine/core/layer.h"
#include "engine/nodes/nine_slice_sprite.h"
#include "engine/nodes/text_label.h"
#include "engine/platform/random.h"
#include "game/battle/game_controler.h"
#include "game/data/items_configs.h"
#include "game/menus/activities.h"
#include "game/menus/level_select.h"
#include "game/menus/store_and_gifts.h"
#include "game/menus/weapon_shop.h"
#include "tests/game/app/app_fixture.h"

namespace {

// Frames of the delays at 60 frames per second.
constexpr int kBattleStartFrames = 54 + 48 + 72 + 141;  // 0.9 + 0.8 + 1.2 + 2.35 s
// The whole menu path takes 54 + 30 + 150 + 48 = 282 frames, 4.7 s; the last 48 are the same fade
// that ends the battle loading screen.
constexpr int kFadeOutFrames = 48;                      // 0.8 s
constexpr int kMenuDoneFrames = 54 + 30 + 150 + 48;     // 0.9 + 0.5 + 2.5 + 0.8 s

// The configuration must be loaded before a loading screen appears, because the tip text is looked
// up in it; the constructor does this for each test.
class LoadingTest : public AppTest {
  protected:
    LoadingTest() { ItemsConfigs::GetInstance()->initAll(); }
    // Runs the scene as the first one (entered at once, so its timers count from the next frame).
    void RunFirst(engine::RefPtr<engine::Scene> scene) { engine::director().runWithScene(std::move(scene)); }
};

// With level 4 the timeline is: controller created at frame 102, battle started at frame 315,
// loading layers gone at frame 363. Each moment is checked from both sides, once a frame early and
// once on the frame itself, so a delay that is off by a single frame in either direction fails.
TEST_F(LoadingTest, BattleStartsAfterTheFourDelaysAndTheLoadingLayersLeaveAfterTheFade) {
    engine::RefPtr<engine::Scene> scene = CMainMenu::StartGame(4, 0);
    RunFirst(scene);
    auto* backdrop = dynamic_cast<engine::ColorLayer*>(scene->getChildByTag(kLoadingBackdropTag));
    ASSERT_NE(backdrop, nullptr);
    EXPECT_EQ(backdrop->opacity(), 230) << "translucent in front of a battle";
    EXPECT_EQ(backdrop->zOrder(), kLoadingBackdropZ);
    EXPECT_EQ(std::string(scene->getChildByTag(kLoadingLayerTag)->kind()), "CGameLoading");
    EXPECT_EQ(scene->getChildByTag(kLoadingLayerTag)->zOrder(), kLoadingLayerZ);
    EXPECT_EQ(std::string(scene->getChildByTag(kLoadingMenuTag)->kind()), "ccbGameLoadingMenu");
    EXPECT_EQ(scene->getChildByTag(kLoadingMenuTag)->zOrder(), kLoadingMenuZ);

    // 101 frames, one short of the first two delays (54 + 48 = 102), so the controller must still
    // be missing here and present after the next step.
    h.step(54 + 48 - 1);
    EXPECT_EQ(CGameControler::GetGameControler(), nullptr);
    h.step();
    EXPECT_NE(CGameControler::GetGameControler(), nullptr) << "created 1.7 s in";

    // Searches all the commands sent so far instead of only the last one. The semicolon in the
    // prefix keeps a longer number such as 3001 from matching.
    auto started = [&] {
        for (const auto& c : Commands())
            if (c.rfind("CommandID=300;", 0) == 0) return true;
        return false;
    };
    // 315 - 102 - 1 = 212 more frames bring the count to 314, the last frame before the start.
    h.step(kBattleStartFrames - (54 + 48) - 1);
    EXPECT_FALSE(started());
    EXPECT_NE(scene->getChildByTag(kLoadingBackdropTag), nullptr);
    h.step();
    EXPECT_TRUE(started()) << "GameStart at frame " << kBattleStartFrames;
    // The command counts levels from one: StartGame was given level 4, and 5 is reported, followed
    // by difficulty 0.
    EXPECT_EQ(Commands().back(), "CommandID=300;Level=5,0");
    EXPECT_EQ(scene->getChildByTag(kLoadingBackdropTag), nullptr) << "the backdrop goes with the start";
    EXPECT_NE(scene->getChildByTag(kLoadingMenuTag), nullptr);

    // The fade is counted from the start of the battle, so the loading layers are still there
    // after 47 frames and leave on the 48th.
    h.step(kFadeOutFrames - 1);
    EXPECT_NE(scene->getChildByTag(kLoadingLayerTag), nullptr);
    h.step();
    EXPECT_EQ(scene->getChildByTag(kLoadingLayerTag), nullptr);
    EXPECT_EQ(scene->getChildByTag(kLoadingMenuTag), nullptr);
}

// The tip is random, so the test predicts it: it seeds the generator, makes the draw itself, then
// seeds it again with the same value so that Appear repeats that draw. This holds only while
// neither read nor Appear draws another random number before choosing the tip.
TEST_F(LoadingTest, AppearShowsATipFromLoadingXmlAndFitsTheBackgroundToIt) {
    engine::seedRandom(99);
    // Tip ids run from 1 to 18; a draw of 40, for instance, gives 40 % 18 + 1 = 5.
    const uint32_t expected = static_cast<uint32_t>(engine::randomInt() % 18 + 1);
    engine::seedRandom(99);
    engine::RefPtr<ccbGameLoadingMenu> menu = ccbGameLoadingMenu::read();
    menu->Appear();
    auto* label = dynamic_cast<engine::TextLabel*>(menu->getChildByTag(2));
    auto* background = dynamic_cast<engine::NineSliceSprite*>(menu->getChildByTag(1));
    ASSERT_NE(label, nullptr);
    ASSERT_NE(background, nullptr);
    const LoadText* tip = ItemsConfigs::GetInstance()->FindLoading(expected);
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(label->text(), tip->info);
    // The background takes its size from the label with a fixed margin, 50 wider and 10 higher in
    // total: a label of 300 by 40 would need 350 by 50.
    EXPECT_FLOAT_EQ(background->preferredSize().width, label->contentSize().width + 50);
    EXPECT_FLOAT_EQ(background->preferredSize().height, label->contentSize().height + 10);
}

// Status goes from -1, set by StartMenu before its scene even runs, to 0 once the layers are built
// at frame 54.
TEST_F(LoadingTest, MenuSceneBuildsItsLayersInOrderWhileTheLoadingScreenIsUp) {
    engine::RefPtr<engine::Scene> scene = CMainMenu::StartMenu(-1, -1, false);
    EXPECT_EQ(CMainMenu::GetStatus(), -1);
    RunFirst(scene);
    EXPECT_EQ(scene->getChildByTag(kLoadingBackdropTag)->opacity(), 255) << "opaque in front of menus";
    h.step(53);
    EXPECT_EQ(CMainMenu::GetMenuMain(), nullptr);
    h.step();
    ASSERT_NE(CMainMenu::GetMenuMain(), nullptr);
    EXPECT_EQ(CMainMenu::GetScene(), scene.get());
    std::vector<std::string> kinds;
    // Keeps only the children at z order 0 and 100, which leaves the menu layers and drops the
    // loading screen's own nodes. The comparison below is exact, so a menu layer that is added,
    // removed or moved changes this list.
    for (const auto& child : scene->children())
        if (child->zOrder() == 0 || child->zOrder() == 100) kinds.push_back(child->kind());
    EXPECT_EQ(kinds, (std::vector<std::string>{"CMainMenu", "LevelsLayer", "StoreLayer", "ActivityLayer",
                                               "NewShop", "GiftLayer"}));
    EXPECT_EQ(CMainMenu::GetMenuGift()->zOrder(), 100);
    EXPECT_FALSE(CMainMenu::GetMenuMain()->isVisible()) << "shown only when the loading screen leaves";
    EXPECT_EQ(CMainMenu::GetStatus(), 0) << "the host layer's initialisation clears it";
}

// In these rows a given chapter keeps its difficulty as passed, even -1, while no chapter gives
// difficulty 0. Status 2 appears only where there is both a difficulty and a chapter that has a
// level list.
TEST_F(LoadingTest, StartMenuEndsOnTheLevelMapOrTheShop) {
    struct Case {
        int chapter, difficulty;
        bool openShop;
        int status, difficult;
        bool map, shop, levelMusic;
    };
    const Case cases[] = {
        {-1, -1, false, 0, 0, true, false, false},  // the main menu's level-map button
        {-1, -1, true, 0, 0, true, false, false},   // no chapter: the level map, even with openShop
        {2, -1, true, 0, -1, false, true, false},   // after the tutorial: the shop, difficulty -1
        {2, 1, true, 2, 1, false, true, false},     // the shop over the chosen chapter's level list
        {6, 1, true, 0, 1, false, true, false},     // no chapter 6 list
        {3, 0, false, 2, 0, true, false, true},     // back to the level list of chapter 3
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "StartMenu(" << c.chapter << ", " << c.difficulty << ", " << c.openShop << ")");
        // Each case needs a fresh director, since RunFirst enters its scene as the first one and
        // the scene of the previous case would otherwise still be running.
        engine::Director::reset();
        h.audio().clearLog();
        RunFirst(CMainMenu::StartMenu(c.chapter, c.difficulty, c.openShop));
        // Stops at frame 281 of 282. For StartMenu(2, 1, true) the status is still 0 here and
        // becomes 2 on the next frame, together with the removal of the loading layers.
        h.step(kMenuDoneFrames - 1);
        EXPECT_EQ(CMainMenu::GetStatus(), 0) << "set by AllAdd, then left until the screen leaves";
        ASSERT_NE(h.scene()->getChildByTag(kLoadingLayerTag), nullptr);
        h.step();
        EXPECT_EQ(h.scene()->getChildByTag(kLoadingLayerTag), nullptr);
        EXPECT_EQ(h.scene()->getChildByTag(kLoadingMenuTag), nullptr);
        EXPECT_EQ(CMainMenu::GetStatus(), c.status);
        EXPECT_EQ(CMainMenu::GetDifficult(), c.difficult);
        EXPECT_EQ(CMainMenu::GetMenuMain()->isVisible(), c.map);
        EXPECT_EQ(CMainMenu::GetMenuShop()->isVisible(), c.shop);
        EXPECT_EQ(h.audio().musicFile() == "MS/Music/mainmenu/LevelChose.mp3", c.levelMusic);
    }
}

// The map can be used only after the loading screen has left, so all 282 frames are run before a
// button is pressed.
TEST_F(LoadingTest, LevelMapStartButtonLeadsToTheBattleLoadingScene) {
    RunFirst(CMainMenu::StartMenu(-1, -1, false));
    h.step(kMenuDoneFrames);
    ASSERT_TRUE(CMainMenu::GetMenuMain()->isVisible());
    LevelsLayer* levels = CMainMenu::GetMenuMain();
    levels->LevelButton(0)->activate();  // the information panel of level 0, then its start button
    engine::Node* startHolder = levels->getChildByTag(LevelsLayer::kPanelTag)->getChildByTag(6);
    auto* start = dynamic_cast<engine::MenuItem*>(startHolder->getChildByTag(0)->getChildByTag(1));
    ASSERT_NE(start, nullptr);
    // The press asks for the battle scene, and the step after it makes the switch. The old menu
    // scene goes with it, so the levels pointer must not be used from here on; the check below
    // asks GetMenuMain again.
    start->activate();
    h.step();
    EXPECT_EQ(std::string(h.scene()->getChildByTag(kLoadingLayerTag)->kind()), "CGameLoading");
    EXPECT_EQ(CMainMenu::GetMenuMain(), nullptr) << "the old menu scene's host let go of its layers";
}

}  // namespace
