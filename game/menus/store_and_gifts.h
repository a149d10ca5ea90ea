#pragma once
// The store and the gift offers. Minimal screens that only show and hide themselves; the in-battle
// store and gift packs replace them. Both are used in the menu scene and in battle.

#include <functional>

#include "game/menus/menu_layout_layer.h"

/// The store layer, read from "store.ccbi" (loader class "StoreLayer"). Hidden until Appear().
class StoreLayer : public MenuLayoutLayer {
  public:
    StoreLayer();
    const char* kind() const override { return "StoreLayer"; }
    /// Shows the store.
    void Appear();
    /// Closes it ("OnBack") and runs the close hook.
    void OnBack(engine::Ref* sender);
    /// Customer service ("OnTS"): the call-phone command.
    void OnTS(engine::Ref* sender);
    /// What closing the store does besides hiding it: in battle, resuming the paused battle.
    void SetOnClose(std::function<void()> onClose) { m_OnClose = std::move(onClose); }

  private:
    std::function<void()> m_OnClose;
};

/// The gift offer layer, read from "gift.ccbi" (loader class "GiftLayer"). Hidden until Appear().
class GiftLayer : public MenuLayoutLayer {
  public:
    GiftLayer();
    const char* kind() const override { return "GiftLayer"; }
    /// Shows the gift offers.
    void Appear();
    /// Closes them ("OnBack").
    void OnBack(engine::Ref* sender);
    /// Customer service ("OnCallPhone"): the call-phone command.
    void OnCallPhone(engine::Ref* sender);
};
