#pragma once
// The title screen. Minimal screen: the title music and a start button that leads through the menu
// loading screen to the level map; the main menu with settings, sign-in, store and exit replaces it.

#include "engine/core/ref.h"
#include "engine/core/scene.h"
#include "game/menus/menu_layout_layer.h"

/// The main menu layer, read from "main.ccbi" (loader class "ccbLoginMenu").
class ccbLoginMenu : public MenuLayoutLayer {
  public:
    /// Tag of the start button's menu.
    static constexpr int kStartButtonTag = 6;

    ccbLoginMenu();
    ~ccbLoginMenu() override;
    const char* kind() const override { return "ccbLoginMenu"; }

    /// Makes a new scene, replaces the running scene with it and builds the menu into it.
    static engine::RefPtr<engine::Scene> CreateScene();
    /// Builds the menu into `scene` (the flag has no effect).
    static void LoginScene(engine::Scene* scene, int flag);
    /// The live menu layer, or null.
    static ccbLoginMenu* s_pLogin;

    /// Start ("OnMainMenu"): the menu loading scene that leads to the level map.
    void OnMainMenu(engine::Ref* sender);
    /// More games ("OnDxMore"): command 500.
    void OnDxMore(engine::Ref* sender);
    /// Customer service ("OnTs"): command 400.
    void OnTs(engine::Ref* sender);
    void BuildWithoutLayout() override;
};
