#pragma once
// The level map. Minimal screen: a start button that starts level 0 in normal mode; the level
// select screen itself (chapters, level buttons, targets, unlocks) replaces it.

#include "game/menus/menu_layout_layer.h"

/// The level map layer of the menu scene, read from "levels.ccbi". Hidden until Appear().
class LevelsLayer : public MenuLayoutLayer {
  public:
    /// Tag of the start button's menu.
    static constexpr int kStartButtonTag = 10;

    LevelsLayer();
    const char* kind() const override { return "LevelsLayer"; }
    /// Shows the level map.
    void Appear();
    /// Start: the battle loading scene of level 0 in normal mode.
    void OnStart(engine::Ref* sender);
    void BuildWithoutLayout() override;
};
