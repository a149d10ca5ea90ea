// Any bytes as the file profile.db: the store opens it (or sets it aside and salvages it), the
// profile loads from it as a start-up does, saves everything, and the store closes. The file then
// left behind must open again as a sound store holding exactly what was saved, and every field the
// game loaded must be inside its domain.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/platform/log.h"
#include "engine/store/sqlite_key_value_store.h"
#include "game/app/game_app.h"
#include "game/data/profile_recovery.h"
#include "tests/fuzz/profile/profile_domains.h"

namespace {

namespace fs = std::filesystem;

// A folder of its own per process, in memory where the system has one: the store syncs every
// commit, and a disk would make each input cost milliseconds.
const fs::path& Folder() {
    static const fs::path folder = [] {
        fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        fs::path dir = base / ("outbreak-fuzz-profile-db-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        return dir;
    }();
    return folder;
}

void Fail(const char* what) {
    std::fprintf(stderr, "fuzz_profile_db: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        engine::setLogSettings({.echo = false, .capture = false});
        return true;
    }();
    (void)quiet;
    std::error_code error;
    fs::remove_all(Folder(), error);
    fs::create_directories(Folder(), error);
    const std::string path = (Folder() / "profile.db").string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));

    profile::ResetRecoveryState();
    GameApp::ResetProfile();
    nlohmann::json saved;
    std::map<std::string, std::string> stored;
    {
        auto store = profile::OpenStore(path);
        if (!store) return 0;  // refused with a log line: nothing else may happen
        engine::setStore(store.get());
        GameApp::LoadFirstLogin();
        GameApp::DataInit2();
        fuzz_profile::CheckDomains();
        GameApp::SaveAll();
        saved = GameApp::ProfileToJson();
        stored = store->all();
        engine::setStore(nullptr);
    }
    {
        auto again = engine::SqliteKeyValueStore::open(path);
        if (!again) Fail("the store written cannot be opened again");
        if (again->recoveredFromDamage()) Fail("the store written is damaged");
        if (again->all() != stored) Fail("the store reopened does not hold what was written");
        engine::setStore(again.get());
        GameApp::ResetProfile();
        GameApp::LoadFirstLogin();
        GameApp::LoadAll();
        nlohmann::json reloaded = GameApp::ProfileToJson();
        if (reloaded != saved) Fail("a restart reads back another profile");
        engine::setStore(nullptr);
    }
    GameApp::ResetProfile();
    profile::ResetRecoveryState();
    return 0;
}
