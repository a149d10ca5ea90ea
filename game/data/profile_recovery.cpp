// Salvage of a damaged profile store; see profile_recovery.h.

#include "game/data/profile_recovery.h"

#include <set>

#include "engine/platform/log.h"
#include "game/app/game_app.h"
#include "game/data/profile_store.h"

namespace profile {

namespace {

std::optional<StoreNotice> g_notice;
bool g_salvaged = false;

// The keys of the integer fields, as the profile's own save of everything writes them, plus the
// two it reads but never writes in that save ("f" the tutorial step, "_e" the VIP flag).
const std::vector<std::string>& IntegerKeys() {
    static const std::vector<std::string> keys = [] {
        engine::KeyValueStore* previous = &engine::store();
        engine::MemoryKeyValueStore memory;
        engine::setStore(&memory);
        GameApp::ResetProfile();
        GameApp::SaveAll();
        engine::setStore(previous);
        std::vector<std::string> all = {"f", "_e"};
        for (const auto& [key, value] : memory.all()) all.push_back(key);
        return all;
    }();
    return keys;
}

bool IsIntegerKey(const std::string& key) {
    static const std::set<std::string> keys(IntegerKeys().begin(), IntegerKeys().end());
    return keys.count(key) != 0;
}

// Decimal text as the profile writes it: an optional minus and 1..10 digits, nothing else. A value
// with stray bytes came from a damaged page and is not trusted even if it starts with digits.
bool IsPlainDecimal(const std::string& text) {
    size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
    if (text.size() == i || text.size() - i > 10) return false;
    for (size_t k = i; k < text.size(); ++k)
        if (text[k] < '0' || text[k] > '9') return false;
    return true;
}

// Valid UTF-8 (no overlong forms, no surrogates) without control characters, at most 64 bytes.
bool IsCleanName(const std::string& text) {
    if (text.empty() || text.size() > 64) return false;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        unsigned c = *p;
        int extra = c < 0x80             ? 0
                    : (c & 0xe0) == 0xc0 ? 1
                    : (c & 0xf0) == 0xe0 ? 2
                    : (c & 0xf8) == 0xf0 ? 3
                                         : -1;
        if (extra < 0 || end - p <= extra) return false;
        unsigned cp = extra == 0 ? c : extra == 1 ? c & 0x1f : extra == 2 ? c & 0x0f : c & 0x07;
        for (int k = 1; k <= extra; ++k) {
            if ((p[k] & 0xc0) != 0x80) return false;
            cp = (cp << 6) | (p[k] & 0x3f);
        }
        static const unsigned kMin[4] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMin[extra] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
        if (cp < 0x20 || (cp >= 0x7f && cp < 0xa0) || cp == 0x2028 || cp == 0x2029) return false;
        p += extra + 1;
    }
    return true;
}

}  // namespace

const std::vector<std::string>& StoredKeys() {
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> all = IntegerKeys();
        for (const char* text : {"name", "time", "flip_time"}) all.push_back(text);
        return all;
    }();
    return keys;
}

std::map<std::string, std::string> SalvageableRows(const std::map<std::string, std::string>& rows) {
    std::map<std::string, std::string> kept;
    std::map<std::string, std::string> numbers;
    for (const auto& [key, value] : rows) {
        if (key == "time" || key == "flip_time") {
            if (IsStoredDate(value)) kept[key] = value;
        } else if (key == "name") {
            if (IsCleanName(value)) kept[key] = value;
        } else if (IsIntegerKey(key) && IsPlainDecimal(value)) {
            numbers[key] = value;
        }
    }
    if (numbers.empty()) return kept;

    // The range checks are the loader's own: the numbers are loaded over the initial profile as a
    // restart would load them, and a number is kept when the loaded profile saves it back unchanged.
    engine::KeyValueStore* previous = &engine::store();
    engine::MemoryKeyValueStore candidate;
    engine::setStore(&candidate);
    GameApp::ResetProfile();
    GameApp::SaveAll();
    for (const auto& [key, value] : numbers) candidate.set(key, value);
    GameApp::ResetProfile();
    GameApp::LoadFirstLogin();
    GameApp::LoadAll();
    engine::MemoryKeyValueStore loaded;
    engine::setStore(&loaded);
    GameApp::SaveAll();
    for (const auto& [key, value] : numbers) {
        const int number = ParseStoredInt(value);
        bool ok;
        if (key == "f")
            ok = number >= 0;  // the tutorial step has no upper bound of its own
        else if (key == "_e")
            ok = GameApp::s_VIP == number;
        else
            ok = loaded.get(key) == std::to_string(number);
        if (ok) kept[key] = std::to_string(number);
    }
    engine::setStore(previous);
    GameApp::ResetProfile();
    return kept;
}

size_t RestoreSalvage(engine::KeyValueStore& store, const std::map<std::string, std::string>& rows) {
    std::map<std::string, std::string> kept = SalvageableRows(rows);
    if (kept.empty()) return 0;
    engine::KeyValueStore* previous = &engine::store();
    engine::MemoryKeyValueStore initial;
    engine::setStore(&initial);
    GameApp::ResetProfile();
    GameApp::SaveAll();
    engine::setStore(previous);
    if (!kept.count("name")) initial.set("name", DefaultPlayerName());

    engine::StoreTransaction tx(store);
    for (const auto& [key, value] : initial.all()) store.set(key, value);
    for (const auto& [key, value] : kept) store.set(key, value);
    store.flush();
    return kept.size();
}

std::unique_ptr<engine::SqliteKeyValueStore> OpenStore(const std::string& path) {
    std::unique_ptr<engine::SqliteKeyValueStore> store =
        engine::SqliteKeyValueStore::open(path, StoredKeys());
    if (!store || !store->recoveredFromDamage()) return store;
    const size_t read = store->salvagedRows().size();
    const size_t kept = RestoreSalvage(*store, store->salvagedRows());
    g_salvaged = kept > 0;
    engine::log(
        "profile: the saved profile %s was damaged (%s); the damaged copy was kept at %s; %zu of the "
        "%zu entries that still read were kept%s",
        path.c_str(), store->damage().c_str(), store->damagedPath().c_str(), kept, read,
        kept ? "" : ", so the game starts as a fresh install");
    g_notice = StoreNotice{StoreNotice::Kind::Salvaged, path, store->damagedPath(), read, kept};
    return store;
}

void NoteProfileNotSaved(const std::string& path) {
    engine::log(
        "profile: no profile store could be opened at %s; this run's progress is kept in memory only "
        "and is lost when the game closes",
        path.c_str());
    g_notice = StoreNotice{StoreNotice::Kind::NotSaved, path, std::string(), 0, 0};
}

const std::optional<StoreNotice>& PendingNotice() {
    return g_notice;
}

std::optional<StoreNotice> TakeNotice() {
    std::optional<StoreNotice> notice = std::move(g_notice);
    g_notice.reset();
    return notice;
}

bool SalvagedThisRun() {
    return g_salvaged;
}

void ResetRecoveryState() {
    g_notice.reset();
    g_salvaged = false;
}

}  // namespace profile
