#pragma once
// The activity layer (achievements, sign-in, ranking). Minimal screen that only shows itself; the
// activities screen replaces it.

#include "game/menus/menu_layout_layer.h"

/// The activity layer of the menu scene, read from "activity.ccbi". Hidden until Appear().
class ActivityLayer : public MenuLayoutLayer {
  public:
    ActivityLayer();
    const char* kind() const override { return "ActivityLayer"; }
    /// Shows the layer.
    void Appear();
    /// Hides it again.
    void OnBack(engine::Ref* sender);
};
