#include "game/menus/activities.h"

#include <algorithm>

#include "engine/platform/random.h"
#include "engine/store/key_value_store.h"
#include "game/app/game_app.h"
#include "game/ui/util.h"
#include "game/ui/word_filter.h"

const int ActivityLayer::dailyitemId[7] = {-1, 13, -2, 17, -1, -2, 11};
const int ActivityLayer::dailyitemNum[7] = {500, 1, 10, 1, 1000, 20, 1};

ActivityLayer::ActivityLayer() {
    setVisible(false);
    AddSelector("OnBack", [this](engine::Ref* sender) { OnBack(sender); });
}

void ActivityLayer::Appear() {
    setVisible(true);
}

void ActivityLayer::OnBack(engine::Ref*) {
    setVisible(false);
}

int ActivityLayer::LastClaimedDay() {
    int last = -1;
    for (int i = 0; i < 7; ++i)
        if (GameApp::loginReward[i] == 1) last = i;
    return last;
}

bool ActivityLayer::HasClaimTime() {
    return util::DayOrdinal(GameApp::LoadTime()) >= 0;
}

long long ActivityLayer::DaysSinceClaim() {
    long long stored = util::DayOrdinal(GameApp::LoadTime());
    if (stored < 0) return 0;
    return util::TodayOrdinal() - stored;
}

int ActivityLayer::GetState(int day) {
    if (day < 0 || day > 6) return 1;
    if (GameApp::loginReward[day] == 1) return 1;
    if (!HasClaimTime()) return 0;
    long long diff = DaysSinceClaim();
    int last = LastClaimedDay();
    if (diff == 0) return last >= 0 ? 1 : 0;
    if (diff == 1) return day == last + 1 ? 0 : 1;
    return 0;
}

bool ActivityLayer::ClaimDaily(int day) {
    if (GetState(day) != 0) return false;
    GameApp::loginReward[day] = 1;
    GameApp::SaveDayReward(day);
    GameApp::SaveTime(util::get_time_now());
    int id = dailyitemId[day];
    if (id == -1) {
        GameApp::AddMoney(dailyitemNum[day]);
        GameApp::SaveMoney();
    } else if (id == -2) {
        GameApp::AddMedal(dailyitemNum[day]);
        GameApp::SaveMedal();
    } else {
        GameApp::s_WeaponClock[id] = 1;
        GameApp::s_WeaponOwn[id] = 1;
        GameApp::SaveWeapon(id);
    }
    return true;
}

int ActivityLayer::RestartCycleIfDue() {
    int last = LastClaimedDay();
    long long diff = DaysSinceClaim();
    bool missed = HasClaimTime() && (diff > 1 || diff < -1);
    if (missed || last == 6) {
        for (int i = 0; i < 7; ++i) GameApp::loginReward[i] = 0;
        GameApp::ReatartDayReward(0);
    }
    return last;
}

std::vector<Ranking> ActivityLayer::BuildRanking(const std::map<uint32_t, Ranking>& records,
                                                 uint32_t fighting) {
    std::vector<uint32_t> drawn;
    uint32_t previous = 0;
    while (static_cast<int>(drawn.size()) < kOpponents) {
        const uint32_t id = static_cast<uint32_t>(engine::randomMod(kOpponentIds) + 1);
        if (id == previous) continue;
        previous = id;
        drawn.push_back(id);
    }
    std::vector<Ranking> rows;
    for (const auto& [id, record] : records)
        for (uint32_t d : drawn)
            if (d == id) rows.push_back(record);
    Ranking player;
    player.id = kPlayerRankingId;
    player.fighting = fighting;
    rows.push_back(player);
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Ranking& a, const Ranking& b) { return a.fighting > b.fighting; });
    return rows;
}

std::string ActivityLayer::PlayerName() {
    return engine::store().get("name");
}

bool ActivityLayer::SetPlayerName(const std::string& text) {
    if (!common::IsValidPlayerName(text)) return false;
    engine::store().set("name", text);
    engine::store().flush();
    return true;
}
