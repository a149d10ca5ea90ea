#pragma once
// The weapon shop: every item in four tabs (skills, pistols, heavy guns, consumables), the selected
// item's information panel, buying, early unlocking, clips, upgrades, the six equipment slots with
// their replace mode, and leaving back to the level map.

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "game/menus/menu_layout_layer.h"
#include "game/menus/shop_rules.h"

namespace engine {
class ScrollView;
class TextLabel;
}  // namespace engine

/// The weapon shop layer of the menu scene, read from "shop.ccbi". Hidden until Appear().
class NewShop : public MenuLayoutLayer {
  public:
    // Tags of the layout's nodes.
    static constexpr int kUpgradePanelTag = 20;
    static constexpr int kSkillPanelTag = 100;
    static constexpr int kInfoPanelTag = 200;
    static constexpr int kItemButtonsTag = 6;
    static constexpr int kGoodsButtonsTag = 7;
    static constexpr int kPriceAreaTag = 208;
    static constexpr int kMaxMarkTag = 10;
    static constexpr int kSlotPictureTag = 11;  ///< 11..16
    static constexpr int kSlotMenuTag = 500;
    static constexpr int kLockPanelTag = 600;
    static constexpr int kExitMenuTag = 35;
    static constexpr int kListTag = 40;  ///< 41..44, one list per tab
    static constexpr int kArrowUpTag = 30, kArrowDownTag = 31;
    static constexpr int kGoldLabelTag = 45;
    static constexpr int kMedalLabelTag = 46;
    static constexpr int kOverlayTag = 1000;
    static constexpr int kBoxTag = 9999;
    // Pictures of the information panel.
    static constexpr int kPictureTag = 30, kNameImageTag = 31, kQualityTag = 32, kSpeedTag = 33,
                         kTraitTag = 34;
    // Children of a list row: picture, equipped mark, grey cover (50 + row).
    static constexpr int kRowPictureTag = 1, kRowMarkTag = 2, kRowCoverTag = 50;
    // Touch priorities: the upgrade panel and the confirmation box come before the shop (-151).
    static constexpr int kUpgradePanelPriority = -170, kBoxPriority = -190;
    // Item buttons of node 6.
    static constexpr int kEquipButton = 1, kUpgradeButton = 2, kBuyButton = 3, kClipButton = 4;

    static NewShop* m_newshop;
    static bool innewshop;
    /// Id of the weapon waiting to replace an equipped one (replace mode); 0 for none.
    static int wanteauipid;

    NewShop();
    ~NewShop() override;
    const char* kind() const override { return "NewShop"; }

    /// Opens the shop: lists, tab, money, slots.
    void Appear();
    /// Tab `tab` (1..4) with its first item selected.
    void ShowTab(int tab);
    /// Fills the information panel for item `id`.
    void ShowItemInfo(int id);
    /// Switches to the item's tab and selects it.
    void MoveToLoacation(int id);

    // Press handlers (selectors of the layout).
    void ChangeClick(engine::Ref* sender);
    void ItemClick(engine::Ref* sender);
    void OnClick(engine::Ref* sender);
    void Unload(engine::Ref* sender);
    void Upgrade(engine::Ref* sender);
    void OnBuy(engine::Ref* sender);
    void ShowBags(engine::Ref* sender);
    void UpgradeClose(engine::Ref* sender);
    void UpgradeOne(engine::Ref* sender);
    void UpgradeFull(engine::Ref* sender);
    void OnBuyClip(engine::Ref* sender);
    void OnUnclock(engine::Ref* sender);
    /// OK of the slot-opening box.
    void OpenWeapon(engine::Ref* sender);

    int CurrentTab() const { return m_tab; }
    int SelectedId() const { return m_selected; }
    const std::vector<int>& TabIds(int tab) const { return m_ids[tab - 1]; }
    /// The scale the money labels are drawn at for a balance.
    static float MoneyScale(int balance);
    /// The dump's view of the shop.
    nlohmann::json Describe() const;
    // Hook of the store and the gift offers: the money labels again after a purchase made over the shop.
    void UpdateMoney() { ShowMoney(); }

    /// What the upgrade panel shows for weapon `index` at its level: the value now, the gain of one
    /// level and of the full upgrade ("/" is the digit font's plus sign).
    struct UpgradeFigures {
        std::string value, oneGain, fullGain;
    };
    static UpgradeFigures UpgradeFiguresOf(int index);

    void onLayoutLoaded() override;

  private:
    void FillLists();
    /// The rows' images (the selected one pressed, locked ones dimmed) and equipped marks.
    void MarkRows();
    /// One second after leaving: the map again (or the first-login scene from the tutorial).
    void ReturnCallBack();
    /// Sets the touch priority of every menu under `node`.
    static void SetMenuPriorities(engine::Node* node, int priority);
    void Step();
    void ShowMoney();
    void ShowSlots();
    void OpenUpgrade();
    void CloseUpgrade();
    void StopEquip();
    void CanChangeWeapon(int id);
    void GetItem(int id);
    void Report(int result);
    /// After an upgrade: the toast, the item and the money shown again (true), or the refusal told
    /// and, at the top level, the panel closed (false).
    bool UpgradeApplied(shop::Result result);
    engine::Node* Panel(int tag) const { return getChildByTag(tag); }
    engine::Node* ItemButton(int tag) const;

    int m_tab = 3;
    int m_selected = 0;
    int m_openingSlot = -1;
    std::vector<int> m_ids[4];
};
