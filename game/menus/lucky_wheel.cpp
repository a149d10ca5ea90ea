/*
 * Runs a twelve-cell prize wheel on top of the player's saved counters. Fill or SetCells must
 * first put record ids into m_cells, or both kinds of spin stop with kNotFilled. Spin settles the
 * free day or the price and passes to Draw, which picks a cell, remembers it in m_prize and grants
 * its record through AddItem. A spin-again result grants nothing and leaves the caller to follow
 * up with SpinAgain. Cells hold ids, not records, so each lookup goes back through m_records.
 */
#include "game/menus/lucky_wheel.h"

#include <algorithm>
#include <set>

#include "engine/platform/random.h"
#include "game/app/game_app.h"
#include "game/menus/achievements.h"
#include "game/ui/system_message.h"
#include "game/ui/util.h"

namespace {
constexpr uint32_t kSpinAgainId = 1;
constexpr uint32_t kWeaponType = 8;

// A roll 1..100, standing for 0.01..1.00.
int Roll() {
    return engine::randomMod(100) + 1;
}
}  // namespace

LuckyWheel::LuckyWheel() {
    for (const auto& [id, record] : ItemsConfigs::GetInstance()->DayFlipTable()) m_records.push_back(record);
}

LuckyWheel::LuckyWheel(std::vector<DayFlip> records) : m_records(std::move(records)) {
    // Fill takes the first record whose cumulative share reaches the roll, so the records must
    // stand in ascending id order.
    std::sort(m_records.begin(), m_records.end(),
              [](const DayFlip& a, const DayFlip& b) { return a.id < b.id; });
}

// The pointer refers into m_records, which does not change after construction, so it lives as long
// as the wheel.
const DayFlip* LuckyWheel::Record(int id) const {
    for (const DayFlip& r : m_records)
        if (static_cast<int>(r.id) == id) return &r;
    return nullptr;
}

const DayFlip* LuckyWheel::CellRecord(int i) const {
    return i >= 0 && i < static_cast<int>(m_cells.size()) ? Record(m_cells[i]) : nullptr;
}

long long LuckyWheel::Cumulative(int id, bool show) const {
    long long sum = 0;
    for (const DayFlip& r : m_records)
        if (static_cast<int>(r.id) <= id) sum += show ? r.showrate : r.getrate;
    return sum;
}

long long LuckyWheel::Total(bool show) const {
    return Cumulative(INT32_MAX, show);
}

// Clears the old cells first, so a false return leaves an empty wheel. The same record may fill
// several cells, except spin-again, which gets at most one.
bool LuckyWheel::Fill() {
    m_cells.clear();
    m_prize = -1;
    const long long total = Total(true);
    if (m_records.size() < 2 || total <= 0) return false;
    std::set<int> used;
    int spinAgain = 0;
    while (static_cast<int>(m_cells.size()) < kCells) {
        int chosen = -1;
        for (int attempt = 0; attempt < kMaxAttempts && chosen < 0; ++attempt) {
            const int roll = Roll();
            if (!used.insert(roll).second) continue;  // each roll once per fill
            // The first record whose share reaches the roll: cumulative / total >= roll / 100.
            for (const DayFlip& r : m_records) {
                // Cross-multiplied to stay in integers. With show rates 20, 30 and 50 the total is
                // 100: roll 20 takes the first record (2000 >= 2000), roll 21 the second (5000 >=
                // 2100).
                if (Cumulative(static_cast<int>(r.id), true) * 100 >= roll * total) {
                    chosen = static_cast<int>(r.id);
                    break;
                }
            }
            // A second spin-again is dropped and the loop rolls again; the spent roll stays in
            // `used`.
            if (chosen == static_cast<int>(kSpinAgainId) && spinAgain > 0) chosen = -1;
        }
        if (chosen < 0) {
            // Data that keeps drawing the same cells: the first record that may still be placed.
            for (const DayFlip& r : m_records) {
                if (r.id != kSpinAgainId || spinAgain == 0) {
                    chosen = static_cast<int>(r.id);
                    break;
                }
            }
        }
        if (chosen == static_cast<int>(kSpinAgainId)) ++spinAgain;
        m_cells.push_back(chosen);
    }
    return true;
}

// A rejected list leaves the present cells and prize as they were.
bool LuckyWheel::SetCells(const std::vector<int>& ids) {
    if (static_cast<int>(ids.size()) != kCells) return false;
    for (int id : ids)
        if (!Record(id)) return false;
    m_cells = ids;
    m_prize = -1;
    return true;
}

// A stored day equal to today or later, as after the clock was set back, is not free.
bool LuckyWheel::IsFree() {
    const long long stored = util::DayOrdinal(GameApp::LoadDayFlip());
    return stored < 0 || util::TodayOrdinal() > stored;
}

// Also the bounds check for DrawPrize, whose count p can reach 12 when every cell's share is below
// the roll.
bool LuckyWheel::CellEligible(int i) const {
    const DayFlip* r = CellRecord(i);
    return i >= 0 && i <= 10 && r && r->type != kWeaponType;
}

int LuckyWheel::DrawPrize() {
    const long long total = Total(false);
    if (total > 0) {
        for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
            const int roll = Roll();
            // p = the number of cell shares below the roll.
            int p = 0;
            for (int id : m_cells)
                if (Cumulative(id, false) * 100 < roll * total) ++p;
            if (CellEligible(p)) return p;
        }
    }
    // Reached when the get rates sum to 0 or every attempt hit an ineligible cell.
    for (int i = 0; i <= 10; ++i)
        if (CellEligible(i)) return i;
    return -1;
}

LuckyWheel::SpinResult LuckyWheel::Draw() {
    const int p = DrawPrize();
    if (p < 0) return kNoPrize;
    // Set before the test below, because PrizeIsSpinAgain reads m_prize.
    m_prize = p;
    if (!PrizeIsSpinAgain()) AddItem(*CellRecord(p));
    return kSpun;
}

LuckyWheel::SpinResult LuckyWheel::Spin() {
    if (m_cells.empty()) return kNotFilled;
    const bool free = IsFree();
    if (!free && GameApp::s_Medal < kSpinPrice) {
        Toast(1002);
        return kNoMedals;
    }
    bool any = false;
    // Checked before anything is charged. DrawPrize's fallback scans these same cells, so once one
    // is eligible the paid draw cannot come back empty.
    for (int i = 0; i <= 10; ++i) any = any || CellEligible(i);
    if (!any) return kNoPrize;
    if (free) {
        GameApp::SaveDayFlip(util::get_time_now());
    } else {
        GameApp::AddMedal(-kSpinPrice);
        GameApp::SaveMedal();
    }
    AchieveAdd::Add(55, 0, 0);
    GameApp::SaveAchievement(55);
    return Draw();
}

// Does not check the last prize itself; the caller must have seen PrizeIsSpinAgain return true.
LuckyWheel::SpinResult LuckyWheel::SpinAgain() {
    if (m_cells.empty()) return kNotFilled;
    return Draw();
}

bool LuckyWheel::PrizeIsSpinAgain() const {
    const DayFlip* r = CellRecord(m_prize);
    return r && r->id == kSpinAgainId;
}

bool LuckyWheel::Refresh() {
    if (GameApp::s_Money < kRefreshPrice) {
        Toast(1001);
        return false;
    }
    GameApp::AddMoney(-kRefreshPrice);
    GameApp::SaveMoney();
    Fill();
    return true;
}

void LuckyWheel::AddItem(const DayFlip& r) {
    // Capped while still unsigned: 4,000,000,000 becomes 1,000,000 instead of turning negative in
    // the cast.
    const int num = static_cast<int>(std::min<uint32_t>(r.num, 1'000'000));
    const int item = static_cast<int>(r.itemid);
    switch (r.type) {
        case 1:
            GameApp::s_Healbox += num;
            GameApp::SaveHealBox();
            break;
        case 2:
            GameApp::AddMoney(num);
            GameApp::SaveMoney();
            break;
        case 3:
            GameApp::s_Nohurt += num;
            GameApp::SaveNohurt();
            break;
        case 4:
            GameApp::m_Sell2 += num;
            GameApp::SaveSkill();
            break;
        case 5:
            GameApp::s_GrenadeNum += num;
            GameApp::SaveGrenade();
            break;
        case 6:
            GameApp::AddMedal(num);
            GameApp::SaveMedal();
            break;
        case 7:
            if (item >= 0 && item < GameApp::kWeaponCount) {
                // The prize counts clips, the store counts bullets: 3 clips of 30 add 90.
                GameApp::s_BulletNum[item] += num * GameApp::ClipNum[item];
                GameApp::SaveBullet(item);
            }
            break;
        case 8:
            // CellEligible keeps weapons out of the draw, so only a direct AddItem call gets here.
            // The amount is ignored, and an index out of range grants nothing.
            if (item >= 0 && item < GameApp::kWeaponCount) {
                GameApp::s_WeaponClock[item] = 1;
                GameApp::s_WeaponOwn[item] = 1;
                GameApp::SaveWeapon(item);
            }
            break;
        default:
            break;
    }
}
