/*
 * Ties layout class names to factories, so that LayoutReader can build the game's own layer types
 * while it reads a layout. The names are plain strings that the compiler cannot check against the
 * classes: those CMainMenu passes when loading its menu layers must match these exactly, so rename
 * both together, and register before the first read.
 */
#include "engine/layout/layout_reader.h"
#include "game/app/game_app.h"
#include "game/app/loading_screens.h"
#include "game/menus/activities.h"
#include "game/menus/level_select.h"
#include "game/menus/main_menu.h"
#include "game/menus/store_and_gifts.h"
#include "game/menus/weapon_shop.h"
#include "game/story/first_login.h"

void GameApp::RegisterLayoutLoaders() {
    using engine::LayoutReader;
    using engine::makeRef;
    LayoutReader::registerLoader("ccbGameLoadingMenu", [] { return makeRef<ccbGameLoadingMenu>(); });
    LayoutReader::registerLoader("ccbFirstLogin", [] { return makeRef<ccbFirstLogin>(); });
    LayoutReader::registerLoader("ccbLoginMenu", [] { return makeRef<ccbLoginMenu>(); });
    LayoutReader::registerLoader("LevelsLayer", [] { return makeRef<LevelsLayer>(); });
    LayoutReader::registerLoader("ActivityLayer", [] { return makeRef<ActivityLayer>(); });
    LayoutReader::registerLoader("NewShop", [] { return makeRef<NewShop>(); });
    LayoutReader::registerLoader("StoreLayer", [] { return makeRef<StoreLayer>(); });
    LayoutReader::registerLoader("GiftLayer", [] { return makeRef<GiftLayer>(); });
}
