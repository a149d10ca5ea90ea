#pragma once
// The menu scene host: CMainMenu builds the next scene (the menu scene behind its loading screen,
// or a battle behind the battle loading screen) and keeps non-owning references to the menu layers
// of the one menu scene that exists at a time.

#include "engine/core/layer.h"
#include "engine/core/ref.h"
#include "engine/core/scene.h"

class LevelsLayer;
class ActivityLayer;
class NewShop;
class StoreLayer;
class GiftLayer;

/// A layer without visuals that hosts the menu layers of one menu scene. Its state is static;
/// the layer references are non-owning (the scene owns the layers) and are cleared when the host
/// layer of the current menu scene goes.
class CMainMenu : public engine::Layer {
  public:
    /// A host layer; its initialisation clears the status, the difficulty and the five layer
    /// references and enables the back key (which it ignores).
    static engine::RefPtr<CMainMenu> create();
    ~CMainMenu() override;
    const char* kind() const override { return "CMainMenu"; }

    /// A new scene holding the menu loading screen, which then builds the menu layers and shows the
    /// level map (chapter < 0) or, after a battle, the level list or the weapon shop. Sets the
    /// status to -1. The caller passes the scene to GameApp::ChangeScene.
    static engine::RefPtr<engine::Scene> StartMenu(int chapter, int difficulty, bool openShop);
    /// A new scene holding the battle loading screen of `level` at `difficulty`, which builds the
    /// battle and starts it. The caller passes the scene to GameApp::ChangeScene.
    static engine::RefPtr<engine::Scene> StartGame(int level, int difficulty);
    /// Builds the menu layers into `scene`: the host layer, then the level map, the store, the
    /// activity layer and the weapon shop at z 0, then the gift layer at z 100.
    static void AllAdd(engine::Scene* scene);

    /// Each returns the cached layer, reading its layout file on first use ("levels.ccbi",
    /// "activity.ccbi", "shop.ccbi", "store.ccbi", "gift.ccbi") at (0, 0); a new layer is held only
    /// by the returned pointer until the caller adds it to the scene.
    static engine::RefPtr<LevelsLayer> CreateMenuMain();
    static engine::RefPtr<ActivityLayer> CreateMenuActivity();  ///< see CreateMenuMain
    static engine::RefPtr<NewShop> CreateMenuShop();            ///< see CreateMenuMain
    static engine::RefPtr<StoreLayer> CreateMenuStore();        ///< see CreateMenuMain
    static engine::RefPtr<GiftLayer> CreateMenuGift();          ///< see CreateMenuMain
    /// Each returns the cached layer, or null.
    static LevelsLayer* GetMenuMain() { return m_pNodeMain; }
    static ActivityLayer* GetMenuActivity() { return m_pNodeActivity; }  ///< see GetMenuMain
    static NewShop* GetMenuShop() { return m_pNodeShop; }                ///< see GetMenuMain
    static StoreLayer* GetMenuStore() { return m_pNodeStore; }           ///< see GetMenuMain
    static GiftLayer* GetMenuGift() { return m_pNodeGift; }              ///< see GetMenuMain
    /// The menu scene last built by AllAdd (non-owning; may be gone).
    static engine::Scene* GetScene() { return m_pScene; }

    /// Menu state: -1 while a menu loading screen is up, 0 chapter map, 2 level list.
    static void SetStatus(int s) { m_iStatus = s; }
    static int GetStatus() { return m_iStatus; }  ///< see SetStatus
    /// Difficulty carried between menus and battle: -1 tutorial, 0 and up as chosen.
    static void SetDifficult(int d) { m_iDifficult = d; }
    static int GetDifficult() { return m_iDifficult; }  ///< see SetDifficult

  private:
    CMainMenu();
    static void ClearLayers();

    static engine::Scene* m_pScene;
    static LevelsLayer* m_pNodeMain;
    static ActivityLayer* m_pNodeActivity;
    static NewShop* m_pNodeShop;
    static StoreLayer* m_pNodeStore;
    static GiftLayer* m_pNodeGift;
    static int m_iStatus;
    static int m_iDifficult;
    static CMainMenu* s_current;  // the host layer of the menu scene now being used
};
