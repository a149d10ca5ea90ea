#include "hosts/app/report_profile.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/store/sqlite_key_value_store.h"
#include "game/app/game_app.h"
#include "game/battle/results.h"
#include "game/battle/weapons.h"
#include "game/data/items_configs.h"
#include "game/data/profile_recovery.h"
#include "game/menus/shop_rules.h"
#include "hosts/headless/asset_paths.h"
#include "hosts/headless/options.h"

namespace hosts {
namespace {

// Supplies kept in stock before a battle, and clips kept for each gun in a slot.
constexpr int kAlwaysHealBoxes = 2, kHealBoxes = 3, kGrenades = 2, kNohurts = 1, kAlwaysClips = 3,
              kClips = 10;
// The goods' item ids.
constexpr uint32_t kHealBoxId = 1010, kGrenadeId = 1009, kNohurtId = 1011;
// The tutorial step of a player past the whole tutorial.
constexpr int kTutorialDone = 38;

}  // namespace

std::string PrepareReportProfile(const std::string& profileDir, int level, int difficulty,
                                 const std::vector<std::pair<int, int>>& won) {
    static bool configured = false;
    if (!configured) {
        installSearchPaths({});
        ItemsConfigs::GetInstance()->initAll();
        configured = true;
    }
    auto store = profile::OpenStore((std::filesystem::path(profileDir) / "profile.db").string());
    if (!store) return "(the profile could not be opened)";
    engine::setStore(store.get());
    GameApp::ResetProfile();
    GameApp::LoadAll();
    const int goldBefore = GameApp::s_Money;
    // The tutorial's battle was won on this profile; a tutorial step still at 0 would have the next
    // start write the initial profile over everything won since (the level map's start-up does).
    if (GameApp::s_FirstLogin == 0) {
        GameApp::s_FirstLogin = kTutorialDone;
        GameApp::SaveGuide();
    }

    // 1. What the level map shows after each win: the guns that level unlocks. A player at this
    //    battle has won every normal level before it (the level map opens them one by one), if
    //    not on the report's one try then on a later one.
    (void)won;
    bool unlocked = false;
    const int reached = difficulty >= 1 ? kLastLevel + 1 : level;
    for (int l = 0; l < reached; ++l) {
        std::string list = ccbGameoverBtnMenu::UnlockList(l);
        for (size_t at = 0; at < list.size();) {
            const size_t bar = list.find('|', at);
            const int w = std::atoi(list.substr(at, bar - at).c_str());
            if (w >= 0 && w < shop::kWeapons && GameApp::s_WeaponClock[w] != 1) {
                GameApp::s_WeaponClock[w] = 1;
                unlocked = true;
            }
            at = bar == std::string::npos ? list.size() : bar + 1;
        }
    }
    if (unlocked) GameApp::SaveClock();

    std::string bought;
    auto note = [&](const std::string& what) { bought += (bought.empty() ? "" : ", ") + what; };
    const ItemsConfigs& configs = *ItemsConfigs::GetInstance();
    auto record = [&](int w) { return configs.FindItems(static_cast<uint32_t>(shop::GetItemId(w))); };
    // How hard a gun hits over time: damage per shot over frames per shot.
    auto power = [](int w) {
        const int speed = GameApp::WeaponSpeed(w);
        return speed > 0 ? static_cast<double>(GameApp::WeaponDamage(w)) / speed : 0.0;
    };
    int hand = -1;  // the strongest gun owned
    for (int w = 0; w < shop::kWeapons; ++w)
        if (weapons::IsGun(w) && GameApp::s_WeaponOwn[w] == 1 && (hand < 0 || power(w) > power(hand)))
            hand = w;

    // 3. Of the unlocked guns for gold that beat the one at hand, the strongest the gold pays for
    //    is bought; then the gold is saved for the cheapest of those still stronger.
    int best = -1;
    for (int w = 0; w < shop::kWeapons; ++w) {
        if (!weapons::IsGun(w) || GameApp::s_WeaponClock[w] != 1 || GameApp::s_WeaponOwn[w] == 1) continue;
        const ShopItems item = record(w);
        if (item.priceKind != 1 || (hand >= 0 && power(w) <= power(hand))) continue;
        if (static_cast<int64_t>(item.price) > GameApp::s_Money) continue;
        if (best < 0 || power(w) > power(best)) best = w;
    }
    if (best >= 0 && shop::BuyById(shop::GetItemId(best), 1) == shop::kDone) {
        note("gun " + std::to_string(best));
        hand = best;
    }
    int wanted = -1;
    for (int w = 0; w < shop::kWeapons; ++w) {
        if (!weapons::IsGun(w) || GameApp::s_WeaponClock[w] != 1 || GameApp::s_WeaponOwn[w] == 1) continue;
        const ShopItems item = record(w);
        if (item.priceKind != 1 || (hand >= 0 && power(w) <= power(hand))) continue;
        if (wanted < 0 || item.price < record(wanted).price) wanted = w;
    }
    // 4. The gun at hand goes into the second slot, opened with the medals won so far when they
    //    pay for it (the pistol stays at hand), else into the first; and into the hand.
    if (hand >= 0 && !shop::IsEquipped(hand) && GameApp::s_WeaponEquip[2] == 0 &&
        shop::OpenWeapon(2) == shop::kDone)
        note("the second gun slot");
    if (hand >= 0 && !shop::IsEquipped(hand)) {
        const int slot = GameApp::s_WeaponEquip[2] >= 1 ? 2 : 1;
        if (slot == 1) GameApp::s_WeaponEquip[1] = 1;  // the pistol makes room
        shop::ReplaceInSlot(shop::GetItemId(hand), slot);
    }
    if (hand >= 0) GameApp::use_weaponindex = hand;
    // Leaving the shop puts an equipped gun in the hand: a level's lent gun otherwise stays in the
    // profile's guns in use after the battle, with no rounds left.
    shop::LeaveShop();
    // 5. Two heal boxes always; clips for the guns in the slots (the pistol's are free): three
    //    always, up to ten from the gold not saved for a better gun, which also pays for a third
    //    heal box, two grenades and an invincibility; what is left goes to upgrades of the gun at hand.
    const int64_t keep = wanted >= 0 ? record(wanted).price : 0;
    int heals = 0, grenades = 0, clips = 0;
    // Goods come from the weapon shop (60, 40 and 100 gold), not the level map's supply rows (200).
    auto buy = [](int id) { return shop::BuyById(id, 1) == shop::kDone; };
    auto spareFor = [&](int id) {
        return GameApp::s_Money - static_cast<int64_t>(configs.FindItems(id).price) >= keep;
    };
    while (GameApp::s_Healbox < kAlwaysHealBoxes && buy(kHealBoxId)) ++heals;
    for (int slot = 1; slot < 6; ++slot) {
        const int w = GameApp::s_WeaponEquip[slot];
        if (w < 2 || !weapons::IsGun(w)) continue;
        const int64_t price = record(w).bulletprice;
        for (int want : {kAlwaysClips, kClips})
            while (GameApp::s_BulletNum[w] < GameApp::ClipNum[w] * want &&
                   (want == kAlwaysClips || GameApp::s_Money - price >= keep) &&
                   shop::BuyClip(shop::GetItemId(w)) == shop::kDone)
                clips += price > 0;
    }

    int nohurts = 0;
    while (GameApp::s_Healbox < kHealBoxes && spareFor(kHealBoxId) && buy(kHealBoxId)) ++heals;
    while (GameApp::s_GrenadeNum < kGrenades && spareFor(kGrenadeId) && buy(kGrenadeId)) ++grenades;
    while (GameApp::s_Nohurt < kNohurts && spareFor(kNohurtId) && buy(kNohurtId)) ++nohurts;
    if (clips) note(std::to_string(clips) + " clips");
    if (heals) note(std::to_string(heals) + " heal boxes");
    if (grenades) note(std::to_string(grenades) + " grenades");
    if (nohurts) note(std::to_string(nohurts) + " invincibility");
    int ups = 0;
    while (hand >= 0 && GameApp::s_WeaponLevel[hand] < shop::kMaxLevel &&
           GameApp::s_Money - shop::UpgradeCost(record(hand), GameApp::s_WeaponLevel[hand]) >= keep &&
           shop::UpgradeById(shop::GetItemId(hand)) == shop::kDone)
        ++ups;
    if (ups)
        note("gun " + std::to_string(hand) + " +" + std::to_string(ups) + " (level " +
             std::to_string(GameApp::s_WeaponLevel[hand]) + ")");
    if (wanted >= 0) note("saving for gun " + std::to_string(wanted));
    store->flush();
    engine::setStore(nullptr);
    if (bought.empty()) return "";
    return bought + " (" + std::to_string(goldBefore - GameApp::s_Money) + " of " +
           std::to_string(goldBefore) + " gold)";
}

}  // namespace hosts
