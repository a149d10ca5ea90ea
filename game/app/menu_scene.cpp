#include "game/app/menu_scene.h"

#include "game/app/loading_screens.h"
#include "game/menus/activities.h"
#include "game/menus/level_select.h"
#include "game/menus/menu_layout_layer.h"
#include "game/menus/store_and_gifts.h"
#include "game/menus/weapon_shop.h"

engine::Scene* CMainMenu::m_pScene = nullptr;
LevelsLayer* CMainMenu::m_pNodeMain = nullptr;
ActivityLayer* CMainMenu::m_pNodeActivity = nullptr;
NewShop* CMainMenu::m_pNodeShop = nullptr;
StoreLayer* CMainMenu::m_pNodeStore = nullptr;
GiftLayer* CMainMenu::m_pNodeGift = nullptr;
int CMainMenu::m_iStatus = 0;
int CMainMenu::m_iDifficult = 0;
CMainMenu* CMainMenu::s_current = nullptr;

CMainMenu::CMainMenu() {
    m_iStatus = 0;
    m_iDifficult = 0;
    ClearLayers();
    setBackKeyEnabled(true);
}

CMainMenu::~CMainMenu() {
    // Only the host of the menu scene in use lets go of the layers: an older menu scene that dies
    // late must not clear the references of the new one.
    if (s_current != this) return;
    s_current = nullptr;
    ClearLayers();
    m_pScene = nullptr;
}

engine::RefPtr<CMainMenu> CMainMenu::create() {
    engine::RefPtr<CMainMenu> host(new CMainMenu());
    s_current = host.get();
    return host;
}

void CMainMenu::ClearLayers() {
    m_pNodeMain = nullptr;
    m_pNodeActivity = nullptr;
    m_pNodeShop = nullptr;
    m_pNodeStore = nullptr;
    m_pNodeGift = nullptr;
}

engine::RefPtr<engine::Scene> CMainMenu::StartMenu(int chapter, int difficulty, bool openShop) {
    m_iStatus = -1;
    engine::RefPtr<engine::Scene> scene = engine::Scene::create();
    CMenuLoading::GetMenuLoadingLayer(scene.get(), chapter, difficulty, openShop);
    return scene;
}

engine::RefPtr<engine::Scene> CMainMenu::StartGame(int level, int difficulty) {
    engine::RefPtr<engine::Scene> scene = engine::Scene::create();
    CGameLoading::GetGameLoadingLayer(scene.get(), level, difficulty);
    return scene;
}

namespace {
// Adds a menu layer scaled to the window and starts its "Default Timeline".
void AddMenuLayer(engine::Scene* scene, const engine::RefPtr<MenuLayoutLayer>& layer, int z) {
    if (!layer) return;
    FitToWindow(layer.get());
    scene->addChild(layer, z);
    layer->RunTimeline("Default Timeline");
}
}  // namespace

void CMainMenu::AllAdd(engine::Scene* scene) {
    if (!scene) return;
    m_pScene = scene;
    scene->addChild(create());
    ClearLayers();
    AddMenuLayer(scene, CreateMenuMain(), 0);
    AddMenuLayer(scene, CreateMenuStore(), 0);
    AddMenuLayer(scene, CreateMenuActivity(), 0);
    AddMenuLayer(scene, CreateMenuShop(), 0);
    AddMenuLayer(scene, CreateMenuGift(), 100);
}

namespace {
// The cached layer, or a new one read from its file (not yet in a scene: the returned pointer
// keeps it alive until the caller adds it).
template <class T>
engine::RefPtr<T> CreateCached(T*& cache, const char* file, const char* className) {
    if (cache) return engine::RefPtr<T>(cache);
    engine::RefPtr<T> layer = MenuLayoutLayer::Load<T>(file, className);
    layer->setPosition(0, 0);
    cache = layer.get();
    return layer;
}
}  // namespace

engine::RefPtr<LevelsLayer> CMainMenu::CreateMenuMain() {
    return CreateCached(m_pNodeMain, "levels.ccbi", "LevelsLayer");
}

engine::RefPtr<ActivityLayer> CMainMenu::CreateMenuActivity() {
    return CreateCached(m_pNodeActivity, "activity.ccbi", "ActivityLayer");
}

engine::RefPtr<NewShop> CMainMenu::CreateMenuShop() {
    return CreateCached(m_pNodeShop, "shop.ccbi", "NewShop");
}

engine::RefPtr<StoreLayer> CMainMenu::CreateMenuStore() {
    return CreateCached(m_pNodeStore, "store.ccbi", "StoreLayer");
}

engine::RefPtr<GiftLayer> CMainMenu::CreateMenuGift() {
    return CreateCached(m_pNodeGift, "gift.ccbi", "GiftLayer");
}
