// The player profile: what a fresh install and a restart read back, the keys of each save
// operation, one transaction per save, the values a damaged store can hold, and the weapon values.

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/platform/log.h"
#include "game/app/game_app.h"
#include "game/data/items_configs.h"
#include "game/data/profile_store.h"
#include "tests/game/data/profile/profile_test_support.h"

using profile_test::ScopedProfile;

namespace {

// ASSERT_EQ returns from this void helper alone: if the table fails to load, the test is marked
// failed but its caller carries on with the next statement.
void LoadLanguage(const std::string& xml) {
    ASSERT_EQ(ItemsConfigs::GetInstance()->initFromMemory(ConfigTable::Language, xml.data(), xml.size()), 1);
}

}  // namespace

// The profile's "name" comes from the language table, so entry 1026 has to be loaded before
// DataInit2 runs; its text "Gunner" is what the store must then hold.
TEST(Profile, FreshInstallReadsBackItsInitialValuesAfterARestart) {
    LoadLanguage(R"(<root><language id="1026" info="Gunner"/></root>)");
    ScopedProfile p;
    // Taken while memory still holds the reset values, before DataInit2 touches anything. Moved
    // further down, the snapshot would compare the restart with whatever DataInit2 had left in
    // memory.
    nlohmann::json expected = GameApp::ProfileToJson();
    // The two documented differences: "day_" is written as 1 while memory holds 0, and "l2" is
    // never written, so it reads 0 instead of -1.
    expected["loginReward"] = {1, 1, 1, 1, 1, 1, 1};
    expected["s_WeaponUse"][2] = 0;

    GameApp::DataInit2();
    EXPECT_EQ(p.store.outermostCommits, 1) << "the whole initial profile is one transaction";
    // The commit count alone would miss a key set before the transaction begins or after it ends.
    // The store counts those separately, by checking its nesting depth in each set().
    EXPECT_EQ(p.store.writesOutsideTransaction, 0);
    EXPECT_EQ(p.store.get("name"), "Gunner");

    p.restart();
    EXPECT_EQ(GameApp::ProfileToJson(), expected);
}

// Both start-up calls depend on the tutorial step in s_FirstLogin. At step 3 DataInit leaves the
// store alone and DataInit2 loads it, so the stored 500 gold reaches memory. Writing the initial
// profile here would wipe a player's progress.
TEST(Profile, DataInitWritesNothingOnceTheTutorialHasStarted) {
    ScopedProfile p;
    p.store.set("a", "500");
    // The set() above went through the recording store too, so without this the list of writes
    // would already hold "a" and the emptiness checks would fail.
    p.store.clearLog();
    GameApp::s_FirstLogin = 3;
    GameApp::DataInit();
    EXPECT_TRUE(p.store.writes.empty());
    GameApp::DataInit2();  // reads instead
    EXPECT_TRUE(p.store.writes.empty());
    EXPECT_EQ(GameApp::s_Money, 500);
}

// The seed picks a reproducible value inside each field's domain, so the loader has nothing to put
// back in range and the JSON must match exactly. Gold equals the seed, which makes a failing round
// trip easy to recognise.
TEST(Profile, SaveAllRoundTripsEveryStoredFieldThroughARestart) {
    for (unsigned seed : {1u, 2u, 77u, 123456u}) {
        ScopedProfile p;
        profile_test::FillProfile(seed);
        GameApp::s_SkillEnergy[1] = 42;  // lives for the run only
        nlohmann::json before = GameApp::ProfileToJson();
        // The snapshot was taken with 42 in this field, so the expectation is corrected by hand. A
        // 42 after the restart would mean that the run-only value had been stored or had outlived
        // the reset.
        before["s_SkillEnergy"][1] = 0;
        GameApp::SaveAll();
        p.restart();
        EXPECT_EQ(GameApp::ProfileToJson(), before) << "seed " << seed;
    }
}

// Compares the two key sets in both directions: a field saved but not loaded is lost at a restart,
// and one loaded but not saved always comes back as its fallback. Adding a stored field means
// changing SaveAll, LoadAll and the count at the end.
TEST(Profile, SaveAllWritesExactlyTheKeysLoadAllReads) {
    ScopedProfile p;
    GameApp::SaveAll();
    std::set<std::string> written(p.store.writes.begin(), p.store.writes.end());
    EXPECT_EQ(written.size(), p.store.writes.size()) << "no key twice";
    // The set above is a copy because this empties the write list. It also drops reads made during
    // SaveAll, so that the next set holds LoadAll's reads alone.
    p.store.clearLog();
    GameApp::LoadAll();
    std::set<std::string> read(p.store.reads.begin(), p.store.reads.end());
    read.erase("_e");  // read at start only, never written
    EXPECT_EQ(written, read);
    // The sum is 660. The factor 36 is the number of level slots, 23 the number of weapons and 65
    // the number of achievements: nine level arrays, four weapon arrays and three achievement
    // arrays make up 324 + 92 + 195 = 611 of it.
    EXPECT_EQ(written.size(),
              7u + 4 * 36 + 4 * 23 + 3 + 6 + 3 * 65 + 1 + 3 * 36 + 3 + 6 + 2 * 36 + 1 + 7 + 7 + 2 + 3 + 3);
}

TEST(Profile, LevelResultsOfLateLevelsAndGiftsSurviveARestart) {
    ScopedProfile p;
    for (int i = 18; i < 30; ++i) {
        GameApp::s_LevelPerfect[i] = GameApp::s_LevelUnfire[i] = GameApp::s_LevelKey[i] = 1;
        GameApp::s_LevelHero2[i] = GameApp::s_LevelHero3[i] = 1;
        GameApp::s_LevelStar[i] = 4;
        GameApp::SaveLevel(i);
    }
    GameApp::s_Randgift[0] = GameApp::s_Randgift[2] = 1;
    GameApp::SaveRandGift();
    GameApp::s_Achieve[64] = 1;
    GameApp::s_ShowAchieve[62] = 1;
    GameApp::s_AchieveNum[61] = 1;
    // Three save paths are covered, each with its own index. SaveAchievement(64) writes the keys
    // of 64, SaveShowAchievement(62) writes "sa_62", and the count at index 61 is left to the
    // overload without an argument.
    GameApp::SaveAchievement(64);
    GameApp::SaveShowAchievement(62);
    GameApp::SaveAchievement();
    p.restart();
    for (int i = 18; i < 30; ++i) {
        EXPECT_EQ(GameApp::s_LevelPerfect[i] + GameApp::s_LevelUnfire[i] + GameApp::s_LevelKey[i] +
                      GameApp::s_LevelHero2[i] + GameApp::s_LevelHero3[i],
                  5)
            << "level " << i;
        EXPECT_EQ(GameApp::s_LevelStar[i], 4);
    }
    // The weights keep the positions apart: gifts 0 and 2 give 1 + 0 + 100 = 101, while gifts 0
    // and 1 would give 11. A plain sum would be 2 for both.
    EXPECT_EQ(GameApp::s_Randgift[0] + GameApp::s_Randgift[1] * 10 + GameApp::s_Randgift[2] * 100, 101);
    // The hell-boss achievements 61..65 (indices 60..64) are kept like the others.
    EXPECT_EQ(GameApp::s_Achieve[64], 1);
    EXPECT_EQ(GameApp::s_ShowAchieve[62], 1);
    EXPECT_EQ(GameApp::s_AchieveNum[61], 1);
}

TEST(Profile, NegativeGoldIsSavedAsZeroByEveryOperationThatWritesIt) {
    const std::pair<const char*, std::function<void()>> ops[] = {
        {"SaveMoney", [] { GameApp::SaveMoney(); }},       {"SaveGetGift", [] { GameApp::SaveGetGift(); }},
        {"SaveWeapon(i)", [] { GameApp::SaveWeapon(4); }}, {"SaveBullet", [] { GameApp::SaveBullet(4); }},
        {"SaveStatus", [] { GameApp::SaveStatus(); }},     {"SaveAll", [] { GameApp::SaveAll(); }},
    };
    for (const auto& [name, op] : ops) {
        // A new store for each operation matters: with a shared one, the "0" left by the previous
        // operation would let one that never writes "a" pass.
        ScopedProfile p;
        GameApp::s_Money = -250;
        op();
        EXPECT_EQ(p.store.get("a"), "0") << name;
        // The value in memory is corrected along with the stored text, so the running game and a
        // restarted one agree on the gold.
        EXPECT_EQ(GameApp::s_Money, 0) << name;
    }
}

// The lists pin the order as well as the set of keys. SaveLevel(7) also writes "g8", the open flag
// of the following level, whereas SaveLevel(35) has no "g36" because slot 35 is the last of 36.
// SaveHellLevel(12) reaches into slot 13 in the same way.
TEST(Profile, EachSaveOperationWritesItsKeysInOrderInsideOneTransaction) {
    using Keys = std::vector<std::string>;
    struct Case {
        const char* name;
        std::function<void()> op;
        Keys keys;
    };
    const Case cases[] = {
        {"SaveMoney", [] { GameApp::SaveMoney(); }, {"a"}},
        {"SaveMedal", [] { GameApp::SaveMedal(); }, {"b"}},
        {"SaveSkill", [] { GameApp::SaveSkill(); }, {"_s2"}},
        {"SaveNohurt", [] { GameApp::SaveNohurt(); }, {"no"}},
        {"SaveHealBox", [] { GameApp::SaveHealBox(); }, {"e"}},
        {"SaveGrenade", [] { GameApp::SaveGrenade(); }, {"c"}},
        {"SaveGetGift", [] { GameApp::SaveGetGift(); }, {"_s2", "no", "e", "c", "a", "b"}},
        {"SaveVoice", [] { GameApp::SaveVoice(); }, {"d", "effect"}},
        {"SaveUseWeapon", [] { GameApp::SaveUseWeapon(); }, {"use_"}},
        {"SaveUpFunction", [] { GameApp::SaveUpFunction(); }, {"up_function"}},
        {"SaveHealthFunction", [] { GameApp::SaveHealthFunction(); }, {"health_function"}},
        {"SaveGuide", [] { GameApp::SaveGuide(); }, {"f"}},
        {"SaveLevel", [] { GameApp::SaveLevel(7); }, {"g7", "g8", "h7", "v7", "w7", "x7", "bd7", "be7"}},
        {"SaveLevel(35)",
         [] { GameApp::SaveLevel(35); },
         {"g35", "h35", "v35", "w35", "x35", "bd35", "be35"}},
        {"SaveHellLevel", [] { GameApp::SaveHellLevel(12); }, {"hellg12", "hellg13", "hellh12"}},
        {"SaveAchievement(i)", [] { GameApp::SaveAchievement(3); }, {"m3", "n3", "sa_3", "b"}},
        {"SaveShowAchievement", [] { GameApp::SaveShowAchievement(59); }, {"sa_59"}},
        {"SaveWeapon(i)", [] { GameApp::SaveWeapon(12); }, {"j12", "k12", "clock12", "a", "b"}},
        {"SaveBullet", [] { GameApp::SaveBullet(3); }, {"i3", "a"}},
        {"SaveEquip",
         [] { GameApp::SaveEquip(); },
         {"equip0", "equip1", "equip2", "equip3", "equip4", "equip5"}},
        {"SaveDayReward", [] { GameApp::SaveDayReward(6); }, {"day_6"}},
        {"ReatartDayReward",
         [] { GameApp::ReatartDayReward(3); },
         {"day_0", "day_1", "day_2", "day_3", "day_4", "day_5", "day_6"}},
        {"SaveGift", [] { GameApp::SaveGift(2); }, {"gift_2"}},
        {"SaveBigGift", [] { GameApp::SaveBigGift(); }, {"biggift_0", "biggift_1"}},
        {"SaveRandGift", [] { GameApp::SaveRandGift(); }, {"randgift_0", "randgift_1", "randgift_2"}},
        {"SaveTime", [] { GameApp::SaveTime("2026-5"); }, {"time"}},
        {"SaveDayFlip", [] { GameApp::SaveDayFlip("2026-5"); }, {"flip_time"}},
    };
    for (const Case& c : cases) {
        ScopedProfile p;
        c.op();
        EXPECT_EQ(p.store.writes, c.keys) << c.name;
        EXPECT_EQ(p.store.outermostCommits, 1) << c.name;
        EXPECT_EQ(p.store.writesOutsideTransaction, 0) << c.name;
        EXPECT_EQ(p.store.flushCount(), static_cast<int>(c.keys.size())) << c.name << ": one flush per key";
    }
    // The large operations: one transaction each, and the per-key flushes are all inside it.
    for (auto op : {&GameApp::SaveAll, &GameApp::SaveStatus, &GameApp::SaveInit, &GameApp::SaveWeapon,
                    &GameApp::SaveClock}) {
        // SaveWeapon is overloaded; the other functions in the list fix the pointer type to one
        // without parameters, which selects the overload that takes no index.
        ScopedProfile p;
        op();
        EXPECT_EQ(p.store.outermostCommits, 1);
        EXPECT_EQ(p.store.writesOutsideTransaction, 0);
        EXPECT_EQ(p.store.flushCount(), static_cast<int>(p.store.writes.size()));
    }
}

// SaveStatus follows a slot's key with the level key of the weapon in it. Slot 1 holds weapon 9 at
// level 4, so "l1" is followed by "j9" = "4" and then by the owned flags, starting at "k0".
TEST(Profile, SaveStatusWritesTheLevelsOfTheWeaponsInBothSlotsOnlyWhenTheSlotHoldsOne) {
    ScopedProfile p;
    GameApp::s_WeaponUse[0] = -1;
    GameApp::s_WeaponUse[1] = 9;
    GameApp::s_WeaponLevel[9] = 4;
    GameApp::SaveStatus();
    const auto& w = p.store.writes;
    auto l1 = std::find(w.begin(), w.end(), "l1");
    // Has to be an ASSERT: the lines below dereference positions after this iterator, which is
    // invalid if "l1" was not found.
    ASSERT_NE(l1, w.end());
    EXPECT_EQ(*(l1 + 1), "j9");
    EXPECT_EQ(*(l1 + 2), "k0");
    EXPECT_EQ(p.store.get("j9"), "4");
    // Slot 0 is empty (-1), so it must add no level key; one built from the slot value anyway,
    // such as "j-1", would raise this count to 2.
    EXPECT_EQ(std::count_if(w.begin(), w.end(), [](const std::string& k) { return k[0] == 'j'; }), 1);
}

// The upper limits are 36 level slots, 23 weapons, 7 days and 65 achievements, so 36, 23, 7 and 65
// are each the first index past the end. Nine calls must give nine log lines.
TEST(Profile, BadIndicesWriteNothingAndSayWhy) {
    ScopedProfile p;
    engine::LogCapture log;
    GameApp::SaveLevel(36);
    GameApp::SaveLevel(-1);
    GameApp::SaveHellLevel(40);
    GameApp::SaveWeapon(23);
    GameApp::SaveBullet(-2);
    GameApp::SaveDayReward(7);
    GameApp::SaveGift(9);
    GameApp::SaveAchievement(65);
    GameApp::SaveShowAchievement(-1);
    EXPECT_TRUE(p.store.writes.empty());
    EXPECT_EQ(log.lines().size(), 9u);
    EXPECT_TRUE(log.contains("SaveLevel(36) ignored"));
}

// Leading blanks and one sign are accepted, then decimal digits up to the first other character,
// so "0x10" stops after the 0 and "010" is ten. Unlike atoi, whose overflow is undefined, the
// result is pinned to INT_MAX or INT_MIN. Salvaging a damaged store is stricter and drops a text
// such as "1x".
TEST(Profile, StoredTextsReadLikeAtoi) {
    struct Case {
        const char* text;
        int value;
    };
    for (auto [text, value] : {Case{"", 0}, Case{"abc", 0}, Case{"12ab", 12}, Case{"-7", -7},
                               Case{"  42", 42}, Case{"+5", 5}, Case{"0x10", 0}, Case{"010", 10},
                               Case{"99999999999", INT_MAX}, Case{"-99999999999", INT_MIN}, Case{"- 3", 0}}) {
        EXPECT_EQ(profile::ParseStoredInt(text), value) << '"' << text << '"';
    }
    ScopedProfile p;
    p.store.set("z", "letters");
    p.store.set("c", "17 grenades");
    GameApp::LoadAll();
    EXPECT_EQ(GameApp::s_KillMonster, 0);
    EXPECT_EQ(GameApp::s_GrenadeNum, 17);
}

TEST(Profile, AbsentWeaponAndSlotKeysLoadAsANewPlayerHasThem) {
    // A profile written without the owned and slot keys (an older save, or one cut short) keeps the
    // skill and the pistol, owned and equipped; keys that are present, even as 0, are taken as
    // stored.
    ScopedProfile p;
    p.store.set("a", "500");
    p.store.set("k4", "1");
    p.store.set("equip2", "1");
    GameApp::LoadAll();
    EXPECT_EQ(GameApp::s_WeaponEquip[0], 2);
    EXPECT_EQ(GameApp::s_WeaponEquip[1], 3);
    EXPECT_EQ(GameApp::s_WeaponEquip[2], 1);
    EXPECT_EQ(GameApp::s_WeaponEquip[3], 0);
    EXPECT_EQ(GameApp::s_WeaponOwn[2], 1);
    EXPECT_EQ(GameApp::s_WeaponOwn[3], 1);
    EXPECT_EQ(GameApp::s_WeaponOwn[4], 1);
    EXPECT_EQ(GameApp::s_WeaponOwn[5], 0);
    p.store.set("equip1", "0");
    p.store.set("k3", "0");
    // Loads again without a reset, so memory still holds the pistol from the first load. The zeros
    // below show that a present key overrides both the fallback and the earlier value.
    GameApp::LoadAll();
    EXPECT_EQ(GameApp::s_WeaponEquip[1], 0) << "a slot stored as locked stays locked";
    EXPECT_EQ(GameApp::s_WeaponOwn[3], 0);
}

// There are two kinds of repair. Amounts move to the nearest end of their range: a weapon level of
// 9 becomes 5 and 5000000 bullets become 999999. Flags, stars and weapon choices fall back to a
// default instead: 7 stars become 0, and weapon 99 in the gun slot becomes 3. Slot 0 of the
// equipment cannot be locked, so a stored 0 there turns into 2.
TEST(Profile, LoadAllPutsValuesOutsideTheirDomainBackInRange) {
    struct Case {
        const char* key;
        const char* stored;
        const int* field;
        int expected;
    };
    using G = GameApp;
    const Case cases[] = {
        {"a", "-50", &G::s_Money, 0},
        {"b", "-1", &G::s_Medal, 0},
        {"c", "-3", &G::s_GrenadeNum, 0},
        {"d", "7", &G::s_VoiceOpen, 1},
        {"_e", "5", &G::s_VIP, 0},
        {"_e", "1", &G::s_VIP, 1},
        {"bb", "9", &G::s_Hero3, 6},
        {"_g", "2", &G::s_HeroType, 0},
        {"o0", "150", &G::s_SkillEnergy[0], 0},
        {"o0", "99", &G::s_SkillEnergy[0], 99},
        {"up_function", "3", &G::up_function, 0},
        {"health_function", "2", &G::health_function, 2},
        {"h4", "7", &G::s_LevelStar[4], 0},
        {"hellh4", "5", &G::s_HellLevelStar[4], 5},
        {"g0", "5", &G::s_LevelOpen[0], 1},
        {"v3", "2", &G::s_LevelPerfect[3], 0},
        {"j5", "9", &G::s_WeaponLevel[5], 5},
        {"j5", "-1", &G::s_WeaponLevel[5], 0},
        {"i4", "-3", &G::s_BulletNum[4], 0},
        {"i4", "5000000", &G::s_BulletNum[4], 999999},
        {"k0", "2", &G::s_WeaponOwn[0], 1},
        {"k4", "2", &G::s_WeaponOwn[4], 0},
        {"l0", "3", &G::s_WeaponUse[0], 2},    // a gun in the special slot
        {"l0", "-1", &G::s_WeaponUse[0], -1},  // empty
        {"l0", "14", &G::s_WeaponUse[0], 14},
        {"l1", "99", &G::s_WeaponUse[1], 3},
        {"l1", "6", &G::s_WeaponUse[1], 3},  // a special weapon in the gun slot
        {"l1", "21", &G::s_WeaponUse[1], 21},
        {"equip0", "0", &G::s_WeaponEquip[0], 2},
        {"equip0", "1", &G::s_WeaponEquip[0], 1},
        {"equip3", "7", &G::s_WeaponEquip[3], 7},
        {"equip3", "6", &G::s_WeaponEquip[3], 0},
        {"equip1", "1", &G::s_WeaponEquip[1], 1},
        {"use_", "1", &G::use_weaponindex, 3},
        {"use_", "16", &G::use_weaponindex, 16},
        {"n7", "-4", &G::s_AchieveNum[7], 0},
        {"m64", "3", &G::s_Achieve[64], 0},
        {"day_2", "-1", &G::loginReward[2], 0},
    };
    for (const Case& c : cases) {
        ScopedProfile p;
        p.store.set(c.key, c.stored);
        GameApp::LoadAll();
        // The pointer refers to a static field of GameApp, so it has to be read before
        // ScopedProfile leaves scope and resets the profile.
        EXPECT_EQ(*c.field, c.expected) << c.key << " = " << c.stored;
    }
}

// Damage is base + step * n(n+1)/2 for level n. Weapon 5 has base 626 and step 40: level 3 gives
// 626 + 40 * 6 = 866 and level 5 gives 626 + 40 * 15 = 1226, which is also the result for level
// 100.
TEST(Profile, WeaponDamageGrowsByTriangularSteps) {
    struct Case {
        int weapon, level, damage;
    };
    for (auto [weapon, level, damage] :
         {Case{5, 3, 866}, Case{5, 0, 626}, Case{0, 0, 40}, Case{3, 1, 30}, Case{3, 2, 40}, Case{22, 2, 210},
          Case{20, 5, 26600}, Case{10, 4, 9831}, Case{2, 5, 0}, Case{13, 2, 0},
          // a level outside 0..5 counts as the nearest end
          Case{5, 100, 1226}, Case{5, -4, 626}}) {
        ScopedProfile p;
        GameApp::s_WeaponLevel[weapon] = level;
        EXPECT_EQ(GameApp::WeaponDamage(weapon), damage) << "weapon " << weapon << " level " << level;
    }
    EXPECT_EQ(GameApp::WeaponDamage(-1), 0);
    EXPECT_EQ(GameApp::WeaponDamage(23), 0);
}

TEST(Profile, WeaponSpeedAndArmDisplay) {
    EXPECT_EQ(GameApp::WeaponSpeed(22), 360);
    EXPECT_EQ(GameApp::WeaponSpeed(4), 10);
    EXPECT_EQ(GameApp::WeaponSpeed(16), 15);
    EXPECT_EQ(GameApp::WeaponSpeed(23), 0);
    EXPECT_EQ(GameApp::ClipNum[5], 75);
    EXPECT_EQ(GameApp::ClipNum[16], 100);
    struct Case {
        int weapon, display;
    };
    // The display index is the weapon's position among the guns, counted from 0 with special
    // weapons skipped. Weapon 5 is 2, weapon 6 has none, so weapon 7 is 3; 13 to 15 are skipped as
    // well, which puts 16 right after 12.
    for (auto [weapon, display] :
         {Case{3, 0}, Case{5, 2}, Case{6, -1}, Case{7, 3}, Case{12, 8}, Case{13, -1}, Case{15, -1},
          Case{16, 9}, Case{21, 14}, Case{2, -1}, Case{22, -1}, Case{-5, -1}}) {
        EXPECT_EQ(GameApp::WeaponIndex(weapon), display) << "weapon " << weapon;
    }
}

TEST(Profile, CurrencySumsSaturateInsteadOfWrapping) {
    ScopedProfile p;
    GameApp::s_Money = INT32_MAX - 5;
    GameApp::AddMoney(100);
    EXPECT_EQ(GameApp::s_Money, INT32_MAX);
    // The amount needs 64 bits. Cut to 32 bits it would be -705032704 and leave 1442450943 gold
    // instead of 0.
    GameApp::AddMoney(-INT64_C(5000000000));
    EXPECT_EQ(GameApp::s_Money, 0);
    GameApp::s_Medal = 30;
    GameApp::AddMedal(-20);
    EXPECT_EQ(GameApp::s_Medal, 10);
    // Here even a 64-bit sum, 10 + INT64_MAX, would overflow, so the amount has to be bounded
    // before it is added.
    GameApp::AddMedal(INT64_MAX);
    EXPECT_EQ(GameApp::s_Medal, INT32_MAX);
}

// The format is a four-digit year and the day of the year, counted from 0 and without leading
// zeros. Day 364 therefore ends an ordinary year and 365 a leap year such as 2024. Any other text
// loads as an empty string.
TEST(Profile, StoredDatesAreReadOnlyInTheirOwnFormat) {
    struct Case {
        const char* stored;
        bool kept;
    };
    for (auto [stored, kept] :
         {Case{"2026-0", true}, Case{"2025-364", true}, Case{"2024-365", true}, Case{"2026-366", false},
          Case{"2026-05", false}, Case{"26-5", false}, Case{"2026-", false}, Case{"abcd-1", false},
          Case{"", false}, Case{"2026-1x", false}}) {
        ScopedProfile p;
        GameApp::SaveTime(stored);
        GameApp::SaveDayFlip(stored);
        EXPECT_EQ(GameApp::LoadTime(), kept ? stored : "") << stored;
        EXPECT_EQ(GameApp::LoadDayFlip(), kept ? stored : "") << stored;
    }
}

TEST(Profile, JsonNamesEveryFieldWithArraysAsArrays) {
    ScopedProfile p;
    GameApp::s_Money = 321;
    nlohmann::json j = GameApp::ProfileToJson();
    // Checked before the lookups below, because operator[] on a non-const json object inserts a
    // null for a missing name and would change the size.
    EXPECT_EQ(j.size(), 40u);  // the 40 stored fields
    EXPECT_EQ(j["s_Money"], 321);
    EXPECT_EQ(j["s_Medal"], 20);
    EXPECT_EQ(j["s_LevelOpen"].size(), 36u);
    EXPECT_EQ(j["s_AchieveNum"].size(), 65u);
    EXPECT_EQ(j["s_WeaponUse"], nlohmann::json({2, 3, -1}));
    EXPECT_EQ(j["s_WeaponClock"][17], 1);
}
