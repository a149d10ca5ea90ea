#pragma once
// The title screen: title animation and music, the start button (through the menu loading screen
// to the level map), settings with the music and effect switches, help, about, more, customer
// service, the store, the seven-day sign-in panel and the exit confirmation.

#include <string>

#include "engine/core/ref.h"
#include "engine/core/scene.h"
#include "game/menus/menu_layout_layer.h"

class StoreLayer;
class GiftLayer;

/// The main menu layer, read from "main.ccbi" (loader class "ccbLoginMenu").
class ccbLoginMenu : public MenuLayoutLayer {
  public:
    // Tags of "main.ccbi".
    static constexpr int kSettingPanelTag = 2;  ///< children 1 music-on mark, 2 sound-on mark
    static constexpr int kStartButtonTag = 6;   ///< the button node; child 3 the start button
    static constexpr int kDailyPanelTag = 7;    ///< the sign-in panel
    static constexpr int kDailyButtonsTag = 1;  ///< 7 / 1: day buttons 0..6
    static constexpr int kDailyIconsTag = 2;    ///< 7 / 2: reward icons 0..6
    static constexpr int kDailyTextsTag = 3;    ///< 7 / 3: reward texts 0..6, captions 10..16
    static constexpr int kDailyCoversTag = 4;   ///< 7 / 4: closed covers 0..6
    static constexpr int kDailyWaitTag = 5;     ///< 7 / 5: waiting marks 0..6
    static constexpr int kDailyGlowTag = 100;   ///< 7 / 100: the highlight of the available day
    static constexpr int kRedDotTag = 8;        ///< red dot of the sign-in button
    static constexpr int kTitleHostTag = 10;    ///< host of the title animation

    /// How a sign-in row looks.
    enum DailyLook { kDailyAvailable = 0, kDailyClosed = 1, kDailyWaiting = 2 };

    ccbLoginMenu();
    ~ccbLoginMenu() override;
    const char* kind() const override { return "ccbLoginMenu"; }
    void describe(nlohmann::json& out) const override;
    void onBackKey() override;

    /// Makes a new scene, replaces the running scene with it and builds the menu into it.
    static engine::RefPtr<engine::Scene> CreateScene();
    /// Builds the menu into `scene` (the flag has no effect).
    static void LoginScene(engine::Scene* scene, int flag);
    /// The live menu layer, or null.
    static ccbLoginMenu* s_pLogin;
    /// The store opened from the main menu is in front.
    static bool isinstore;
    /// This scene's store and gift layers (null when no title screen lives).
    static StoreLayer* m_pNodeStore;
    static GiftLayer* m_pNodeGift;
    /// Load once and return this scene's store and gift layers.
    static engine::RefPtr<StoreLayer> CreateMenuStore();
    static engine::RefPtr<GiftLayer> CreateMenuGift();
    static StoreLayer* GetMenuStore() { return m_pNodeStore; }
    static GiftLayer* GetMenuGift() { return m_pNodeGift; }

    /// The look of sign-in row `i` given the last claimed day before any restart of the cycle.
    static DailyLook RowLook(int i, int last);

    void OnMainMenu(engine::Ref* sender);
    void OnStore(engine::Ref* sender);
    void OnTs(engine::Ref* sender);
    void OnDxMore(engine::Ref* sender);
    void OnSetting(engine::Ref* sender);
    void OnSetVoice(engine::Ref* sender);
    void OnExit(engine::Ref* sender);
    void OnYes(engine::Ref* sender);
    void OnDaily(engine::Ref* sender);
    void OnCloseDaily(engine::Ref* sender);
    void OnGetDaily(engine::Ref* sender);
    /// Shows the switches' marks from the profile.
    void ShowSetting();
    /// Fills the sign-in panel (restarting the cycle when due) and the red dot.
    void ShowDaily();
    /// The red dot: on when nothing was ever claimed or the last claim was yesterday.
    void ShowRed();
    /// Claims `day` (0..6) as its button would.
    void ClaimDay(int day);

    /// The open panel ("" none, "setting", "help", "about", "more", "exit", "daily").
    const std::string& OpenPanel() const { return m_panel; }
    DailyLook RowShown(int i) const { return m_rows[i]; }
    bool RedDotShown() const { return m_redDot; }
    /// The sign-in panel waits for the gift offer over the title to close before it opens.
    bool DailyWaitsForGift() const { return m_bDailyWaits; }

    void BuildWithoutLayout() override;
    void onLayoutLoaded() override;

  private:
    void Enter();
    void Open(const std::string& panel, const std::string& timeline);
    void Close(const std::string& timeline);
    engine::Node* DailyNode(int group, int tag) const;
    void SetRowLook(int i, DailyLook look);

    std::string m_panel;
    DailyLook m_rows[7] = {kDailyClosed, kDailyClosed, kDailyClosed, kDailyClosed,
                           kDailyClosed, kDailyClosed, kDailyClosed};
    bool m_redDot = false;
    bool m_bDailyWaits = false;
};
