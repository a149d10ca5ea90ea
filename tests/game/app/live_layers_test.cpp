// The process-wide pointers to live layers (the level map, the shop, the activities, the store and
// gift layers, the main menu, the result screen, the tutorial and guide overlays) are let go when
// their scene dies, so nothing reaches a freed layer after a scene change.
#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "game/app/menu_scene.h"
#include "game/battle/game_controler.h"
#include "game/battle/results.h"
#include "game/menus/activities.h"
#include "game/menus/level_select.h"
#include "game/menus/main_menu.h"
#include "game/menus/store_and_gifts.h"
#include "game/menus/weapon_shop.h"
#include "game/story/function_guide.h"
#include "game/story/new_player.h"
#include "tests/game/app/app_fixture.h"

namespace {

struct Live {
    const char* name;
    const void* (*get)();
};
const Live kLive[] = {
    {"LevelsLayer::m_levellayer", [] { return static_cast<const void*>(LevelsLayer::m_levellayer); }},
    {"NewShop::m_newshop", [] { return static_cast<const void*>(NewShop::m_newshop); }},
    {"ActivityLayer::m_activity", [] { return static_cast<const void*>(ActivityLayer::m_activity); }},
    {"StoreLayer::m_storelayer", [] { return static_cast<const void*>(StoreLayer::m_storelayer); }},
    {"GiftLayer::m_giftlayer", [] { return static_cast<const void*>(GiftLayer::m_giftlayer); }},
    {"ccbLoginMenu::s_pLogin", [] { return static_cast<const void*>(ccbLoginMenu::s_pLogin); }},
    {"ccbLoginMenu::m_pNodeStore", [] { return static_cast<const void*>(ccbLoginMenu::m_pNodeStore); }},
    {"ccbLoginMenu::m_pNodeGift", [] { return static_cast<const void*>(ccbLoginMenu::m_pNodeGift); }},
    {"ccbGameoverBtnMenu::s_pccbGameoverBtnMenu",
     [] { return static_cast<const void*>(ccbGameoverBtnMenu::s_pccbGameoverBtnMenu); }},
    {"CMainMenu::GetMenuMain", [] { return static_cast<const void*>(CMainMenu::GetMenuMain()); }},
    {"NewPlayer::s_newPlayer", [] { return static_cast<const void*>(NewPlayer::s_newPlayer); }},
    {"FunctionGuide::s_FunctionGuide",
     [] { return static_cast<const void*>(FunctionGuide::s_FunctionGuide); }},
};

using LiveLayers = AppTest;

TEST_F(LiveLayers, EveryLiveLayerPointerIsLetGoWithItsScene) {
    // The main menu with the tutorial's step 17, the menu scene with a feature guide on the map,
    // a battle with its result layer and the tutorial's first step.
    GameApp::s_FirstLogin = 17;
    GameApp::up_function = 1;
    struct Scene {
        const char* what;
        engine::RefPtr<engine::Scene> (*make)();
        int frames;
    };
    const Scene scenes[] = {
        {"main menu", [] { return ccbLoginMenu::CreateScene(); }, 5},
        {"menu scene", [] { return CMainMenu::StartMenu(-1, -1, false); }, 80},
        {"tutorial battle",
         [] {
             engine::RefPtr<engine::Scene> scene = engine::Scene::create();
             CGameControler* c = CGameControler::NewGameControler(scene.get(), -2, -1);
             c->GameLoadingSecond();
             c->GameStart();
             return scene;
         },
         5},
    };
    for (const Scene& s : scenes) {
        SCOPED_TRACE(s.what);
        h.run(s.make());
        h.step(s.frames);
        int live = 0;
        for (const Live& l : kLive) live += l.get() != nullptr;
        EXPECT_GT(live, 0) << "the scene made some of them";
        h.run(engine::Scene::create());
        h.step(2);
        for (const Live& l : kLive) EXPECT_EQ(l.get(), nullptr) << l.name;
    }
}

}  // namespace
