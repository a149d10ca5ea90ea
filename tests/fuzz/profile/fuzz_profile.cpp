// Any text under any key of the store: LoadAll must not crash and must leave every field that
// indexes a table inside that table, and a save and reload must give back the same profile.
// Input: lines "key=value"; a line without "=" is stored under the profile key chosen by its number.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/platform/log.h"
#include "engine/store/key_value_store.h"
#include "game/app/game_app.h"

namespace {

const std::vector<std::string>& ProfileKeys() {
    static const std::vector<std::string> keys = [] {
        engine::MemoryKeyValueStore memory;
        engine::setStore(&memory);
        GameApp::ResetProfile();
        GameApp::SaveAll();
        engine::setStore(nullptr);
        std::vector<std::string> all = {"f", "_e", "time", "flip_time", "name"};
        for (const auto& [key, value] : memory.all()) all.push_back(key);
        return all;
    }();
    return keys;
}

void Require(bool ok, const char* what, int value) {
    if (ok) return;
    std::fprintf(stderr, "profile field out of range after LoadAll: %s = %d\n", what, value);
    std::abort();
}

bool IsWeapon(int w) {
    return w >= 0 && w < GameApp::kWeaponCount;
}

void CheckDomains() {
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
    for (int v : G::s_WeaponUse) Require(v == -1 || IsWeapon(v), "s_WeaponUse", v);
    for (int v : G::s_WeaponEquip) Require(v == 0 || v == 1 || IsWeapon(v), "s_WeaponEquip", v);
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        engine::setLogSettings({.echo = false, .capture = false});
        return true;
    }();
    (void)quiet;
    const auto& keys = ProfileKeys();
    engine::MemoryKeyValueStore store;
    std::string text(reinterpret_cast<const char*>(data), size);
    size_t line = 0;
    for (size_t start = 0; start <= text.size(); ++line) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string entry = text.substr(start, end - start);
        size_t eq = entry.find('=');
        if (eq != std::string::npos)
            store.set(entry.substr(0, eq), entry.substr(eq + 1));
        else if (!entry.empty())
            store.set(keys[(line * 131 + entry.size()) % keys.size()], entry);
        start = end + 1;
    }
    engine::setStore(&store);
    GameApp::ResetProfile();
    GameApp::LoadFirstLogin();
    GameApp::LoadAll();
    CheckDomains();
    for (int v : GameApp::s_WeaponUse) (void)GameApp::WeaponIndex(v);
    (void)GameApp::WeaponSpeed(GameApp::use_weaponindex);
    (void)GameApp::LoadTime();
    (void)GameApp::LoadDayFlip();
    // What LoadAll accepted survives a save and a reload unchanged.
    nlohmann::json loaded = GameApp::ProfileToJson();
    GameApp::SaveAll();
    GameApp::ResetProfile();
    GameApp::LoadFirstLogin();
    GameApp::LoadAll();
    if (GameApp::ProfileToJson() != loaded) {
        std::fprintf(stderr, "profile changed through SaveAll and LoadAll\n");
        std::abort();
    }
    engine::setStore(nullptr);
    GameApp::ResetProfile();
    return 0;
}
