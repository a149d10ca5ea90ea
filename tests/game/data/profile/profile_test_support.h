#pragma once
// A store that remembers which keys each save operation wrote and how its transactions nested.

#include <string>
#include <vector>

#include "engine/store/key_value_store.h"
#include "game/app/game_app.h"

namespace profile_test {

/// A MemoryKeyValueStore that records every set() and every outermost commit.
class RecordingStore : public engine::MemoryKeyValueStore {
  public:
    void set(const std::string& key, const std::string& value) override {
        writes.push_back(key);
        if (depth == 0) ++writesOutsideTransaction;
        MemoryKeyValueStore::set(key, value);
    }
    void begin() override {
        ++depth;
        MemoryKeyValueStore::begin();
    }
    void commit() override {
        if (--depth == 0) ++outermostCommits;
        MemoryKeyValueStore::commit();
    }
    std::string get(const std::string& key) const override {
        reads.push_back(key);
        return MemoryKeyValueStore::get(key);
    }
    void clearLog() {
        writes.clear();
        reads.clear();
        outermostCommits = 0;
        writesOutsideTransaction = 0;
    }

    std::vector<std::string> writes;
    mutable std::vector<std::string> reads;
    int depth = 0;
    int outermostCommits = 0;
    int writesOutsideTransaction = 0;
};

/// Installs a fresh recording store and a fresh profile for one test; undoes both at the end.
class ScopedProfile {
  public:
    ScopedProfile() {
        GameApp::ResetProfile();
        engine::setStore(&store);
    }
    ~ScopedProfile() {
        engine::setStore(nullptr);
        GameApp::ResetProfile();
    }
    /// A new process on the same store: every field back to its initial value, then the start-up
    /// read of "f" and the first-load step's LoadAll.
    void restart() {
        GameApp::ResetProfile();
        GameApp::LoadFirstLogin();
        GameApp::LoadAll();
    }
    RecordingStore store;
};

}  // namespace profile_test

#include <random>

namespace profile_test {

/// Fills every stored field with a value inside its domain, chosen from seed; gold = seed, so a
/// stored profile tells which fill it came from. s_FirstLogin and s_VIP (not written by SaveAll)
/// and the run-only s_SkillEnergy[1] are 0.
inline void FillProfile(unsigned seed) {
    using G = GameApp;
    std::mt19937 rng(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto fill = [&](int* a, int n, int lo, int hi) {
        for (int i = 0; i < n; ++i) a[i] = pick(lo, hi);
    };
    static const int kSpecial[] = {2, 6, 13, 14, 15};
    static const int kGuns[] = {3, 4, 5, 7, 8, 9, 10, 11, 12, 16, 17, 18, 19, 20, 21};
    auto gun = [&] { return kGuns[pick(0, 14)]; };
    G::s_FirstLogin = 0;
    G::s_Money = static_cast<int>(seed);
    G::s_Medal = pick(0, 99999);
    G::s_GrenadeNum = pick(0, 999);
    G::s_VoiceOpen = pick(0, 1);
    G::s_EffectOpen = pick(0, 1);
    G::s_Healbox = pick(0, 999);
    G::s_Nohurt = pick(0, 999);
    G::m_Sell2 = pick(0, 999);
    for (int* a : {G::s_LevelOpen, G::s_HellLevelOpen, G::s_LevelPerfect, G::s_LevelUnfire, G::s_LevelKey,
                   G::s_LevelHero2, G::s_LevelHero3})
        fill(a, G::kLevelSlots, 0, 1);
    fill(G::s_LevelStar, G::kLevelSlots, 0, 5);
    fill(G::s_HellLevelStar, G::kLevelSlots, 0, 5);
    fill(G::s_BulletNum, G::kWeaponCount, 0, 999999);
    fill(G::s_WeaponLevel, G::kWeaponCount, 0, 5);
    fill(G::s_WeaponOwn, G::kWeaponCount, 0, 1);
    fill(G::s_WeaponClock, G::kWeaponCount, 0, 1);
    G::s_WeaponUse[0] = pick(0, 5) == 5 ? -1 : kSpecial[pick(0, 4)];
    G::s_WeaponUse[1] = pick(0, 5) == 5 ? -1 : gun();
    G::s_WeaponUse[2] = pick(-1, 22);
    G::s_WeaponEquip[0] = pick(0, 5) == 5 ? 1 : kSpecial[pick(0, 4)];
    for (int k = 1; k < 6; ++k) G::s_WeaponEquip[k] = pick(0, 2) == 0 ? pick(0, 1) : gun();
    G::use_weaponindex = gun();
    G::s_HeroType = 0;
    G::s_Hero3 = pick(0, 6);
    fill(G::s_Hero3Array, 6, 0, 1);
    fill(G::s_Achieve, G::kAchieveSlots, 0, 1);
    fill(G::s_AchieveNum, G::kAchieveSlots, 0, 5000);
    fill(G::s_ShowAchieve, G::kAchieveSlots, 0, 1);
    G::s_SkillEnergy[0] = pick(0, 99);
    G::s_SkillEnergy[1] = 0;
    G::s_KillMonster = pick(0, 1000000);
    fill(G::loginReward, 7, 0, 1);
    fill(G::s_Getgift, 7, 0, 1);
    fill(G::s_Biggift, 2, 0, 1);
    fill(G::s_Randgift, 3, 0, 1);
    G::up_function = pick(0, 2);
    G::health_function = pick(0, 2);
    G::s_VIP = 0;
}

}  // namespace profile_test
