// The player profile: static fields of GameApp, their keys in the key/value store and the save
// operations. Every value is stored as its decimal text. Each save operation writes its keys inside
// one store transaction, so it is on disk when it returns and a crash leaves either all of its keys
// or none of them; the flush after every key is kept and is honoured by that commit.

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/platform/log.h"
#include "engine/store/key_value_store.h"
#include "game/app/game_app.h"
#include "game/data/items_configs.h"
#include "game/data/profile_recovery.h"
#include "game/data/profile_store.h"

// ---- Fields and their values before anything is read ---------------------------------------------

int GameApp::s_FirstLogin = 0;
int GameApp::s_Money = 0;
int GameApp::s_Medal = 20;
int GameApp::s_GrenadeNum = 1;
int GameApp::s_VoiceOpen = 1;
int GameApp::s_EffectOpen = 1;
int GameApp::s_Healbox = 1;
int GameApp::s_Nohurt = 1;
int GameApp::m_Sell2 = 1;
// Only element 0 is set to 1 and the rest are zero, so a new player has just the first level open;
// the hell levels start the same way.
int GameApp::s_LevelOpen[kLevelSlots] = {1};
int GameApp::s_LevelStar[kLevelSlots] = {};
int GameApp::s_HellLevelOpen[kLevelSlots] = {1};
int GameApp::s_HellLevelStar[kLevelSlots] = {};
int GameApp::s_LevelPerfect[kLevelSlots] = {};
int GameApp::s_LevelUnfire[kLevelSlots] = {};
int GameApp::s_LevelKey[kLevelSlots] = {};
int GameApp::s_LevelHero2[kLevelSlots] = {};
int GameApp::s_LevelHero3[kLevelSlots] = {};
int GameApp::s_BulletNum[kWeaponCount] = {0, 0, 100, 100};
int GameApp::s_WeaponLevel[kWeaponCount] = {};
// Elements 0..3 and 22 start as 1. kInitial repeats this list, and the two must stay equal.
int GameApp::s_WeaponOwn[kWeaponCount] = {1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0,
                                          0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
int GameApp::s_WeaponClock[kWeaponCount] = {1, 1, 1, 1, 1, 0, 1, 0, 0, 0, 0, 0,
                                            0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// ClampLoadedProfile defines what the slots may hold: element 0 a special weapon, element 1 a gun,
// and -1 is accepted in both.
int GameApp::s_WeaponUse[3] = {2, 3, -1};
int GameApp::s_WeaponEquip[6] = {2, 3, 0, 0, 0, 0};
int GameApp::use_weaponindex = 3;
int GameApp::s_HeroType = 0;
int GameApp::s_Hero3 = 6;
int GameApp::s_Hero3Array[6] = {};
int GameApp::s_Achieve[kAchieveSlots] = {};
int GameApp::s_AchieveNum[kAchieveSlots] = {};
int GameApp::s_ShowAchieve[kAchieveSlots] = {};
int GameApp::s_SkillEnergy[2] = {};
int GameApp::s_KillMonster = 0;
int GameApp::loginReward[7] = {};
int GameApp::s_Getgift[7] = {};
int GameApp::s_Biggift[2] = {};
int GameApp::s_Randgift[3] = {};
int GameApp::up_function = 0;
int GameApp::health_function = 0;
int GameApp::s_VIP = 0;

// These two fields have no key: LoadAll leaves them alone and no save operation writes them, but
// ResetProfile clears them.
int GameApp::levels_state = 0;
std::string GameApp::islockid;

// ---- Weapon constants ----------------------------------------------------------------------------

const int GameApp::ClipNum[kWeaponCount] = {0,  0, 0, 20, 150, 75, 0,  50, 60, 75, 150, 75,
                                            50, 0, 0, 0,  100, 50, 60, 50, 50, 50, 0};

namespace {

constexpr int kWeaponSpeed[GameApp::kWeaponCount] = {0,  0,  30, 30, 10, 20, 30, 30, 20, 20, 10, 20,
                                                     30, 30, 30, 30, 15, 20, 20, 30, 30, 30, 360};
constexpr int kDamageBase[GameApp::kWeaponCount] = {40,   2000, 150,  25,  50,    626,  150, 160,
                                                    2523, 394,  6331, 253, 4005,  180,  250, 300,
                                                    1594, 165,  996,  675, 14600, 9696, 120};
constexpr int kDamageStep[GameApp::kWeaponCount] = {15,  200, 30, 5,  5,   40, 20, 10, 160, 25,  350, 15,
                                                    250, 20,  50, 70, 100, 10, 65, 50, 800, 500, 30};
// Arm-bone display of weapons 3..21; -1 where the weapon has no gun picture.
constexpr int kWeaponDisplay[19] = {0, 1, 2, -1, 3, 4, 5, 6, 7, 8, -1, -1, -1, 9, 10, 11, 12, 13, 14};

// Refuses -1 as well, which is a legal value of s_WeaponUse, so callers can pass a slot's content
// without testing it first.
bool InWeaponRange(int w) {
    return w >= 0 && w < GameApp::kWeaponCount;
}

// ---- Store access --------------------------------------------------------------------------------

engine::KeyValueStore& Kv() {
    return engine::store();
}

// The index is appended without padding or separator: Key("g", 10) is "g10" and Key("day_", 3) is
// "day_3". Changing a prefix cuts existing profiles off from their stored values.
std::string Key(const char* prefix, int index) {
    return std::string(prefix) + std::to_string(index);
}

// One key: decimal text, then the flush the game asks for (deferred to the commit of the save).
void WriteInt(const std::string& key, int value) {
    Kv().set(key, std::to_string(value));
    Kv().flush();
}

// Element i goes under prefix + i, with one flush per element. Callers hold a transaction open
// around the call, so the flushes do not split the array into separate commits.
void WriteArray(const char* prefix, const int* values, int count) {
    for (int i = 0; i < count; ++i) WriteInt(Key(prefix, i), values[i]);
}

// Gold is never stored below 0, whichever save operation writes it.
void WriteMoney() {
    // Corrects the field itself and not only the written text, so memory and store agree after the
    // save.
    if (GameApp::s_Money < 0) GameApp::s_Money = 0;
    WriteInt("a", GameApp::s_Money);
}

// Has no error result: empty or non-numeric text reads as 0, and a number may still lie outside
// the field's domain until ClampLoadedProfile has run.
int ReadInt(const std::string& key) {
    return profile::ParseStoredInt(Kv().get(key));
}

void ReadArray(const char* prefix, int* values, int count) {
    for (int i = 0; i < count; ++i) values[i] = ReadInt(Key(prefix, i));
}

// As ReadArray, but an element whose key is absent keeps the initial value of a new player: a
// profile written before these keys existed still has its skill, its pistol and their two slots.
void ReadArrayOr(const char* prefix, int* values, const int* initial, int count) {
    for (int i = 0; i < count; ++i) {
        const std::string key = Key(prefix, i);
        // A key that exists with empty text counts as absent too, since it would otherwise parse
        // as 0. A stored "0" is kept, so a weapon saved as not owned does not come back.
        values[i] = Kv().has(key) && !Kv().get(key).empty() ? ReadInt(key) : initial[i];
    }
}

// ---- Domains of the stored values ----------------------------------------------------------------

bool IsSpecialWeapon(int w) {
    return w == 2 || w == 6 || w == 13 || w == 14 || w == 15;
}
// Takes 3..21 except 6, 13, 14 and 15, which are special weapons. The two groups do not overlap,
// and 0, 1 and 22 belong to neither.
bool IsGun(int w) {
    return (w >= 3 && w <= 5) || (w >= 7 && w <= 12) || (w >= 16 && w <= 21);
}

int ClampMin0(int v) {
    return v < 0 ? 0 : v;
}
// A value outside lo..hi is replaced by the field's initial value.
int InRangeOr(int v, int lo, int hi, int initial) {
    // Replaces instead of clamping: a star count of 7 against 0..5 with initial 0 becomes 0, not
    // 5.
    return v >= lo && v <= hi ? v : initial;
}
// A null initial means that every bad entry becomes 0. A value such as 2 is not taken as true; it
// is replaced like any other bad value.
void FlagsOr(int* values, const int* initial, int count) {
    for (int i = 0; i < count; ++i) values[i] = InRangeOr(values[i], 0, 1, initial ? initial[i] : 0);
}

// The values of a fresh process, kept to restore ResetProfile() and out-of-range entries.
struct InitialProfile {
    // These arrays repeat the initialisers of the static fields at the top. A changed default has
    // to be changed in both places, and a scalar default both there and in ResetProfile.
    int levelOpen[GameApp::kLevelSlots] = {1};
    int bulletNum[GameApp::kWeaponCount] = {0, 0, 100, 100};
    int weaponOwn[GameApp::kWeaponCount] = {1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0,
                                            0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    int weaponClock[GameApp::kWeaponCount] = {1, 1, 1, 1, 1, 0, 1, 0, 0, 0, 0, 0,
                                              0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    int weaponUse[3] = {2, 3, -1};
    int weaponEquip[6] = {2, 3, 0, 0, 0, 0};
};
// A separate constant copy is needed because LoadAll overwrites the static fields, which then no
// longer hold the initial values.
const InitialProfile kInitial;

// Puts every field read from the store into its domain. The stored values later index fixed
// tables (weapons, levels, grade images), and a broken or edited store must not reach them.
void ClampLoadedProfile() {
    using G = GameApp;
    // Counters get only a lower bound here; ParseStoredInt has already limited them to the int
    // range.
    G::s_Money = ClampMin0(G::s_Money);
    G::s_Medal = ClampMin0(G::s_Medal);
    G::s_GrenadeNum = ClampMin0(G::s_GrenadeNum);
    G::s_Healbox = ClampMin0(G::s_Healbox);
    G::s_Nohurt = ClampMin0(G::s_Nohurt);
    G::m_Sell2 = ClampMin0(G::m_Sell2);
    G::s_KillMonster = ClampMin0(G::s_KillMonster);
    // The two sound flags fall back to 1, so a broken value turns sound on, while a stored 0 stays
    // off.
    G::s_VoiceOpen = InRangeOr(G::s_VoiceOpen, 0, 1, 1);
    G::s_EffectOpen = InRangeOr(G::s_EffectOpen, 0, 1, 1);
    G::s_VIP = InRangeOr(G::s_VIP, 0, 1, 0);
    G::s_HeroType = 0;  // only 0 is ever stored
    G::s_Hero3 = InRangeOr(G::s_Hero3, 0, 6, 6);
    G::up_function = InRangeOr(G::up_function, 0, 2, 0);
    G::health_function = InRangeOr(G::health_function, 0, 2, 0);
    G::s_SkillEnergy[0] = InRangeOr(G::s_SkillEnergy[0], 0, 99, 0);

    // An out-of-range flag becomes 1 for level 0 and 0 for every other level. The hell levels
    // share the same initial array.
    FlagsOr(G::s_LevelOpen, kInitial.levelOpen, G::kLevelSlots);
    FlagsOr(G::s_HellLevelOpen, kInitial.levelOpen, G::kLevelSlots);
    for (int i = 0; i < G::kLevelSlots; ++i) {
        G::s_LevelStar[i] = InRangeOr(G::s_LevelStar[i], 0, 5, 0);
        G::s_HellLevelStar[i] = InRangeOr(G::s_HellLevelStar[i], 0, 5, 0);
    }
    FlagsOr(G::s_LevelPerfect, nullptr, G::kLevelSlots);
    FlagsOr(G::s_LevelUnfire, nullptr, G::kLevelSlots);
    FlagsOr(G::s_LevelKey, nullptr, G::kLevelSlots);
    FlagsOr(G::s_LevelHero2, nullptr, G::kLevelSlots);
    FlagsOr(G::s_LevelHero3, nullptr, G::kLevelSlots);

    for (int w = 0; w < G::kWeaponCount; ++w) {
        // Clamped rather than reset, so the nearest legal amount survives: 1500000 becomes 999999
        // and -5 becomes 0.
        G::s_BulletNum[w] = std::clamp(G::s_BulletNum[w], 0, 999999);
        G::s_WeaponLevel[w] = std::clamp(G::s_WeaponLevel[w], 0, G::kMaxWeaponLevel);
    }
    FlagsOr(G::s_WeaponOwn, kInitial.weaponOwn, G::kWeaponCount);
    FlagsOr(G::s_WeaponClock, kInitial.weaponClock, G::kWeaponCount);

    // A gun number in slot 0, say 5, is replaced by weapon 2, and a special weapon in slot 1 by
    // weapon 3.
    if (G::s_WeaponUse[0] != -1 && !IsSpecialWeapon(G::s_WeaponUse[0]))
        G::s_WeaponUse[0] = kInitial.weaponUse[0];
    if (G::s_WeaponUse[1] != -1 && !IsGun(G::s_WeaponUse[1])) G::s_WeaponUse[1] = kInitial.weaponUse[1];
    // "l2" is never written, so a stored profile reads it as 0; it is never read by the game.
    G::s_WeaponUse[2] = InRangeOr(G::s_WeaponUse[2], -1, G::kWeaponCount - 1, kInitial.weaponUse[2]);
    // The equip slots use other markers than s_WeaponUse: slot 0 accepts 1 besides the special
    // weapons, so a 0 or -1 there turns into weapon 2.
    if (G::s_WeaponEquip[0] != 1 && !IsSpecialWeapon(G::s_WeaponEquip[0]))
        G::s_WeaponEquip[0] = kInitial.weaponEquip[0];
    for (int k = 1; k < 6; ++k) {
        // Slots 1..5 accept 0, 1 or a gun. A bad value falls back to 3 in slot 1 and to 0 in slots
        // 2..5.
        int v = G::s_WeaponEquip[k];
        if (v != 0 && v != 1 && !IsGun(v)) G::s_WeaponEquip[k] = kInitial.weaponEquip[k];
    }
    // Only a gun is allowed here. A profile without the "use_" key reads 0, which is no gun, and
    // so ends up with weapon 3.
    if (!IsGun(G::use_weaponindex)) G::use_weaponindex = 3;

    FlagsOr(G::s_Hero3Array, nullptr, 6);
    FlagsOr(G::s_Achieve, nullptr, G::kAchieveSlots);
    FlagsOr(G::s_ShowAchieve, nullptr, G::kAchieveSlots);
    for (int i = 0; i < G::kAchieveSlots; ++i) G::s_AchieveNum[i] = ClampMin0(G::s_AchieveNum[i]);
    FlagsOr(G::loginReward, nullptr, 7);
    FlagsOr(G::s_Getgift, nullptr, 7);
    FlagsOr(G::s_Biggift, nullptr, 2);
    FlagsOr(G::s_Randgift, nullptr, 3);
}

// The result stays within 0..INT32_MAX. Taking 80 from 50 gives 0 and the shortfall is not
// reported, so a caller that spends must compare the price with the balance first.
int SaturatedAdd(int value, int64_t delta) {
    // Any delta beyond +-2^32 saturates either way; clamping it first keeps the sum in range.
    delta = std::clamp<int64_t>(delta, -(INT64_C(1) << 32), INT64_C(1) << 32);
    int64_t sum = static_cast<int64_t>(value) + delta;
    // Adding 1000 to 2147483000 makes 2147484000 in 64 bits, which is cut to 2147483647 instead of
    // wrapping to a negative balance.
    return static_cast<int>(std::clamp<int64_t>(sum, 0, INT32_MAX));
}

// A name of the store that the save operations use but a bad index would make up (g36, day_7 ...).
bool IndexOk(const char* what, int i, int count) {
    // count is exclusive, so for count 7 the legal indices are 0..6. Callers test this before they
    // touch the array or open a transaction; a refused save writes nothing and leaves only the log
    // line.
    if (i >= 0 && i < count) return true;
    engine::log("profile: %s(%d) ignored, index outside 0..%d", what, i, count - 1);
    return false;
}

}  // namespace

// ---- Shared with the rest of the game's data ------------------------------------------------------

namespace profile {

// Reads as atoi does, but with a defined result on overflow: leading blanks are skipped, one sign
// is accepted and reading stops at the first other character. " -12x" gives -12, and "" or "abc"
// gives 0.
int ParseStoredInt(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    // The increment consumes the sign whether it is plus or minus; only a minus sets the flag. A
    // second sign is no digit, so "--5" gives 0.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Capping after each digit keeps the next multiplication far inside 64 bits, however long
        // the text is. The cap is one above INT32_MAX so that "-2147483648" still comes out
        // exactly; the positive case is cut to 2147483647 at the end.
        if (value > static_cast<int64_t>(INT32_MAX) + 1) value = static_cast<int64_t>(INT32_MAX) + 1;
    }
    if (negative) value = -value;
    return static_cast<int>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

bool IsStoredDate(const std::string& text) {
    // "%04d-%d": four digits, a minus sign, then a day of the year 0..365 without padding.
    if (text.size() < 6 || text.size() > 8 || text[4] != '-') return false;
    // The length test above has already made index 4 valid and left one to three characters for
    // the day.
    for (size_t i = 0; i < text.size(); ++i)
        if (i != 4 && !std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    // Refuses a padded day such as "07" or "007". A lone "0" has a total length of 6 and passes as
    // day 0.
    if (text.size() > 6 && text[5] == '0') return false;
    int day = 0;
    // At most three digits are left, so the sum cannot overflow; 366..999 are refused by the final
    // comparison.
    for (size_t i = 5; i < text.size(); ++i) day = day * 10 + (text[i] - '0');
    return day <= 365;
}

std::string DefaultPlayerName() {
    ItemsConfigs* configs = ItemsConfigs::GetInstance();
    // A fresh install writes its profile when the comic ends, before the first-login scene loads
    // the configuration: read the language table now rather than store an empty name.
    if (configs->Count(ConfigTable::Language) == 0) configs->initLanguage();
    // The lookup has to follow the table check above, because the table may still be empty at that
    // point.
    const Language* text = configs->FindLanguage(1026);
    if (!text) {
        engine::log("profile: language text 1026 (the default name) is missing");
        // DataInit stores this result as it is, so a missing text leads to an empty stored name
        // and not to a failed install.
        return std::string();
    }
    return text->info;
}

}  // namespace profile

// ---- Derived weapon values -----------------------------------------------------------------------

int GameApp::WeaponDamage(int w) {
    // Weapons 2 and 13 report 0 whatever their level, so their entries in the two damage tables
    // have no effect here.
    if (!InWeaponRange(w) || w == 2 || w == 13) return 0;
    // The level is kept to 0..5 so that a stored value cannot overflow the triangular number.
    int64_t level = std::clamp(s_WeaponLevel[w], 0, kMaxWeaponLevel);
    // The step is multiplied by 1 + 2 + ... + level. Weapon 3 at level 3 gives 25 + 5 * 3 * 4 / 2
    // = 55. The division is exact because one of two neighbouring numbers is even.
    int64_t damage = kDamageBase[w] + kDamageStep[w] * level * (level + 1) / 2;
    return static_cast<int>(damage);
}

int GameApp::WeaponSpeed(int w) {
    return InWeaponRange(w) ? kWeaponSpeed[w] : 0;
}

int GameApp::WeaponIndex(int p) {
    // The table starts at weapon 3, hence the shift: weapon 7 reads entry 4 and gives 3. A result
    // of -1 covers both a number outside 3..21 and a weapon without a gun picture, so callers must
    // test for it before using it as an index.
    return p >= 3 && p <= 21 ? kWeaponDisplay[p - 3] : -1;
}

void GameApp::AddMoney(int64_t delta) {
    // Changes memory only; the new balance reaches the store with the next operation that writes
    // gold, such as SaveMoney.
    s_Money = SaturatedAdd(s_Money, delta);
}

void GameApp::AddMedal(int64_t delta) {
    // Medals have no floor at save time, unlike gold, so changes that bypass this method must keep
    // the count at 0 or above themselves.
    s_Medal = SaturatedAdd(s_Medal, delta);
}

// ---- Loading -------------------------------------------------------------------------------------

void GameApp::LoadFirstLogin() {
    // LoadAll does not read "f", while DataInit and DataInit2 choose their path by this field. It
    // therefore has to be loaded before either of them is called.
    s_FirstLogin = ReadInt("f");
}

void GameApp::LoadAll() {
    // The reads below put raw values straight into the fields, and changes not yet saved are lost.
    // The fields are not fit for use as table indices until the clamp at the end.
    s_Money = ReadInt("a");
    s_Medal = ReadInt("b");
    s_GrenadeNum = ReadInt("c");
    s_VoiceOpen = ReadInt("d");
    s_EffectOpen = ReadInt("effect");
    s_Healbox = ReadInt("e");
    s_Nohurt = ReadInt("no");
    ReadArray("g", s_LevelOpen, kLevelSlots);
    ReadArray("h", s_LevelStar, kLevelSlots);
    ReadArray("hellg", s_HellLevelOpen, kLevelSlots);
    ReadArray("hellh", s_HellLevelStar, kLevelSlots);
    ReadArray("i", s_BulletNum, kWeaponCount);
    ReadArray("j", s_WeaponLevel, kWeaponCount);
    ReadArrayOr("k", s_WeaponOwn, kInitial.weaponOwn, kWeaponCount);
    ReadArray("clock", s_WeaponClock, kWeaponCount);
    ReadArray("l", s_WeaponUse, 3);
    ReadArrayOr("equip", s_WeaponEquip, kInitial.weaponEquip, 6);
    ReadArray("m", s_Achieve, kAchieveSlots);
    ReadArray("n", s_AchieveNum, kAchieveSlots);
    ReadArray("sa_", s_ShowAchieve, kAchieveSlots);
    // Only element 0 has a key; element 1 keeps what it held in memory.
    s_SkillEnergy[0] = ReadInt("o0");
    ReadArray("v", s_LevelPerfect, kLevelSlots);
    ReadArray("w", s_LevelUnfire, kLevelSlots);
    ReadArray("x", s_LevelKey, kLevelSlots);
    s_KillMonster = ReadInt("z");
    s_HeroType = ReadInt("_g");
    s_Hero3 = ReadInt("bb");
    ReadArray("bc", s_Hero3Array, 6);
    ReadArray("bd", s_LevelHero2, kLevelSlots);
    ReadArray("be", s_LevelHero3, kLevelSlots);
    m_Sell2 = ReadInt("_s2");
    ReadArray("day_", loginReward, 7);
    ReadArray("gift_", s_Getgift, 7);
    ReadArray("biggift_", s_Biggift, 2);
    use_weaponindex = ReadInt("use_");
    up_function = ReadInt("up_function");
    health_function = ReadInt("health_function");
    ReadArray("randgift_", s_Randgift, 3);
    s_VIP = ReadInt("_e");
    // Must stay last: a field read after this call would skip its range check.
    ClampLoadedProfile();
}

void GameApp::ResetProfile() {
    // Resets memory only. The store keeps the old profile until a save operation runs, and calling
    // LoadAll before that brings the old values back.
    s_FirstLogin = 0;
    s_Money = 0;
    s_Medal = 20;
    s_GrenadeNum = 1;
    s_VoiceOpen = 1;
    s_EffectOpen = 1;
    s_Healbox = 1;
    s_Nohurt = 1;
    m_Sell2 = 1;
    std::copy_n(kInitial.levelOpen, kLevelSlots, s_LevelOpen);
    std::copy_n(kInitial.levelOpen, kLevelSlots, s_HellLevelOpen);
    // Every array in this list must have kLevelSlots elements, since the pointer carries no
    // length. The two open arrays are copied above instead because their first element starts as
    // 1.
    for (int* a : {s_LevelStar, s_HellLevelStar, s_LevelPerfect, s_LevelUnfire, s_LevelKey, s_LevelHero2,
                   s_LevelHero3})
        std::fill_n(a, kLevelSlots, 0);
    std::copy_n(kInitial.bulletNum, kWeaponCount, s_BulletNum);
    std::fill_n(s_WeaponLevel, kWeaponCount, 0);
    std::copy_n(kInitial.weaponOwn, kWeaponCount, s_WeaponOwn);
    std::copy_n(kInitial.weaponClock, kWeaponCount, s_WeaponClock);
    std::copy_n(kInitial.weaponUse, 3, s_WeaponUse);
    std::copy_n(kInitial.weaponEquip, 6, s_WeaponEquip);
    use_weaponindex = 3;
    s_HeroType = 0;
    s_Hero3 = 6;
    std::fill_n(s_Hero3Array, 6, 0);
    for (int* a : {s_Achieve, s_AchieveNum, s_ShowAchieve}) std::fill_n(a, kAchieveSlots, 0);
    std::fill_n(s_SkillEnergy, 2, 0);
    s_KillMonster = 0;
    std::fill_n(loginReward, 7, 0);
    std::fill_n(s_Getgift, 7, 0);
    std::fill_n(s_Biggift, 2, 0);
    std::fill_n(s_Randgift, 3, 0);
    up_function = 0;
    health_function = 0;
    s_VIP = 0;
    // These two are not part of the stored profile but must go as well, or state of the previous
    // profile would remain.
    levels_state = 0;
    islockid.clear();
}

// ---- Save operations -----------------------------------------------------------------------------

void GameApp::SaveMoney() {
    // The transaction has to be a named local that lives to the end of the method; an unnamed
    // temporary would be destroyed before the write.
    engine::StoreTransaction tx(Kv());
    WriteMoney();
}

void GameApp::SaveMedal() {
    engine::StoreTransaction tx(Kv());
    WriteInt("b", s_Medal);
}

void GameApp::SaveSkill() {
    engine::StoreTransaction tx(Kv());
    WriteInt("_s2", m_Sell2);
}

void GameApp::SaveNohurt() {
    engine::StoreTransaction tx(Kv());
    WriteInt("no", s_Nohurt);
}

void GameApp::SaveHealBox() {
    engine::StoreTransaction tx(Kv());
    WriteInt("e", s_Healbox);
}

void GameApp::SaveGrenade() {
    engine::StoreTransaction tx(Kv());
    WriteInt("c", s_GrenadeNum);
}

void GameApp::SaveGetGift() {
    engine::StoreTransaction tx(Kv());
    // Current totals are written, not increments, so repeating the save does no harm. Unsaved
    // changes to any of these six counters go along with it.
    WriteInt("_s2", m_Sell2);
    WriteInt("no", s_Nohurt);
    WriteInt("e", s_Healbox);
    WriteInt("c", s_GrenadeNum);
    WriteMoney();
    WriteInt("b", s_Medal);
}

void GameApp::SaveVoice() {
    engine::StoreTransaction tx(Kv());
    WriteInt("d", s_VoiceOpen);
    WriteInt("effect", s_EffectOpen);
}

void GameApp::SaveUseWeapon() {
    engine::StoreTransaction tx(Kv());
    WriteInt("use_", use_weaponindex);
}

void GameApp::SaveUpFunction() {
    engine::StoreTransaction tx(Kv());
    WriteInt("up_function", up_function);
}

void GameApp::SaveHealthFunction() {
    engine::StoreTransaction tx(Kv());
    WriteInt("health_function", health_function);
}

void GameApp::SaveGuide() {
    engine::StoreTransaction tx(Kv());
    // This is the only operation here that writes "f"; SaveInit, SaveStatus and SaveAll leave it
    // out. Until a non-zero value is stored, a later start goes through DataInit again instead of
    // loading the profile directly.
    WriteInt("f", s_FirstLogin);
}

void GameApp::SaveLevel(int i) {
    if (!IndexOk("SaveLevel", i, kLevelSlots)) return;
    engine::StoreTransaction tx(Kv());
    WriteInt(Key("g", i), s_LevelOpen[i]);
    // The next level's open flag belongs to the same save, so a level's result and the opening of
    // its successor cannot be separated by a crash. The test keeps the last slot from reading
    // beyond the array.
    if (i + 1 < kLevelSlots) WriteInt(Key("g", i + 1), s_LevelOpen[i + 1]);
    WriteInt(Key("h", i), s_LevelStar[i]);
    WriteInt(Key("v", i), s_LevelPerfect[i]);
    WriteInt(Key("w", i), s_LevelUnfire[i]);
    WriteInt(Key("x", i), s_LevelKey[i]);
    WriteInt(Key("bd", i), s_LevelHero2[i]);
    WriteInt(Key("be", i), s_LevelHero3[i]);
}

void GameApp::SaveHellLevel(int i) {
    if (!IndexOk("SaveHellLevel", i, kLevelSlots)) return;
    engine::StoreTransaction tx(Kv());
    WriteInt(Key("hellg", i), s_HellLevelOpen[i]);
    // Same pairing as in SaveLevel, with the same guard for the last slot. Hell levels have only
    // an open flag and a star count to store.
    if (i + 1 < kLevelSlots) WriteInt(Key("hellg", i + 1), s_HellLevelOpen[i + 1]);
    WriteInt(Key("hellh", i), s_HellLevelStar[i]);
}

void GameApp::SaveAchievement() {
    engine::StoreTransaction tx(Kv());
    // Writes the counters of all entries but neither "m" nor "sa_"; those need the overload with
    // an index.
    WriteArray("n", s_AchieveNum, kAchieveSlots);
}

void GameApp::SaveAchievement(int i) {
    if (!IndexOk("SaveAchievement", i, kAchieveSlots)) return;
    engine::StoreTransaction tx(Kv());
    WriteInt(Key("m", i), s_Achieve[i]);
    WriteInt(Key("n", i), s_AchieveNum[i]);
    WriteInt(Key("sa_", i), s_ShowAchieve[i]);
    // The medal total goes with the entry's flags, so a crash cannot keep the medals without the
    // achievement's state, or the reverse.
    WriteInt("b", s_Medal);
}

void GameApp::SaveShowAchievement(int i) {
    if (!IndexOk("SaveShowAchievement", i, kAchieveSlots)) return;
    engine::StoreTransaction tx(Kv());
    WriteInt(Key("sa_", i), s_ShowAchieve[i]);
}

void GameApp::SaveWeapon() {
    engine::StoreTransaction tx(Kv());
    // Covers the four weapon arrays but no currency. After a purchase the overload with an index
    // is needed, as it stores gold and medals too.
    WriteArray("i", s_BulletNum, kWeaponCount);
    WriteArray("j", s_WeaponLevel, kWeaponCount);
    WriteArray("k", s_WeaponOwn, kWeaponCount);
    WriteArray("clock", s_WeaponClock, kWeaponCount);
}

void GameApp::SaveWeapon(int i) {
    if (!IndexOk("SaveWeapon", i, kWeaponCount)) return;
    engine::StoreTransaction tx(Kv());
    // Level, ownership and clock are saved together with both currencies, so weapon and price stay
    // consistent. The bullet count is not included; SaveBullet writes that.
    WriteInt(Key("j", i), s_WeaponLevel[i]);
    WriteInt(Key("k", i), s_WeaponOwn[i]);
    WriteInt(Key("clock", i), s_WeaponClock[i]);
    WriteMoney();
    WriteInt("b", s_Medal);
}

void GameApp::SaveBullet(int i) {
    if (!IndexOk("SaveBullet", i, kWeaponCount)) return;
    engine::StoreTransaction tx(Kv());
    WriteInt(Key("i", i), s_BulletNum[i]);
    // Gold goes with the bullets so that ammunition and its price are stored as one step.
    WriteMoney();
}

void GameApp::SaveEquip() {
    engine::StoreTransaction tx(Kv());
    WriteArray("equip", s_WeaponEquip, 6);
}

void GameApp::SaveClock() {
    engine::StoreTransaction tx(Kv());
    WriteArray("clock", s_WeaponClock, kWeaponCount);
}

void GameApp::SaveDayReward(int i) {
    if (!IndexOk("SaveDayReward", i, 7)) return;
    engine::StoreTransaction tx(Kv());
    // Stores a constant 1 and neither reads nor changes loginReward[i]. A caller that wants memory
    // to agree must set the element itself, or a later SaveStatus or SaveAll writes the old value
    // back.
    WriteInt(Key("day_", i), 1);
}

void GameApp::ReatartDayReward(int) {
    engine::StoreTransaction tx(Kv());
    // Writes loginReward as it stands and does not clear it, so the array must be reset before the
    // call. The argument is ignored.
    WriteArray("day_", loginReward, 7);
}

void GameApp::SaveGift(int i) {
    if (!IndexOk("SaveGift", i, 7)) return;
    engine::StoreTransaction tx(Kv());
    // As with SaveDayReward, the constant goes to the store while s_Getgift in memory stays as it
    // was.
    WriteInt(Key("gift_", i), 1);
}

void GameApp::SaveBigGift() {
    engine::StoreTransaction tx(Kv());
    WriteArray("biggift_", s_Biggift, 2);
}

void GameApp::SaveRandGift() {
    engine::StoreTransaction tx(Kv());
    WriteArray("randgift_", s_Randgift, 3);
}

void GameApp::SaveTime(const std::string& text) {
    engine::StoreTransaction tx(Kv());
    // The text is stored unchecked; LoadTime does the checking and returns an empty string for
    // anything that IsStoredDate refuses.
    Kv().set("time", text);
    Kv().flush();
}

void GameApp::SaveDayFlip(const std::string& text) {
    engine::StoreTransaction tx(Kv());
    Kv().set("flip_time", text);
    Kv().flush();
}

std::string GameApp::LoadTime() {
    std::string text = Kv().get("time");
    // An empty result means that no usable date is stored. Callers cannot tell a missing key from
    // a malformed text.
    return profile::IsStoredDate(text) ? text : std::string();
}

std::string GameApp::LoadDayFlip() {
    std::string text = Kv().get("flip_time");
    return profile::IsStoredDate(text) ? text : std::string();
}

void GameApp::SaveStatus() {
    // Writes the running state only: level results and achievements are left out and have their
    // own save operations.
    engine::StoreTransaction tx(Kv());
    WriteMoney();
    WriteInt("b", s_Medal);
    WriteInt("c", s_GrenadeNum);
    WriteInt("d", s_VoiceOpen);
    WriteInt("effect", s_EffectOpen);
    WriteInt("e", s_Healbox);
    WriteInt("no", s_Nohurt);
    WriteInt("o0", s_SkillEnergy[0]);
    WriteInt("l0", s_WeaponUse[0]);
    WriteInt("l1", s_WeaponUse[1]);
    // Only the levels of the weapons in the first two use slots are written. With the initial
    // slots 2 and 3 these are "j2" and "j3"; a level changed on another weapon needs SaveWeapon.
    for (int slot = 0; slot < 2; ++slot) {
        int w = s_WeaponUse[slot];
        // An empty slot holds -1, which would otherwise read in front of the array and create a
        // key "j-1".
        if (InWeaponRange(w)) WriteInt(Key("j", w), s_WeaponLevel[w]);
    }
    WriteArray("k", s_WeaponOwn, kWeaponCount);
    WriteArray("equip", s_WeaponEquip, 6);
    WriteArray("clock", s_WeaponClock, kWeaponCount);
    WriteArray("i", s_BulletNum, kWeaponCount);
    WriteInt("z", s_KillMonster);
    WriteInt("bb", s_Hero3);
    WriteArray("bc", s_Hero3Array, 6);
    WriteInt("_s2", m_Sell2);
    WriteArray("day_", loginReward, 7);
    WriteArray("gift_", s_Getgift, 7);
    WriteArray("biggift_", s_Biggift, 2);
    WriteInt("use_", use_weaponindex);
    WriteInt("up_function", up_function);
    WriteInt("health_function", health_function);
    WriteArray("randgift_", s_Randgift, 3);
}

void GameApp::SaveAll() {
    // Writes everything from memory, so the fields must have been loaded or reset first; otherwise
    // the values of a fresh process replace the player's progress. The first-login step is not
    // included.
    engine::StoreTransaction tx(Kv());
    WriteMoney();
    WriteInt("b", s_Medal);
    WriteInt("c", s_GrenadeNum);
    WriteInt("d", s_VoiceOpen);
    WriteInt("effect", s_EffectOpen);
    WriteInt("e", s_Healbox);
    WriteInt("no", s_Nohurt);
    WriteArray("g", s_LevelOpen, kLevelSlots);
    WriteArray("h", s_LevelStar, kLevelSlots);
    WriteArray("hellg", s_HellLevelOpen, kLevelSlots);
    WriteArray("hellh", s_HellLevelStar, kLevelSlots);
    WriteArray("i", s_BulletNum, kWeaponCount);
    WriteArray("j", s_WeaponLevel, kWeaponCount);
    WriteArray("k", s_WeaponOwn, kWeaponCount);
    WriteArray("clock", s_WeaponClock, kWeaponCount);
    // All three elements go out here, including "l2", whereas SaveStatus writes only "l0" and
    // "l1".
    WriteArray("l", s_WeaponUse, 3);
    WriteArray("equip", s_WeaponEquip, 6);
    // All 65 achievement entries: ids 61..65 would otherwise be claimable again after a restart.
    WriteArray("m", s_Achieve, kAchieveSlots);
    WriteArray("n", s_AchieveNum, kAchieveSlots);
    WriteArray("sa_", s_ShowAchieve, kAchieveSlots);
    WriteInt("o0", s_SkillEnergy[0]);
    WriteArray("v", s_LevelPerfect, kLevelSlots);
    WriteArray("w", s_LevelUnfire, kLevelSlots);
    WriteArray("x", s_LevelKey, kLevelSlots);
    WriteInt("z", s_KillMonster);
    WriteInt("_g", s_HeroType);
    WriteInt("bb", s_Hero3);
    WriteArray("bc", s_Hero3Array, 6);
    WriteArray("bd", s_LevelHero2, kLevelSlots);
    WriteArray("be", s_LevelHero3, kLevelSlots);
    WriteInt("_s2", m_Sell2);
    WriteArray("day_", loginReward, 7);
    WriteArray("gift_", s_Getgift, 7);
    WriteArray("biggift_", s_Biggift, 2);
    WriteInt("use_", use_weaponindex);
    WriteInt("up_function", up_function);
    WriteInt("health_function", health_function);
    WriteArray("randgift_", s_Randgift, 3);
}

void GameApp::SaveInit() {
    // One transaction for the whole initial profile: a fresh install is written completely or not at all.
    engine::StoreTransaction tx(Kv());
    WriteInt("l0", s_WeaponUse[0]);
    WriteInt("l1", s_WeaponUse[1]);
    // The operations called from here open their own transactions inside tx, so the all-or-nothing
    // result relies on the inner ones joining the outer one. Keys that are not written, such as
    // those of the achievements, later read as 0, which is also their initial value.
    SaveStatus();
    // Each pass also writes the open flags of level i + 1, so the last one reaches "g30" and
    // "hellg30" if there are that many slots.
    for (int i = 0; i < 30; ++i) {
        SaveLevel(i);
        SaveHellLevel(i);
    }
    // The store then holds 1 under the seven "day_" keys while loginReward stays 0; the daily
    // panel puts that right when it resets the cycle.
    for (int i = 0; i < 7; ++i) SaveDayReward(i);
}

void GameApp::DataInit() {
    // A non-zero step means that a profile exists, and returning here protects it from being
    // overwritten. Nothing is loaded in that case; DataInit2 does that.
    if (s_FirstLogin != 0) return;
    // A profile rebuilt from a damaged store may have lost only its tutorial step: the store
    // already holds a whole profile then (the initial one with what was salvaged over it), and
    // writing the initial profile would throw the salvage away.
    if (profile::SalvagedThisRun()) {
        LoadAll();
        return;
    }
    // This outer transaction ties the default name to the initial profile, so neither is stored
    // without the other.
    engine::StoreTransaction tx(Kv());
    // Saves the fields as they are in memory, not kInitial. They must still hold their initial
    // values, which is true in a fresh process or after ResetProfile.
    SaveInit();
    Kv().set("name", profile::DefaultPlayerName());
    Kv().flush();
}

void GameApp::DataInit2() {
    // LoadFirstLogin must have run before this. Otherwise the field still has its initial 0, the
    // DataInit branch is taken and an existing profile may be overwritten by the initial one.
    if (s_FirstLogin != 0)
        LoadAll();
    else
        DataInit();
}

// ---- Dump ----------------------------------------------------------------------------------------

namespace {
nlohmann::json Array(const int* values, int count) {
    // The pointer carries no length, so count must not exceed the size of the array. The values
    // are copied, and the result does not follow later changes.
    return nlohmann::json(std::vector<int>(values, values + count));
}
}  // namespace

nlohmann::json GameApp::ProfileToJson() {
    // This JSON type sorts its keys, unlike the ordered one used for the configuration tables, so
    // the order of the assignments does not show in the output.
    nlohmann::json j = nlohmann::json::object();
    // Members are named after the fields, not after the store keys. The values come from memory
    // and may differ from the store if something has not been saved yet.
    j["s_FirstLogin"] = s_FirstLogin;
    j["s_Money"] = s_Money;
    j["s_Medal"] = s_Medal;
    j["s_GrenadeNum"] = s_GrenadeNum;
    j["s_VoiceOpen"] = s_VoiceOpen;
    j["s_EffectOpen"] = s_EffectOpen;
    j["s_Healbox"] = s_Healbox;
    j["s_Nohurt"] = s_Nohurt;
    j["m_Sell2"] = m_Sell2;
    j["s_LevelOpen"] = Array(s_LevelOpen, kLevelSlots);
    j["s_LevelStar"] = Array(s_LevelStar, kLevelSlots);
    j["s_HellLevelOpen"] = Array(s_HellLevelOpen, kLevelSlots);
    j["s_HellLevelStar"] = Array(s_HellLevelStar, kLevelSlots);
    j["s_LevelPerfect"] = Array(s_LevelPerfect, kLevelSlots);
    j["s_LevelUnfire"] = Array(s_LevelUnfire, kLevelSlots);
    j["s_LevelKey"] = Array(s_LevelKey, kLevelSlots);
    j["s_LevelHero2"] = Array(s_LevelHero2, kLevelSlots);
    j["s_LevelHero3"] = Array(s_LevelHero3, kLevelSlots);
    j["s_BulletNum"] = Array(s_BulletNum, kWeaponCount);
    j["s_WeaponLevel"] = Array(s_WeaponLevel, kWeaponCount);
    j["s_WeaponOwn"] = Array(s_WeaponOwn, kWeaponCount);
    j["s_WeaponClock"] = Array(s_WeaponClock, kWeaponCount);
    j["s_WeaponUse"] = Array(s_WeaponUse, 3);
    j["s_WeaponEquip"] = Array(s_WeaponEquip, 6);
    j["use_weaponindex"] = use_weaponindex;
    j["s_HeroType"] = s_HeroType;
    j["s_Hero3"] = s_Hero3;
    j["s_Hero3Array"] = Array(s_Hero3Array, 6);
    j["s_Achieve"] = Array(s_Achieve, kAchieveSlots);
    j["s_AchieveNum"] = Array(s_AchieveNum, kAchieveSlots);
    j["s_ShowAchieve"] = Array(s_ShowAchieve, kAchieveSlots);
    // Both elements are dumped, although only the first one is stored.
    j["s_SkillEnergy"] = Array(s_SkillEnergy, 2);
    j["s_KillMonster"] = s_KillMonster;
    j["loginReward"] = Array(loginReward, 7);
    j["s_Getgift"] = Array(s_Getgift, 7);
    j["s_Biggift"] = Array(s_Biggift, 2);
    j["s_Randgift"] = Array(s_Randgift, 3);
    j["up_function"] = up_function;
    j["health_function"] = health_function;
    j["s_VIP"] = s_VIP;
    return j;
}
