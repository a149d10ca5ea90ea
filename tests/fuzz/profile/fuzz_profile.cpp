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
#include "tests/fuzz/profile/profile_domains.h"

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
    fuzz_profile::CheckDomains();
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
