/*
 * Compares the static fields of GameApp with fixed ranges and stops the process at the first value
 * outside its range. CheckDomains walks the fields in order and hands each condition to Require,
 * using IsWeapon where a value must be a weapon index. The statics are judged as they stand at the
 * call, so a caller loads the profile first.
 */
#pragma once
// The domains LoadAll promises for every field of the profile; shared by the profile's fuzz targets.
// A field outside its domain aborts with its name.

#include <cstdio>
#include <cstdlib>

#include "game/app/game_app.h"

namespace fuzz_profile {

// Several fields can share one label, such as "level flag" for seven arrays, so the printed value
// helps to tell which one failed.
inline void Require(bool ok, const char* what, int value) {
    if (ok) return;
    std::fprintf(stderr, "profile field out of range after LoadAll: %s = %d\n", what, value);
    std::abort();
}

// The upper bound is exclusive: kWeaponCount itself is refused, as the per-weapon loops below stop
// one short of it.
inline bool IsWeapon(int w) {
    return w >= 0 && w < GameApp::kWeaponCount;
}

inline void CheckDomains() {
    using G = GameApp;
    for (int v :
         {G::s_Money, G::s_Medal, G::s_GrenadeNum, G::s_Healbox, G::s_Nohurt, G::m_Sell2, G::s_KillMonster})
        Require(v >= 0, "currency or count", v);
    for (int v : {G::s_VoiceOpen, G::s_EffectOpen, G::s_VIP}) Require(v == 0 || v == 1, "switch", v);
    Require(G::s_Hero3 >= 0 && G::s_Hero3 <= 6, "s_Hero3", G::s_Hero3);
    Require(G::s_HeroType == 0, "s_HeroType", G::s_HeroType);
    Require(G::up_function >= 0 && G::up_function <= 2, "up_function", G::up_function);
    Require(G::health_function >= 0 && G::health_function <= 2, "health_function", G::health_function);
    Require(G::s_SkillEnergy[0] >= 0 && G::s_SkillEnergy[0] <= 99, "s_SkillEnergy", G::s_SkillEnergy[0]);
    for (int i = 0; i < G::kLevelSlots; ++i) {
        Require(G::s_LevelStar[i] >= 0 && G::s_LevelStar[i] <= 5, "s_LevelStar", G::s_LevelStar[i]);
        Require(G::s_HellLevelStar[i] >= 0 && G::s_HellLevelStar[i] <= 5, "s_HellLevelStar",
                G::s_HellLevelStar[i]);
        // The arrays decay to pointers and lose their length, so each one must have at least
        // kLevelSlots entries.
        for (const int* a : {G::s_LevelOpen, G::s_HellLevelOpen, G::s_LevelPerfect, G::s_LevelUnfire,
                             G::s_LevelKey, G::s_LevelHero2, G::s_LevelHero3})
            Require(a[i] == 0 || a[i] == 1, "level flag", a[i]);
    }
    for (int w = 0; w < G::kWeaponCount; ++w) {
        Require(G::s_WeaponLevel[w] >= 0 && G::s_WeaponLevel[w] <= 5, "s_WeaponLevel", G::s_WeaponLevel[w]);
        Require(G::s_BulletNum[w] >= 0 && G::s_BulletNum[w] <= 999999, "s_BulletNum", G::s_BulletNum[w]);
        Require(G::s_WeaponOwn[w] == 0 || G::s_WeaponOwn[w] == 1, "s_WeaponOwn", G::s_WeaponOwn[w]);
        Require(G::s_WeaponClock[w] == 0 || G::s_WeaponClock[w] == 1, "s_WeaponClock", G::s_WeaponClock[w]);
        Require(G::WeaponDamage(w) >= 0, "WeaponDamage", G::WeaponDamage(w));
    }
    // -1 is the one value accepted here that is not a weapon index.
    for (int v : G::s_WeaponUse) Require(v == -1 || IsWeapon(v), "s_WeaponUse", v);
    // Unlike s_WeaponUse, -1 fails here; 0 and 1 pass whatever kWeaponCount is.
    for (int v : G::s_WeaponEquip) Require(v == 0 || v == 1 || IsWeapon(v), "s_WeaponEquip", v);
    // No -1 here: the profile fuzz target passes this value straight to WeaponSpeed.
    Require(IsWeapon(G::use_weaponindex), "use_weaponindex", G::use_weaponindex);
    for (const int* a : {G::s_Achieve, G::s_ShowAchieve})
        for (int i = 0; i < G::kAchieveSlots; ++i) Require(a[i] == 0 || a[i] == 1, "achievement flag", a[i]);
    for (int v : G::s_AchieveNum) Require(v >= 0, "s_AchieveNum", v);
    for (const int* a : {G::loginReward, G::s_Getgift})
        for (int i = 0; i < 7; ++i) Require(a[i] == 0 || a[i] == 1, "flag", a[i]);
    for (int v : G::s_Biggift) Require(v == 0 || v == 1, "s_Biggift", v);
    for (int v : G::s_Randgift) Require(v == 0 || v == 1, "s_Randgift", v);
    for (int v : G::s_Hero3Array) Require(v == 0 || v == 1, "s_Hero3Array", v);
}

}  // namespace fuzz_profile
