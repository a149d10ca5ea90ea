#pragma once
// The activity layer (achievements, sign-in, ranking) and the seven-day sign-in rules shared with
// the title screen's sign-in panel.

#include <string>
#include <vector>

#include "game/data/items_configs.h"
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

    // --- seven-day sign-in ---------------------------------------------------------------------

    /// Reward per sign-in day (index 0..6): -1 gold, -2 medals, otherwise a weapon index.
    static const int dailyitemId[7];
    /// Amount per sign-in day (gold, medals, or 1 for a weapon).
    static const int dailyitemNum[7];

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
};
