// Any text under any key of the store: LoadAll must not crash and must leave every field that
// indexes a table inside that table, and a save and reload must give back the same profile.
// Input: lines "key=value"; a line without "=" is stored under the profile key chosen by its number.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <unordered_map>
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

// The store of this target. Every key of the profile has a fixed slot, found through a hash table
// built once; other keys go to a small hash map. Both hash in the C++ runtime, which carries no
// coverage instrumentation, so a lookup costs one string comparison instead of the dozen traced
// comparisons of an ordered map: the target runs about ten times faster than on MemoryKeyValueStore.
class SlotStore : public engine::KeyValueStore {
  public:
    SlotStore() : values_(Slots().size()), present_(Slots().size(), 0) {}
    std::string get(const std::string& key) const override {
        if (const int slot = SlotOf(key); slot >= 0) return present_[slot] ? values_[slot] : std::string();
        auto it = other_.find(key);
        return it == other_.end() ? std::string() : it->second;
    }
    bool has(const std::string& key) const override {
        if (const int slot = SlotOf(key); slot >= 0) return present_[slot] != 0;
        return other_.count(key) != 0;
    }
    void set(const std::string& key, const std::string& value) override {
        if (const int slot = SlotOf(key); slot >= 0) {
            values_[slot] = value;
            present_[slot] = 1;
        } else {
            other_[key] = value;
        }
    }
    void flush() override {}
    void begin() override {}
    void commit() override {}
    std::map<std::string, std::string> all() const override {
        std::map<std::string, std::string> everything(other_.begin(), other_.end());
        for (const auto& [key, slot] : Slots())
            if (present_[slot]) everything[key] = values_[slot];
        return everything;
    }
    /// Forgets every value, keeping the slots' memory for the next input.
    void clear() {
        std::fill(present_.begin(), present_.end(), 0);
        other_.clear();
    }

  private:
    static const std::unordered_map<std::string, int>& Slots() {
        static const std::unordered_map<std::string, int> slots = [] {
            std::unordered_map<std::string, int> s;
            for (const std::string& key : ProfileKeys()) s.emplace(key, static_cast<int>(s.size()));
            return s;
        }();
        return slots;
    }
    static int SlotOf(const std::string& key) {
        auto it = Slots().find(key);
        return it == Slots().end() ? -1 : it->second;
    }

    std::vector<std::string> values_;
    std::vector<char> present_;
    std::unordered_map<std::string, std::string> other_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        engine::setLogSettings({.echo = false, .capture = false});
        return true;
    }();
    (void)quiet;
    const auto& keys = ProfileKeys();
    static SlotStore store;
    store.clear();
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
