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

namespace hosts {
namespace {

// Supplies kept in stock before a battle, and clips kept for the gun in use.
constexpr int kHealBoxes = 3, kGrenades = 3, kClips = 20;

}  // namespace

std::string PrepareReportProfile(const std::string& profileDir, int level, int difficulty,
                                 const std::vector<std::pair<int, int>>& won) {
    (void)level;
    (void)difficulty;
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

    // 1. What the level map shows after each win: the guns that level unlocks.
    bool unlocked = false;
    for (const auto& [l, d] : won) {
        if (d != 0) continue;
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
    // 2. The strongest unlocked gun it can pay for in gold, into the gun slot.
    int best = -1;
    for (int w = 0; w < shop::kWeapons; ++w) {
        if (!weapons::IsGun(w) || GameApp::s_WeaponClock[w] != 1 || GameApp::s_WeaponOwn[w] == 1) continue;
        const ShopItems item =
            ItemsConfigs::GetInstance()->FindItems(static_cast<uint32_t>(shop::GetItemId(w)));
        if (item.priceKind != 1 || item.price > static_cast<uint32_t>(GameApp::s_Money)) continue;
        if (GameApp::WeaponDamage(w) <= GameApp::WeaponDamage(GameApp::use_weaponindex)) continue;
        if (best < 0 || GameApp::WeaponDamage(w) > GameApp::WeaponDamage(best)) best = w;
    }
    if (best >= 0 && shop::BuyById(shop::GetItemId(best), 1) == shop::kDone) {
        shop::ReplaceInSlot(shop::GetItemId(best), 1);
        GameApp::use_weaponindex = best;
        shop::LeaveShop();
        note("gun " + std::to_string(best));
    }
    // 3. Clips for the gun in use (the starting pistol needs none), supplies, then upgrades.
    const int gun = GameApp::use_weaponindex;
    const int gunId = shop::GetItemId(gun);
    int clips = 0;
    while (gun >= 0 && gun < shop::kWeapons && gun != 3 && GameApp::s_WeaponOwn[gun] == 1 &&
           GameApp::s_BulletNum[gun] < GameApp::ClipNum[gun] * kClips && shop::BuyClip(gunId) == shop::kDone)
        ++clips;
    if (clips) note(std::to_string(clips) + " clips");
    int heals = 0, grenades = 0;
    while (GameApp::s_Healbox < kHealBoxes && shop::BuySupply(1) == shop::kDone) ++heals;
    while (GameApp::s_GrenadeNum < kGrenades && shop::BuySupply(0) == shop::kDone) ++grenades;
    if (heals) note(std::to_string(heals) + " heal boxes");
    if (grenades) note(std::to_string(grenades) + " grenades");
    int ups = 0;
    while (gun >= 0 && gun < shop::kWeapons && shop::UpgradeById(gunId) == shop::kDone) ++ups;
    if (ups)
        note("gun " + std::to_string(gun) + " +" + std::to_string(ups) + " (level " +
             std::to_string(GameApp::s_WeaponLevel[gun]) + ")");
    store->flush();
    engine::setStore(nullptr);
    if (bought.empty()) return "";
    return bought + " (" + std::to_string(goldBefore - GameApp::s_Money) + " of " +
           std::to_string(goldBefore) + " gold)";
}

}  // namespace hosts
