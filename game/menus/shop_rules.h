#pragma once
// The economy of the screens between battles: the item id / weapon index table, the item classes,
// prices and the purchase operations on the profile. Every operation checks before it changes
// anything (a refused purchase leaves the profile as it was), does its arithmetic in 64 bits, and
// saves what it changed at once.

#include <cstdint>
#include <string>

struct ShopItems;

namespace shop {

/// Number of weapon indices (0..22).
constexpr int kWeapons = 23;
/// Highest upgrade level of every item.
constexpr int kMaxLevel = 5;
/// Medals to open equipment slot k.
constexpr int Open_Equip[6] = {0, 0, 10, 20, 40, 80};
/// Gold prices of the level map's supply rows: grenade, heal box, skill item, invincibility.
constexpr int SellPrice[4] = {200, 200, 400, 200};

/// Item id of weapon index `index`; 0 outside 0..22.
int GetItemId(int index);
/// Weapon index of item `id`; -1 for an id outside the table.
int GetUseId(int id);
/// Skills: 1004..1008.
bool IsSkill(int id);
/// Tab of an item: 1 skills, 2 pistols (1001..1003), 4 consumables (1009..1011), 3 the rest.
int GotoTab(int id);
/// Goods (bought in quantities, never owned): heal box, grenade, invincibility.
bool IsGoods(int id);
/// The tab whose list holds records of this `type` (2 -> 1, 1 -> 2, 4 -> 3, 3 -> 4); 0 for none.
int TabOfType(int type);

/// Result of an operation: 0 done, otherwise the language text to show as a toast.
enum Result : int {
    kDone = 0,
    kNoGold = 1001,
    kNoMedals = 1002,
    kMaxLevelReached = 1004,
    kSkillSlotKept = 1011,
    kIgnored = -1,  ///< nothing to do and nothing to say (already owned, locked ...)
};

/// The balance of a currency kind (1 gold, 2 medals); null for any other kind (free).
int* Balance(int kind);
/// Language text of "not enough" for a currency kind.
int ShortText(int kind);
/// Takes `cost` of currency `kind` when the balance covers it and saves the balance; kNoGold /
/// kNoMedals (nothing taken) otherwise. Any other kind is free.
Result Pay(int kind, int64_t cost);

/// The level-map supply row `row` (0..3): 1 unit for its gold price.
Result BuySupply(int row);
/// The count a supply row shows; 0 for a row outside 0..3.
int SupplyCount(int row);

/// Buys item `id`: `count` units (a ten-pack, count 10, is priced as 9). Goods add the count,
/// other items become owned with five clips. Reports the purchase to the host.
Result BuyById(int id, int count);
/// One clip of an owned gun for its bullet price in gold.
Result BuyClip(int id);
/// Unlocks a locked item at once for its medal price (owned, five clips).
Result Unclock(int id);
/// Cost of one upgrade level from the current level.
int64_t UpgradeCost(const ShopItems& item, int level);
/// One upgrade level of an owned item; kMaxLevelReached at level 5 (nothing paid).
Result UpgradeById(int id);
/// Upgrades an owned item straight to level 5 for its full-upgrade price.
Result FullUpgradeById(int id);
/// Opens equipment slot `slot` (2..5) for its medal price; kIgnored when it is already open.
Result OpenWeapon(int slot);
/// Buys the weapon offered by the unlock dialog; kIgnored when it is already owned.
Result BuyUnlocked(int weaponIndex);

// The same operations on a given record of the item (its `id` names the item): the forms above
// look the record up in the configuration and call these.
Result BuyItem(const ShopItems& item, int count);
Result BuyClipOf(const ShopItems& item);
Result UnclockItem(const ShopItems& item);
Result UpgradeItem(const ShopItems& item);
Result FullUpgradeItem(const ShopItems& item);
Result BuyUnlockedItem(const ShopItems& item);

/// What pressing "equip" on an owned item does to the slots.
enum class EquipMove { None, Equipped, Unequipped, ReplaceMode, SkillKept };
/// Equips or unequips item `id`; `slot` receives the slot changed (or -1). Saves the slots.
EquipMove Equip(int id, int* slot = nullptr);
/// Puts weapon `id` into gun slot `slot` (1..5, open) in place of what it holds; false otherwise.
bool ReplaceInSlot(int id, int slot);
/// True when the gun slots 1..5 hold weapon `index`.
bool IsEquipped(int index);
/// Leaving the shop: the skill in slot 0 becomes the one used, and the gun in use must be one of
/// the equipped guns (the first equipped gun when it is not; unchanged when none is equipped).
void LeaveShop();
/// Sets the gift flag of a weapon given by a gift after it became owned.
void CheckWeapon(int id);

/// Values shown by the shop.
/// The damage step of weapon `index` (also the cool-down step of the skills, in frames); 0 outside 0..22.
int DamageStep(int index);
int SkillCoolTimeFrames(int index);
double SkillCoolTime(int index);
double NohurtStillTime();
int64_t GetFighing();

/// Clamps a hand-edited profile to what the screens can show: balances and counts 0..2^31-1, weapon
/// levels 0..5, flags 0/1, slot entries 0, 1 or a gun index.
void ClampProfile();

}  // namespace shop
