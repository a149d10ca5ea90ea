#pragma once
// The weapon shop. Minimal screen that only shows itself; the weapon shop with its tabs, prices
// and upgrades replaces it.

#include "game/menus/menu_layout_layer.h"

/// The weapon shop layer of the menu scene, read from "shop.ccbi". Hidden until Appear().
class NewShop : public MenuLayoutLayer {
  public:
    NewShop();
    const char* kind() const override { return "NewShop"; }
    /// Shows the shop.
    void Appear();
    /// Hides it again.
    void OnBack(engine::Ref* sender);
};
