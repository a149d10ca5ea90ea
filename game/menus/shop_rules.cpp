/*
 * Applies the shop's rules to the profile kept in GameApp's statics: buying, unlocking, upgrading
 * and equipping, plus figures derived from them. Callers use item ids, while the profile arrays
 * use the weapon index; GetUseId and GetItemId translate. A purchase checks its conditions, calls
 * Pay, and changes and saves the profile only when Pay returns kDone. In s_WeaponEquip, 0 is a
 * closed slot, 1 an open empty one and 2 or more a weapon index; slot 0 is reserved for the skill.
 */
#include "game/menus/shop_rules.h"

#include <algorithm>
#include <climits>

#include "game/app/game_app.h"
#include "game/app/pay_service.h"
#include "game/data/items_configs.h"

namespace shop {

namespace {

// The position here is the weapon index under which the profile is kept and saved, so the order
// must not change. Goods sit at 0, 1 and 22, which leaves 0 and 1 free as slot markers.
constexpr int kItemIds[kWeapons] = {1010, 1009, 1004, 1001, 1012, 1016, 1005, 1013, 1019, 1015, 1021, 1014,
                                    1020, 1006, 1007, 1008, 1018, 1002, 1017, 1003, 1023, 1022, 1011};
// Weapons of the store's gift packs, in the order of the gift flags.
constexpr int kWeaponGift[7] = {1014, 1015, 1017, 1018, 1019, 1020, 1021};
// Report code of opening equipment slot k is k + this.
constexpr int kSlotReportBase = 1034;
// Report code of a clip.
constexpr int kClipReport = 1036;

ShopItems Record(int id) {
    return ItemsConfigs::GetInstance()->FindItems(static_cast<uint32_t>(id));
}

void Report(int code, int count, int64_t price) {
    // A price too large for an int is capped instead of wrapping.
    PayService::getInstance()->Faspay(
        PayService::PurchaseCommand(code, count, static_cast<int>(std::min<int64_t>(price, INT_MAX))), true);
}

void SaveBalance(int kind) {
    if (kind == 1) GameApp::SaveMoney();
    if (kind == 2) GameApp::SaveMedal();
}

// Sums are made in 64 bits and brought back here, so adding to a counter at INT_MAX leaves it
// there instead of overflowing.
int ClampInt(int64_t v, int64_t lo, int64_t hi) {
    return static_cast<int>(std::clamp<int64_t>(v, lo, hi));
}

}  // namespace

int GetItemId(int index) {
    return index >= 0 && index < kWeapons ? kItemIds[index] : 0;
}

// Gives -1 for an id outside the table, which the purchase functions answer with kIgnored.
int GetUseId(int id) {
    for (int i = 0; i < kWeapons; ++i)
        if (kItemIds[i] == id) return i;
    return -1;
}

bool IsSkill(int id) {
    return id >= 1004 && id <= 1008;
}

// Whatever is neither a skill, 1001 to 1003 nor goods lands on tab 3, unknown ids included.
int GotoTab(int id) {
    if (IsSkill(id)) return 1;
    if (id >= 1001 && id <= 1003) return 2;
    if (id >= 1009 && id <= 1011) return 4;
    return 3;
}

bool IsGoods(int id) {
    return id == 1009 || id == 1010 || id == 1011;
}

// Types and tabs are numbered in swapped pairs: type 1 is tab 2 and type 2 is tab 1, likewise 3
// and 4. Other types give 0.
int TabOfType(int type) {
    switch (type) {
        case 2:
            return 1;
        case 1:
            return 2;
        case 4:
            return 3;
        case 3:
            return 4;
        default:
            return 0;
    }
}

int* Balance(int kind) {
    if (kind == 1) return &GameApp::s_Money;
    if (kind == 2) return &GameApp::s_Medal;
    return nullptr;
}

// Pay casts this text code to a Result, so the codes must stay distinct from kDone.
int ShortText(int kind) {
    return kind == 2 ? kNoMedals : kNoGold;
}

// Charges all or nothing. With 500 gold, a cost of 500 leaves 0, while 501 returns kNoGold and
// touches nothing. A kind without a balance, or a cost of 0 or less, is done without a charge.
Result Pay(int kind, int64_t cost) {
    int* balance = Balance(kind);
    if (!balance || cost <= 0) return kDone;
    if (static_cast<int64_t>(*balance) < cost) return static_cast<Result>(ShortText(kind));
    *balance = ClampInt(static_cast<int64_t>(*balance) - cost, 0, INT_MAX);
    SaveBalance(kind);
    return kDone;
}

namespace {
// The row order is shared with SaveSupply and SellPrice, so a new row must be added to all three.
int* SupplyCounter(int row) {
    switch (row) {
        case 0:
            return &GameApp::s_GrenadeNum;
        case 1:
            return &GameApp::s_Healbox;
        case 2:
            return &GameApp::m_Sell2;
        case 3:
            return &GameApp::s_Nohurt;
        default:
            return nullptr;
    }
}
void SaveSupply(int row) {
    switch (row) {
        case 0:
            GameApp::SaveGrenade();
            break;
        case 1:
            GameApp::SaveHealBox();
            break;
        case 2:
            GameApp::SaveSkill();
            break;
        case 3:
            GameApp::SaveNohurt();
            break;
        default:
            break;
    }
}
}  // namespace

int SupplyCount(int row) {
    const int* counter = SupplyCounter(row);
    return counter ? *counter : 0;
}

Result BuySupply(int row) {
    int* counter = SupplyCounter(row);
    // This also guards SellPrice, which is read only for rows 0 to 3.
    if (!counter) return kIgnored;
    if (Result r = Pay(1, SellPrice[row]); r != kDone) return r;
    *counter = ClampInt(static_cast<int64_t>(*counter) + 1, 0, INT_MAX);
    SaveSupply(row);
    return kDone;
}

Result BuyById(int id, int count) {
    return BuyItem(Record(id), count);
}

Result BuyItem(const ShopItems& item, int count) {
    const int id = static_cast<int>(item.id);
    const int index = GetUseId(id);
    if (index < 0 || count <= 0) return kIgnored;
    const bool goods = IsGoods(id);
    // Tested before Pay, so an owned weapon is never charged again.
    if (!goods && GameApp::s_WeaponOwn[index] == 1) return kIgnored;
    if (!goods) count = 1;
    // Ten cost as much as nine: at a price of 100, ten cost 900 and still add ten, while eleven
    // cost 1100.
    const int priced = count == 10 ? 9 : count;
    const int64_t cost = static_cast<int64_t>(item.price) * priced;
    if (Result r = Pay(static_cast<int>(item.priceKind), cost); r != kDone) return r;
    if (goods) {
        // Goods can only have index 0, 1 or 22, so the last choice means 22.
        int* counter = index == 0   ? &GameApp::s_Healbox
                       : index == 1 ? &GameApp::s_GrenadeNum
                                    : &GameApp::s_Nohurt;
        *counter = ClampInt(static_cast<int64_t>(*counter) + count, 0, INT_MAX);
        if (index == 0) GameApp::SaveHealBox();
        if (index == 1) GameApp::SaveGrenade();
        if (index == 22) GameApp::SaveNohurt();
    } else {
        GameApp::s_WeaponOwn[index] = 1;
        GameApp::s_WeaponClock[index] = 1;
        // A bought weapon brings five clips on top of rounds already counted: with clips of 30 and
        // 10 rounds left, the total is 160.
        GameApp::s_BulletNum[index] = ClampInt(
            static_cast<int64_t>(GameApp::s_BulletNum[index]) + GameApp::ClipNum[index] * 5, 0, INT_MAX);
        GameApp::SaveWeapon(index);
        GameApp::SaveBullet(index);
        CheckWeapon(id);
    }
    // Reports the paid count with the unit price, so ten goods go out as 9 and the product equals
    // the cost.
    if (item.priceKind == 1 || item.priceKind == 2) Report(id, priced, item.price);
    return kDone;
}

Result BuyClip(int id) {
    return BuyClipOf(Record(id));
}

Result BuyClipOf(const ShopItems& item) {
    const int id = static_cast<int>(item.id);
    const int index = GetUseId(id);
    if (index < 0 || IsGoods(id) || GameApp::s_WeaponOwn[index] != 1) return kIgnored;
    // Clips are charged in gold, whatever currency the weapon itself was sold for.
    if (Result r = Pay(1, item.bulletprice); r != kDone) return r;
    Report(kClipReport, 1, item.bulletprice);
    GameApp::s_BulletNum[index] =
        ClampInt(static_cast<int64_t>(GameApp::s_BulletNum[index]) + GameApp::ClipNum[index], 0, INT_MAX);
    GameApp::SaveBullet(index);
    return kDone;
}

Result Unclock(int id) {
    return UnclockItem(Record(id));
}

// Pays medals to unlock. A weapon becomes owned at once and its rounds are set to five clips, not
// added to as in BuyItem; goods only get the unlocked flag.
Result UnclockItem(const ShopItems& item) {
    const int id = static_cast<int>(item.id);
    const int index = GetUseId(id);
    if (index < 0 || GameApp::s_WeaponClock[index] == 1) return kIgnored;
    if (Result r = Pay(2, item.openforzs); r != kDone) return r;
    GameApp::s_WeaponClock[index] = 1;
    if (!IsGoods(id)) {
        GameApp::s_WeaponOwn[index] = 1;
        GameApp::s_BulletNum[index] = GameApp::ClipNum[index] * 5;
    }
    GameApp::SaveWeapon(index);
    GameApp::SaveBullet(index);
    CheckWeapon(id);
    return kDone;
}

// Grows evenly with the level: with a base of 100 and a step of 50, going up from level 0 costs
// 100 and from level 3 costs 250.
int64_t UpgradeCost(const ShopItems& item, int level) {
    return static_cast<int64_t>(item.weaponCoin) + static_cast<int64_t>(level) * item.weaponUpgrade;
}

namespace {
// Goods are counted rather than owned, so they can be upgraded without the owned flag.
bool Upgradable(int id, int index) {
    return index >= 0 && (IsGoods(id) || GameApp::s_WeaponOwn[index] == 1);
}
}  // namespace

Result UpgradeById(int id) {
    return UpgradeItem(Record(id));
}

Result UpgradeItem(const ShopItems& item) {
    const int id = static_cast<int>(item.id);
    const int index = GetUseId(id);
    if (!Upgradable(id, index)) return kIgnored;
    int& level = GameApp::s_WeaponLevel[index];
    if (level >= kMaxLevel) return kMaxLevelReached;
    // A negative stored level is priced as level 0, which keeps the cost from dropping below the
    // base.
    if (Result r = Pay(static_cast<int>(item.Cointype), UpgradeCost(item, std::max(level, 0))); r != kDone)
        return r;
    level = std::clamp(level + 1, 0, kMaxLevel);
    GameApp::SaveWeapon(index);
    return kDone;
}

Result FullUpgradeById(int id) {
    return FullUpgradeItem(Record(id));
}

Result FullUpgradeItem(const ShopItems& item) {
    const int id = static_cast<int>(item.id);
    const int index = GetUseId(id);
    if (!Upgradable(id, index)) return kIgnored;
    if (GameApp::s_WeaponLevel[index] >= kMaxLevel) return kMaxLevelReached;
    // One fixed price, whatever level the weapon has already reached.
    if (Result r = Pay(static_cast<int>(item.fullcoinKind), item.onekeyfull); r != kDone) return r;
    GameApp::s_WeaponLevel[index] = kMaxLevel;
    GameApp::SaveWeapon(index);
    return kDone;
}

Result OpenWeapon(int slot) {
    // Slot 0 holds the skill and is not for sale; a slot that is already open, empty or filled, is
    // refused as well.
    if (slot < 1 || slot > 5 || GameApp::s_WeaponEquip[slot] != 0) return kIgnored;
    if (Result r = Pay(2, Open_Equip[slot]); r != kDone) return r;
    if (Open_Equip[slot] > 0) Report(slot + kSlotReportBase, 1, Open_Equip[slot]);
    GameApp::s_WeaponEquip[slot] = 1;
    GameApp::SaveEquip();
    return kDone;
}

Result BuyUnlocked(int w) {
    if (w < 0 || w >= kWeapons) return kIgnored;
    return BuyUnlockedItem(Record(GetItemId(w)));
}

// Unlike BuyItem, this adds no rounds, marks no gift and sends no report.
Result BuyUnlockedItem(const ShopItems& item) {
    const int w = GetUseId(static_cast<int>(item.id));
    if (w < 0 || GameApp::s_WeaponOwn[w] == 1) return kIgnored;
    if (Result r = Pay(static_cast<int>(item.priceKind), item.price); r != kDone) return r;
    GameApp::s_WeaponClock[w] = 1;
    GameApp::s_WeaponOwn[w] = 1;
    GameApp::SaveWeapon(w);
    GameApp::SaveClock();
    return kDone;
}

// Looks at slots 1 to 5 only, so the skill in slot 0 is not found. Ask for an index of 2 or more:
// 0 and 1 would match closed and empty slots.
bool IsEquipped(int index) {
    for (int s = 1; s < 6; ++s)
        if (GameApp::s_WeaponEquip[s] == index) return true;
    return false;
}

// Toggles a weapon. With slots 1 to 5 as 5, 1, 1, 0, 0, weapon 7 goes into slot 2, while asking
// for 5 empties slot 1. With 5, 7, 9, 0, 0, weapon 10 gives ReplaceMode and changes nothing, and
// ReplaceInSlot can then finish the move. A skill simply replaces the one in slot 0.
EquipMove Equip(int id, int* changed) {
    if (changed) *changed = -1;
    const int index = GetUseId(id);
    if (index < 0 || IsGoods(id) || GameApp::s_WeaponOwn[index] != 1) return EquipMove::None;
    int* slots = GameApp::s_WeaponEquip;
    if (IsSkill(id)) {
        if (slots[0] == index) return EquipMove::SkillKept;
        slots[0] = index;
        if (changed) *changed = 0;
        GameApp::SaveEquip();
        return EquipMove::Equipped;
    }
    const bool equipped = IsEquipped(index);
    bool anyEmpty = false;
    for (int s = 1; s < 6; ++s) anyEmpty = anyEmpty || slots[s] == 1;
    for (int s = 1; s < 6; ++s) {
        if (slots[s] == 0) continue;
        if (slots[s] == index) {
            slots[s] = 1;
            if (changed) *changed = s;
            GameApp::SaveEquip();
            return EquipMove::Unequipped;
        }
        // Without the test for equipped, a weapon standing behind an empty slot would be put in
        // twice.
        if (slots[s] == 1 && !equipped) {
            slots[s] = index;
            if (changed) *changed = s;
            GameApp::SaveEquip();
            return EquipMove::Equipped;
        }
        if (!equipped && slots[s] >= 2 && !anyEmpty) return EquipMove::ReplaceMode;
    }
    return EquipMove::None;
}

// The slot must be open and the weapon in no other slot. The weapon pushed out stays owned.
bool ReplaceInSlot(int id, int slot) {
    const int index = GetUseId(id);
    if (index < 0 || slot < 1 || slot > 5 || GameApp::s_WeaponEquip[slot] < 1) return false;
    if (IsGoods(id) || IsSkill(id) || GameApp::s_WeaponOwn[index] != 1 || IsEquipped(index)) return false;
    GameApp::s_WeaponEquip[slot] = index;
    GameApp::SaveEquip();
    return true;
}

void LeaveShop() {
    GameApp::s_WeaponUse[0] = GameApp::s_WeaponEquip[0];
    // Keeps the current gun if it is still in a slot, else takes the first filled one. Below 2 is
    // tested too, because IsEquipped would take such values for slot markers.
    if (!IsEquipped(GameApp::use_weaponindex) || GameApp::use_weaponindex < 2) {
        for (int s = 1; s < 6; ++s) {
            if (GameApp::s_WeaponEquip[s] >= 2) {
                GameApp::use_weaponindex = GameApp::s_WeaponEquip[s];
                break;
            }
        }
    }
    // The battle takes its gun from the weapons in use: the gun chosen here goes with it.
    const int gun = GameApp::use_weaponindex;
    if (gun >= 2 && gun < kWeapons && !IsSkill(GetItemId(gun)) && !IsGoods(GetItemId(gun)) && IsEquipped(gun))
        GameApp::s_WeaponUse[1] = gun;
    GameApp::SaveUseWeapon();
    GameApp::SaveStatus();
}

// Marks the gift pack of a weapon the player now has; an id outside the list changes nothing.
void CheckWeapon(int id) {
    for (int i = 0; i < 7; ++i) {
        if (kWeaponGift[i] == id) {
            GameApp::s_Getgift[i] = 1;
            GameApp::SaveGift(i);
        }
    }
}

int DamageStep(int index) {
    static constexpr int kSteps[kWeapons] = {15,  200, 30, 5,  5,   40, 20, 10, 160, 25,  350, 15,
                                             250, 20,  50, 70, 100, 10, 65, 50, 800, 500, 30};
    return index >= 0 && index < kWeapons ? kSteps[index] : 0;
}

int SkillCoolTimeFrames(int index) {
    const int level =
        index >= 0 && index < kWeapons ? std::clamp(GameApp::s_WeaponLevel[index], 0, kMaxLevel) : 0;
    // Cooling shortens with the level here and lengthens for index 13: at level 2 they need 270
    // and 220 frames. Other indexes use the item record.
    if (index == 2) return 330 - 30 * level;
    if (index == 13) return 180 + 20 * level;
    return static_cast<int>(Record(GetItemId(index)).cooltime);
}

double SkillCoolTime(int index) {
    // Counts 60 frames to the second, so 270 frames are 4.5 seconds.
    return SkillCoolTimeFrames(index) / 60.0;
}

double NohurtStillTime() {
    // Starts at 2 seconds and gains half a second per level, so level 2 gives 3.
    return (std::clamp(GameApp::s_WeaponLevel[22], 0, kMaxLevel) * 30 + 120) / 60.0;
}

int64_t GetFighing() {
    int64_t power = 1000;
    for (int i = 0; i < kWeapons; ++i) {
        if (GameApp::s_WeaponOwn[i] != 1) continue;
        const ShopItems item = Record(GetItemId(i));
        // An owned weapon with damage 50, upgrade 10 and level 2 adds 70 to the base of 1000.
        power += item.weaponDamage + static_cast<int64_t>(item.damageUpgrade) * GameApp::s_WeaponLevel[i];
    }
    return power;
}

// Forces stored values back into the ranges the other rules index and calculate with; a flag that
// is not exactly 1 becomes 0.
void ClampProfile() {
    GameApp::s_Money = std::max(GameApp::s_Money, 0);
    GameApp::s_Medal = std::max(GameApp::s_Medal, 0);
    for (int* counter : {&GameApp::s_GrenadeNum, &GameApp::s_Healbox, &GameApp::m_Sell2, &GameApp::s_Nohurt})
        *counter = std::max(*counter, 0);
    for (int i = 0; i < kWeapons; ++i) {
        GameApp::s_WeaponLevel[i] = std::clamp(GameApp::s_WeaponLevel[i], 0, kMaxLevel);
        GameApp::s_WeaponOwn[i] = GameApp::s_WeaponOwn[i] == 1 ? 1 : 0;
        GameApp::s_WeaponClock[i] = GameApp::s_WeaponClock[i] == 1 ? 1 : 0;
        GameApp::s_BulletNum[i] = std::max(GameApp::s_BulletNum[i], 0);
    }
    for (int s = 0; s < 6; ++s) {
        int& e = GameApp::s_WeaponEquip[s];
        // A bad value leaves slot 1 open and empty and closes slots 2 to 5. Slot 0 also gets 1,
        // which the next check turns into a skill.
        if (e < 0 || e >= kWeapons) e = s < 2 ? 1 : 0;
    }
    // The skill slot must always hold a skill; index 2, item 1004, is the default.
    if (GameApp::s_WeaponEquip[0] < 2 || !IsSkill(GetItemId(GameApp::s_WeaponEquip[0])))
        GameApp::s_WeaponEquip[0] = 2;
    for (int i = 0; i < GameApp::kLevelSlots; ++i) {
        for (int* a : {GameApp::s_LevelOpen, GameApp::s_HellLevelOpen}) a[i] = a[i] == 1 ? 1 : 0;
        for (int* a : {GameApp::s_LevelStar, GameApp::s_HellLevelStar}) a[i] = std::clamp(a[i], 0, 5);
    }
}

}  // namespace shop
