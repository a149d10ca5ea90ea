// The feature guides on the level map and in the weapon shop: the screens show their steps.
#include <gtest/gtest.h>

#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/nodes/scroll_view.h"
#include "game/app/menu_scene.h"
#include "game/data/items_configs.h"
#include "game/menus/level_select.h"
#include "game/menus/weapon_shop.h"
#include "game/story/function_guide.h"
#include "game/story/new_player.h"
#include "tests/game/app/app_fixture.h"

namespace {

// Builds the menus in a running scene and checks that the heal box guide appears on the level map,
// moves on to the shop, and locks the consumables list while it is active. The screens and tests
// communicate through static members of GameApp and FunctionGuide, so flags must be set before
// Appear or ShowTab is called.
class GuideHooks : public AppTest {
  protected:
    GuideHooks() {
        ItemsConfigs::GetInstance()->initAll();
        GameApp::s_FirstLogin = 38;  // past the tutorial
        NewPlayer::isNewPlayer = false;
        scene = engine::Scene::create();
        engine::director().runWithScene(scene);
        h.step();
        CMainMenu::AllAdd(scene.get());
    }
    // The guide must exist, as the pointer is used unchecked; the test asserts it before each
    // call.
    static engine::Vec2 Hole() {
        const engine::Rect r = FunctionGuide::s_FunctionGuide->HoleRect();
        return {r.midX(), r.midY()};
    }
    engine::RefPtr<engine::Scene> scene;
};

TEST_F(GuideHooks, TheHealBoxGuideIsShownByTheMapAndTheShopAndHoldsTheConsumablesList) {
    GameApp::health_function = 1;
    CMainMenu::GetMenuMain()->Appear();
    h.step();
    ASSERT_NE(FunctionGuide::s_FunctionGuide, nullptr);
    EXPECT_EQ(FunctionGuide::s_FunctionGuide->parent(), CMainMenu::GetMenuMain());
    EXPECT_EQ(Hole(), engine::Vec2(723, 36)) << "the map's shop button";

    // The step is set by hand instead of tapping the button, so the shop finds the guide already
    // at its own step when it appears.
    FunctionGuide::currentFunctionGuideIndex = 2;  // the shop button was touched
    NewShop* shop = CMainMenu::GetMenuShop();
    shop->Appear();
    h.step();
    ASSERT_NE(FunctionGuide::s_FunctionGuide, nullptr);
    EXPECT_EQ(FunctionGuide::s_FunctionGuide->parent(), shop);
    EXPECT_EQ(Hole(), engine::Vec2(427, 445)) << "the consumables tab";

    shop->ShowTab(4);
    // Each tab's list is tagged kListTag plus the tab number, so this is the list of tab 4.
    auto* list = dynamic_cast<engine::ScrollView*>(shop->getChildByTag(NewShop::kListTag + 4));
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->isTouchEnabled()) << "the list does not scroll away from the guide";
    FunctionGuide::isHealthFunction = false;
    // The tab is shown again so that the list's touch state is worked out with the flag cleared.
    shop->ShowTab(4);
    EXPECT_TRUE(list->isTouchEnabled());
}

TEST_F(GuideHooks, NoGuideDueShowsNothing) {
    CMainMenu::GetMenuMain()->Appear();
    CMainMenu::GetMenuShop()->Appear();
    h.step();
    EXPECT_EQ(FunctionGuide::s_FunctionGuide, nullptr);
}

}  // namespace
