#pragma once
// The medal store and the gift offers. The store (StoreLayer, "store.ccbi") shows the first of the
// seven weapon packs not yet obtained and a goods offer; the gift layer (GiftLayer, "gift.ccbi")
// pops up single offers: the free newcomer gift, the item gift, the bundle gift and the weapon gift.
// Each battle scene has one of each with its controller attached (opening freezes the battle,
// closing resumes it); each menu scene has one of each without a controller.

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "game/menus/menu_layout_layer.h"

namespace engine {
class AtlasLabel;
class TimelinePlayer;
}  // namespace engine

class CGameControler;
class ItemsConfigs;

namespace gifts {
/// Number of weapon packs.
constexpr int kPacks = 7;
/// Item code of pack k's purchase report is kPackReportBase + k.
constexpr int kPackReportBase = 1026;
/// What one pack text says: the weapon item id, its weapon index and the gold bonus.
struct Pack {
    int weaponId = 0;  ///< items.xml id of the pack's weapon
    int weapon = 0;    ///< weapon index of it
    int bonus = 0;     ///< gold that comes with it
    int price = 0;     ///< medals it costs
};
/// Pack k (0..6) read from its text; an empty Pack outside 0..6.
Pack PackAt(int k);
/// The first pack not yet obtained, or -1 when all seven are.
int FirstPackNotObtained();
/// The button value of pack k: "k|weapon id|bonus".
std::string PackButtonValue(int k);
/// Reads a pack button value back; false when `value` is not one of a pack 0..6.
bool ReadPackButton(const std::string& value, int& k, int& weaponId, int& bonus);
/// The descriptions of the weapon packs: the `des` of the type-3 store rows in ascending id order
/// (of the loaded configuration, or of `configs`).
std::vector<std::string> PackTexts();
std::vector<std::string> PackTexts(const ItemsConfigs& configs);
/// The text shown with pack k: its description, or "+<bonus> gold" when store.xml has none for it.
std::string PackText(const std::vector<std::string>& texts, int k);
/// True while the new-player tutorial runs (no random offers then).
bool TutorialRuns();
/// True when the level map is the screen in front (no activity, shop or level panel over it).
bool LevelMapInFront();
/// Removes the level map's gift button (the gift menu of its level strip), when there is one.
void RemoveLevelGiftButton();
/// The weapon the level lends for a trial (level index 0..29), 0 for none.
int LentGun(int level);
/// Single items sold during a battle, by item type 1..4 (grenade, skill item, invincibility item,
/// heal box): their medal price and the amount one purchase gives.
constexpr int kItemPrice[4] = {20, 20, 10, 20};
constexpr int kItemAmount[4] = {10, 5, 5, 10};
/// Language text of the price box of item type t is kItemTextBase + t.
constexpr int kItemTextBase = 1021;
}  // namespace gifts

/// The store layer, read from "store.ccbi" (loader class "StoreLayer"). Hidden until Appear(); it
/// lives as long as its scene.
class StoreLayer : public MenuLayoutLayer {
  public:
    /// Tags of the layout's nodes.
    static constexpr int kPackPageTag = 1, kPackMenuTag = 2, kPackTextTag = 3, kTabMenuTag = 4,
                         kTabLightTag = 5, kBackMenuTag = 6, kGoodsTag = 7, kBlockerTag = 10;
    /// Tags of the labels the code adds: gold, medals (on the layer), damage and bonus (on page 1).
    static constexpr int kCoinLabelTag = 31, kMedalLabelTag = 32, kDamageLabelTag = 7, kBonusLabelTag = 10;
    /// The label of the layout's page 1 that shows the pack weapon's name over its name plate.
    static constexpr int kNameLabelTag = 23;
    /// Medals and contents of the goods offer.
    static constexpr int kGoodsPrice = 66, kGoodsGold = 888, kGoodsItems = 15;

    /// The seven pack texts, in pack order: "weapon id|1,1025|gold bonus".
    static const char* const gift[gifts::kPacks];
    /// The most recently constructed store (cleared when it goes).
    static StoreLayer* m_storelayer;
    /// Set while a store is open.
    static bool instore;
    /// The most recent store; one is made (not added anywhere) when there is none.
    static StoreLayer* GetInstance();

    StoreLayer();
    ~StoreLayer() override;
    const char* kind() const override { return "StoreLayer"; }
    void onLayoutLoaded() override;
    using MenuLayoutLayer::setAnimationManager;
    /// The layout's timeline player and the battle the store belongs to (null in a menu scene).
    void setAnimationManager(engine::TimelinePlayer* manager, CGameControler* controler);
    /// Attaches the battle (null: a menu scene's store).
    void SetControler(CGameControler* controler) { m_pControler = controler; }
    /// The attached battle while it is still the live one; null otherwise.
    CGameControler* Controler() const;

    /// Opens the store on the pack page.
    void Appear();
    /// Fills the pack page with the first pack not yet obtained ("giftshow1" when all are).
    void ShowGift();
    /// The tab menu: only tab 1, the pack page, exists.
    void ChangeTable(engine::Ref* sender);
    /// Refresh the gold / medal label with a pulse.
    void UpdateCoinNum();
    void UpdateZsNum();

    // Handlers (selectors of "store.ccbi").
    void OnOk(engine::Ref* sender);       ///< buys the pack on display
    void OnGoodsOk(engine::Ref* sender);  ///< the goods offer
    void OnBack(engine::Ref* sender);     ///< closes the store
    void OnTS(engine::Ref* sender);       ///< customer service

    /// True from Appear to OnBack.
    bool IsOpen() const { return m_bOpen; }
    /// The pack on the page, -1 when every pack is obtained.
    int ShownPack() const { return m_iShownPack; }
    /// The store as a player sees it, for the headless dump.
    nlohmann::json Describe() const;

    /// Seconds the buy button rests after a purchase (the page shows the next pack meanwhile).
    static constexpr float kBuyPauseSeconds = 0.5f;
    /// The buy button takes presses again.
    void PackPageReady();

  private:
    engine::Node* PackPage() const { return getChildByTag(kPackPageTag); }
    engine::AtlasLabel* MoneyLabel(int tag, float x, int value);

    CGameControler* m_pControler = nullptr;
    std::vector<std::string> m_vTexts;
    int m_iLastBought = 0;  ///< weapon item id bought by the last pack purchase here, 0 for none
    int m_iShownPack = -1;
    bool m_bOpen = false;
};

/// The gift offer layer, read from "gift.ccbi" (loader class "GiftLayer"). Hidden until one of its
/// Show calls; one offer at a time.
class GiftLayer : public MenuLayoutLayer {
  public:
    /// Tags of the layout's panels.
    static constexpr int kMenuTag = 0, kWeaponPanelTag = 3, kItemPanelTag = 4, kBundlePanelTag = 5,
                         kNewcomerPanelTag = 6;
    /// Medals and contents of the item gift and the bundle gift.
    static constexpr int kItemGiftPrice = 66, kBundleGiftPrice = 99, kGiftGold = 888;
    static constexpr int kItemGiftItems = 15, kBundleGiftItems = 30;
    /// The newcomer gift: heal boxes, grenades, gold.
    static constexpr int kNewcomerItems = 5, kNewcomerGold = 1000;

    /// The medal price of each pack.
    static const int GiftCast[gifts::kPacks];
    /// The most recently constructed gift layer (cleared when it goes).
    static GiftLayer* m_giftlayer;
    /// The most recent gift layer; one is made (not added anywhere) when there is none.
    static GiftLayer* GetInstance();
    /// The pack of a weapon index: 8 → 4, 9 → 1, 10 → 6, 11 → 0, 12 → 5, 16 → 3, 18 → 2, else 0.
    static int GiftById(int weaponIndex);

    GiftLayer();
    ~GiftLayer() override;
    const char* kind() const override { return "GiftLayer"; }
    void onLayoutLoaded() override;
    using MenuLayoutLayer::setAnimationManager;
    /// The layout's timeline player and the battle (null in a menu scene).
    void setAnimationManager(engine::TimelinePlayer* manager, CGameControler* controler);
    void SetControler(CGameControler* controler) { m_pControler = controler; }
    /// The attached battle while it is still the live one; null otherwise.
    CGameControler* Controler() const;

    /// The newcomer gift; variant 1 (the level map) has a close button, 0 (the tutorial) has not.
    void ShowNewGift(int variant);
    /// The item gift / the bundle gift; `source` 1 battle or level map, 0 random offer or shop.
    void ShowDjGift(int source);
    void ShowBjGift(int source);
    /// The weapon gift of a weapon's pack; mode 2 (the weapon pickup) adds the try button.
    void ShowWqGiftById(int weaponIndex, int mode);
    /// The weapon gift of the first pack not obtained (the random offer); nothing once pack 6 is.
    void ShowWqGift();
    /// Fills the weapon panel with pack k (negative: the first not obtained).
    void UpdateWqGift(int k);
    /// The random offer: a weapon gift while packs are left, else the item gift.
    void ShowGift();

    // Handlers (selectors of "gift.ccbi"). The close handlers also run without a sender after a
    // purchase, which resumes the battle with the new counts.
    void OnNewGet(engine::Ref* sender);
    void OnNewClose(engine::Ref* sender);
    void OnDjGet(engine::Ref* sender);
    void OnDjClose(engine::Ref* sender);
    void OnBjGet(engine::Ref* sender);
    void OnBjClose(engine::Ref* sender);
    void OnWqGet(engine::Ref* sender);
    void OnWqClose(engine::Ref* sender);
    void OnWqTry(engine::Ref* sender);
    void OnCallPhone(engine::Ref* sender);

    /// The panel open ("newcomer", "item", "bundle", "weapon"), or "" for none.
    std::string OpenPanel() const;
    /// The pack the weapon panel shows, -1 for none.
    int ShownPack() const { return m_iShownPack; }
    /// The open offer as a player sees it (panel, price, its buttons' centres), for the dump.
    nlohmann::json Describe() const;
    /// Runs `fn` once the open offer has closed and its closing timeline has played (taken,
    /// declined or tried alike), so that a screen can open its next panel without overlapping it.
    /// With no offer open it runs at once. A later call replaces an earlier one not yet run.
    void AfterClose(std::function<void()> fn);

  private:
    engine::Node* PanelMenu(int panel) const;
    /// Opens a panel: its menu takes presses again, the battle freezes. False when another offer
    /// is open (the new one is not shown).
    bool Open(int panel);
    /// Takes the presses away from a panel's menu (the first Get or Close wins).
    void Lock(int panel);
    void Closed(int panel, const char* timeline);
    /// The item and bundle gifts' purchase: pays, reports `code`, adds what `give` grants, marks the
    /// level map's random offer `randgiftEntry` as taken. False when refused.
    bool BuyGift(int panel, int price, int code, int randgiftEntry, void (*give)());
    /// Their close: a purchase resumes the battle, a refusal in a battle offers the single item.
    void CloseGift(int panel, const char* timeline, engine::Ref* sender);

    CGameControler* m_pControler = nullptr;
    std::vector<std::string> m_vTexts;
    std::function<void()> m_afterClose;  ///< what AfterClose waits to run
    int m_iOpen = -1;                    ///< tag of the open panel, -1 for none
    int m_iShownPack = -1;
    int m_iMode = 0;
};
