#pragma once
// The level map: the 30 levels of the current mode on a horizontally scrolling strip with their
// grades, the level information panel with its supply rows and the start button, the level gift
// button, the weapon-unlock dialog and the top bar (shop, store, activities, mode switch, back).

#include <string>
#include <vector>

#include "game/menus/menu_layout_layer.h"

namespace engine {
class ScrollView;
class ImageItem;
}  // namespace engine

/// The level map layer of the menu scene, read from "levels.ccbi". Hidden until Appear().
class LevelsLayer : public MenuLayoutLayer {
  public:
    // Tags of the layout's nodes.
    static constexpr int kTopBarTag = 1;
    static constexpr int kModeButtonTag = 7;
    static constexpr int kBackgroundTag = 2;
    static constexpr int kStripTag = 3;
    static constexpr int kLevelMenuTag = 100;
    static constexpr int kGiftMenuTag = 500;
    static constexpr int kPanelTag = 4;
    static constexpr int kUnlockTag = 8;
    /// The weapon's name over the unlock dialog's name image (2).
    static constexpr int kUnlockNameLabelTag = 12;
    static constexpr int kActivityDotTag = 5;
    static constexpr int kAchieveDotTag = 9;
    static constexpr int kHintTag = 1000;
    static constexpr int kLevels = 30;
    /// Width of one level on the strip.
    static constexpr float kLevelWidth = 105;

    static LevelsLayer* m_levellayer;
    static bool isactivity;
    static bool innewshop;
    static bool isstore;
    static bool inlevelstip;
    static int selectedid;

    LevelsLayer();
    ~LevelsLayer() override;
    const char* kind() const override { return "LevelsLayer"; }

    /// Shows the map again: the strip, pending weapon unlocks, the mode.
    void Appear();
    /// Lays out the strip for the current mode.
    void initMap();
    /// The gift button of level i (only the highest open level with an unobtained gift keeps one).
    void ShowLevelsGiftBtn(int i);
    /// The red dots of the activity and achievement buttons.
    void ShowRedTips();
    /// Background, mode button and fire of a mode, then initMap.
    void ShowLevelState(int hell);
    /// The unlock dialog for weapon w, or the next pending one.
    void ShowUnclock(int w);

    // Press handlers (selectors of the layout).
    void ClickLevels(engine::Ref* sender);
    void OnAdd(engine::Ref* sender);
    void OnStart(engine::Ref* sender);
    void CloseLevelsTips(engine::Ref* sender);
    void OnChangeState(engine::Ref* sender);
    void OnGetClock(engine::Ref* sender);
    void OnCloseClock(engine::Ref* sender);
    void OnNewShop(engine::Ref* sender);
    void OnStore(engine::Ref* sender);
    void OnBack(engine::Ref* sender);
    void OnCallPhone(engine::Ref* sender);
    void LevelsGiftCallBack(engine::Ref* sender);
    /// The activity and achievement buttons: opens the activity screen (on tab 1 for `tab` 1).
    void OpenActivity(int tab);

    // What the screen shows (for the dump and tests).
    engine::ScrollView* Strip() const;
    engine::ImageItem* LevelButton(int i) const;
    /// The level index of the gift button, or -1.
    int GiftButtonLevel() const;
    /// The level whose information panel is open, or -1.
    int PanelLevel() const { return inlevelstip ? m_panelLevel : -1; }
    /// The weapon index on display in the unlock dialog, or -1.
    int UnlockShown() const { return m_unlockShown; }
    /// The dump's view of the map.
    nlohmann::json Describe() const;

    void onLayoutLoaded() override;

    /// Number of open levels of the current mode.
    static int OpenLevels();
    /// Gift kind of a level: 0 none, 1 newcomer, 2 item, 3 bundle, else the weapon index + 100.
    static int LevelGift(int i);
    /// True when that gift was already taken.
    static bool GiftObtained(int gift);

  private:
    void FillPanel(int level);
    void NextUnlock();
    void CloseUnlock();
    void Step(float dt);

    std::vector<int> m_pending;
    size_t m_next = 0;
    int m_unlockShown = -1;
    int m_panelLevel = -1;
    bool m_unlockPaying = false;
};
