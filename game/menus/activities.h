#pragma once
// The activity screen over the level map: the achievement list with its claims, the daily lucky
// wheel, the seven-day sign-in (the rules shared with the title screen's sign-in panel) and the
// ranking with the player's editable name.

#include <string>
#include <vector>

#include "game/data/items_configs.h"
#include "game/menus/lucky_wheel.h"
#include "game/menus/menu_layout_layer.h"

namespace engine {
class TextField;
}

/// The activity layer of the menu scene, read from "activity.ccbi" (loader class "ActivityLayer").
/// One per menu scene (GetInstance), hidden until Appear().
class ActivityLayer : public MenuLayoutLayer {
  public:
    // Tags of "activity.ccbi".
    static constexpr int kTabsTag = 1;         ///< tab buttons 1 achievements, 2 wheel, 3 sign-in, 4 ranking
    static constexpr int kTabGlowTag = 2;      ///< the tabs' highlights 1..4
    static constexpr int kAchievePageTag = 3;  ///< the achievement page (list view child 444)
    static constexpr int kWheelPageTag = 4;    ///< cells 0..11, 20 buttons, 21 and 22 the prices
    static constexpr int kDailyPageTag = 5;    ///< day sprites 0..6, 100 the highlight
    static constexpr int kRankingPageTag = 6;  ///< 1 the ranking's scroll view
    static constexpr int kAchieveDotTag = 7;   ///< red dots of tabs 1, 2 and 3
    static constexpr int kWheelDotTag = 8;
    static constexpr int kDailyDotTag = 9;
    static constexpr int kListTag = 444;      ///< the achievement list view on page 3
    static constexpr int kOverlayTag = 1000;  ///< the reward overlays
    static constexpr int kMarkerTag = 500;    ///< the wheel's prize marker

    ActivityLayer();
    ~ActivityLayer() override;
    const char* kind() const override { return "ActivityLayer"; }
    void describe(nlohmann::json& out) const override;
    /// The activity layer of the running menu scene, or null.
    static ActivityLayer* GetInstance() { return m_activity; }
    static ActivityLayer* m_activity;

    /// Shows the screen on the wheel tab.
    void Appear();
    /// Leaves the screen ("OnBack"; ignored while a spin runs).
    void OnBack(engine::Ref* sender);
    /// Opens the store over the screen ("OnShop"; ignored while a spin runs).
    void OnShop(engine::Ref* sender);
    /// A tab button ("ChangeClick", the button's tag 1..4; ignored while a spin runs).
    void ChangeClick(engine::Ref* sender);
    /// Shows tab 1..4 as its button would.
    void SelectTab(int tab);
    /// The tab showing (1..4), 0 before Appear.
    int Tab() const { return m_tab; }
    /// The red dots of the achievement, wheel and sign-in tabs.
    void ShowRedTips();
    /// The sign-in tab's red dot.
    void ShowDailyTips();

    // --- achievements ------------------------------------------------------------------------------

    /// Builds the achievement list (once).
    void ShowAchieve();
    /// Refreshes the bars of the wheel-count rows (ids 56..60).
    void UpdateFlip();
    /// Claims achievement `id` as its claim button would; false when refused.
    bool ClaimAchievement(int id);
    /// The reward overlay of a claim.
    void ShowAchieveBack(int reward);
    /// The claim button of achievement `id`, or null before the list is built.
    engine::ImageItem* ClaimButton(int id) const;
    /// Closes the reward overlay that is open (tag 1000), if any.
    void CloseOverlay();

    // --- sign-in tab -------------------------------------------------------------------------------

    /// Fills the sign-in page (restarting the cycle when due).
    void ShowDaily();
    /// A touch on day sprite `day`: claims it when the claim check allows.
    void ClickDaily(int day);

    // --- ranking -----------------------------------------------------------------------------------

    /// Draws the opponents and fills the rows (once per layer).
    void ShowRanking();
    /// The ranking shown, highest first (empty before the tab was opened).
    const std::vector<Ranking>& RankingRows() const { return m_ranking; }
    /// Opens the keyboard for the name field.
    void InputName(engine::Ref* sender);
    /// The player's name field (null before the ranking is shown).
    engine::TextField* NameField() const { return m_nameField; }

    // --- lucky wheel -------------------------------------------------------------------------------

    /// Prepares the wheel (first visit of the tab): the price, the hidden highlights, the cells.
    void PrepareWheel();
    /// Shows the cells of the wheel.
    void ShowCells();
    /// Shows the spin's price: "free" (text 1019, no icon) or 10 medals.
    void IsFirst();
    /// The spin button ("OnFlip").
    void OnFlip(engine::Ref* sender);
    /// The refresh button ("OnRefresh", ignored while a spin runs).
    void OnRefresh(engine::Ref* sender);
    /// True while a spin runs.
    bool Spinning() const { return m_spinning; }
    /// The wheel's rules and cells.
    LuckyWheel& Wheel() { return m_wheel; }
    /// The cell the highlight is on (-1 none).
    int LitCell() const { return m_lit; }

    // --- seven-day sign-in rules ---------------------------------------------------------------------

    /// Reward per sign-in day (index 0..6): -1 gold, -2 medals, otherwise a weapon index.
    static const int dailyitemId[7];
    /// Amount per sign-in day (gold, medals, or 1 for a weapon).
    static const int dailyitemNum[7];
    /// The reward's text of day 0..6 (the amount, or the weapon's name).
    static std::string DailyRewardText(int day);
    /// The reward's picture of day 0..6 and its scale.
    static std::string DailyRewardIcon(int day, float& scale);

    /// Index of the last claimed day (highest i with loginReward[i] = 1), or -1.
    static int LastClaimedDay();
    /// True when a claim time is stored (a malformed one counts as none).
    static bool HasClaimTime();
    /// Calendar days from the stored claim to today (year-aware); 0 when nothing is stored.
    static long long DaysSinceClaim();
    /// The claim check: 0 when `day` (0..6) may be claimed now, 1 when refused.
    static int GetState(int day);
    /// Claims `day` when GetState allows it: marks and saves the day and the time, grants and
    /// saves the reward. False (nothing changed) when refused.
    static bool ClaimDaily(int day);
    /// Clears the cycle when a day was missed or the week was completed (saved); returns the last
    /// claimed day from before the clearing.
    static int RestartCycleIfDue();
    /// How a sign-in row looks.
    enum DailyLook { kDailyAvailable = 0, kDailyClosed = 1, kDailyWaiting = 2 };
    /// The look of sign-in row `i` given the last claimed day from before any restart of the cycle.
    static DailyLook RowLook(int i, int last);
    /// The look the sign-in tab shows for row `i`.
    DailyLook RowShown(int i) const { return m_rows[i]; }

    // --- ranking and the player's name -------------------------------------------------------------

    /// Id of the player's own ranking entry.
    static constexpr uint32_t kPlayerRankingId = 1090;
    /// Opponents drawn for a ranking, and the highest id drawn.
    static constexpr int kOpponents = 9;
    static constexpr int kOpponentIds = 1088;
    /// The ranking: nine opponents drawn from `records` (a draw equal to the previous one is drawn
    /// again; an id drawn twice is listed twice, ids without a record add nothing) and the player
    /// (id 1090, no name, `fighting`), highest fighting power first.
    static std::vector<Ranking> BuildRanking(const std::map<uint32_t, Ranking>& records, uint32_t fighting);
    /// The stored player name (key "name").
    static std::string PlayerName();
    /// Name entry: an accepted text (1..6 characters passing the word filter) becomes the name,
    /// stored and flushed; otherwise nothing changes. Returns whether it was accepted.
    static bool SetPlayerName(const std::string& text);

    bool onTouchBegan(const engine::Touch& touch) override;
    void onLayoutLoaded() override;

  private:
    engine::Node* Page(int tag) const;
    engine::Node* Cell(int i) const;
    void SetButtonsEnabled(bool on);
    void HideHighlights();
    void SetDailyLook(int i, DailyLook look, bool claimed);
    engine::Node* AddOverlay();
    // The running highlight: one step, the spin's start and end.
    void StartSpin(float delay);
    void Start();
    void CallBack();
    void Stop();
    void GetFilpItems();
    void GetItemBack();
    float HoldTime() const;

    int m_tab = 0;
    bool m_achieveBuilt = false;
    bool m_dailyShown = false;
    bool m_rankingBuilt = false;
    bool m_wheelPrepared = false;
    bool m_spinning = false;
    LuckyWheel m_wheel;
    int m_step = 0;  // the highlight's cell 0..11 and lap
    int m_lap = 0;
    int m_lit = -1;
    std::vector<Ranking> m_ranking;
    engine::TextField* m_nameField = nullptr;  // a child of the player's row
    std::string m_name;
    bool m_freshEntry = false;  // no text committed since the keyboard opened
    DailyLook m_rows[7] = {kDailyClosed, kDailyClosed, kDailyClosed, kDailyClosed,
                           kDailyClosed, kDailyClosed, kDailyClosed};
};
