/*
 * Counts game events towards achievements, decides which are complete and pays their medals. Add
 * turns an event into a run of counters, and add moves each towards its need in kNeed and has the
 * toast layer announce it. IsComplete works out completion afresh from the counters, the level
 * grades or the money held, and Progress, GetReward and HasUnclaimed rest on its answer. The
 * counts and claim marks live in GameApp's arrays, and an achievement's id is its index plus 1.
 */
#include "game/menus/achievements.h"

#include <algorithm>

#include "game/app/game_app.h"
#include "game/data/items_configs.h"
#include "game/ui/system_message.h"

namespace {
// The position is the counter index: 0..3 hold 100, 1000, 10000 and 100000, four tiers that one
// event advances together.
constexpr int kNeed[AchieveAdd::kCounted] = {
    100,  1000, 10000, 100000, 1,    1,   1,    1,     1,    5,     10,    15,     20,  25,   30,
    10,   50,   200,   500,    50,   500, 5000, 50000, 5000, 20000, 50000, 200000, 1,   5,    10,
    15,   1,    5,     10,     15,   1,   10,   50,    200,  500,   500,   1000,   500, 1000, 500,
    1000, 500,  1000,  500,    1000, 10,  50,   100,   500,  1000,  10,    20,     50,  100,  500};

// Level index whose grade completes the boss achievements with ids 5..9.
constexpr int kBossLevel[5] = {5, 11, 17, 23, 29};

// First and last counter advanced by an event of `kind`; false when the kind advances nothing.
bool Group(int kind, int& first, int& last) {
    struct Range {
        int from, to, first, last;
    };
    // Counters 4..8 and 23..26 belong to no group, as IsComplete judges those achievements by
    // level grades and money.
    static constexpr Range kGroups[] = {
        {0, 3, 0, 3},     {9, 14, 9, 14},   {15, 18, 15, 18}, {19, 22, 19, 21}, {27, 30, 27, 30},
        {31, 34, 31, 34}, {35, 39, 35, 39}, {40, 41, 40, 41}, {42, 43, 42, 43}, {44, 45, 44, 45},
        {46, 47, 46, 47}, {48, 49, 48, 49}, {50, 54, 50, 54}, {55, 59, 55, 59},
    };
    for (const Range& r : kGroups) {
        if (kind >= r.from && kind <= r.to) {
            first = r.first;
            last = r.last;
            return true;
        }
    }
    return false;
}
}  // namespace

int AchieveAdd::GetNumNeed(int index) {
    return index >= 0 && index < kCounted ? kNeed[index] : 0;
}

void AchieveAdd::add(int index) {
    const int need = GetNumNeed(index);
    if (need <= 0) return;
    int& counter = GameApp::s_AchieveNum[index];
    if (counter < 0) counter = 0;
    if (counter < need) {
        ++counter;
        return;
    }
    counter = need;  // a stored counter past its need counts as reached
    if (GameApp::s_Achieve[index] != 0 || GameApp::s_ShowAchieve[index] != 0) return;
    if (const Achieve* record = ItemsConfigs::GetInstance()->FindAchieve(static_cast<uint32_t>(index + 1)))
        if (SystemMessageLayer* toasts = SystemMessageLayer::GetInstance())
            toasts->addMessageInfo(static_cast<int>(record->reward), record->info);
    // Marked even when no record or toast layer was found, so the announcement is tried once and
    // not at every later event.
    GameApp::s_ShowAchieve[index] = 1;
    GameApp::SaveShowAchievement(index);
}

void AchieveAdd::Add(int kind, int, int level) {
    int first = 0, last = -1;
    if (!Group(kind, first, last)) return;
    if (first == 27 || first == 31) {
        int* flags = first == 27 ? GameApp::s_LevelPerfect : GameApp::s_LevelUnfire;
        // The flag is tested before the counters move, so a repeated level leaves them alone, and
        // so does a level outside the array.
        if (level < 0 || level >= GameApp::kLevelSlots || flags[level] != 0) return;
        flags[level] = 1;
    }
    for (int i = first; i <= last; ++i) add(i);
}

bool AchieveAdd::IsComplete(int index) {
    if (index < 0 || index >= GameApp::kAchieveSlots) return false;
    const int id = index + 1;
    if (id >= 5 && id <= 9 && GameApp::s_LevelStar[kBossLevel[id - 5]] > 0) return true;
    // This compares the money held now, so spending can make an unclaimed achievement incomplete
    // again; GetReward asks at the moment of the claim.
    if (id >= 24 && id <= 27 && GameApp::s_Money >= GetNumNeed(index)) return true;
    if (id >= 61 && id <= 65) return id < GameApp::kAchieveSlots && GameApp::s_AchieveNum[id] == 1;
    const int need = GetNumNeed(index);
    return need > 0 && GameApp::s_AchieveNum[index] >= need;
}

int AchieveAdd::Progress(int index) {
    if (IsComplete(index)) return 100;
    const int need = GetNumNeed(index);
    if (need <= 0) return 0;
    const int counter = std::clamp(GameApp::s_AchieveNum[index], 0, need);
    // The cast rounds down: 999 of 1000 is 99.9 and gives 99, so an unfinished achievement does
    // not reach the 100 that the activity screen takes for complete.
    return static_cast<int>(static_cast<float>(counter) / static_cast<float>(need) * 100.0f);
}

int AchieveAdd::GetReward(int id) {
    const int index = id - 1;
    if (index < 0 || index >= GameApp::kAchieveSlots) return -1;
    if (GameApp::s_Achieve[index] == 1 || !IsComplete(index)) return -1;
    const Achieve* record = ItemsConfigs::GetInstance()->FindAchieve(static_cast<uint32_t>(id));
    // A missing record pays 0 and still counts as claimed; -1 is kept for a refusal.
    const int reward = record ? static_cast<int>(record->reward) : 0;
    GameApp::AddMedal(reward);
    GameApp::s_Achieve[index] = 1;
    GameApp::SaveAchievement(index);  // "m", "n", "sa_" of the index and the medals
    return reward;
}

bool AchieveAdd::HasUnclaimed() {
    for (int i = 0; i < GameApp::kAchieveSlots; ++i)
        if (IsComplete(i) && GameApp::s_Achieve[i] == 0) return true;
    return false;
}
