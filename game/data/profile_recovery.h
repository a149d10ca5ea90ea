#pragma once
// Opening the player's profile store, and what happens when the file on disk is damaged: the
// store sets the damaged copy aside and hands back the rows that still read; this module keeps
// every one of them that passes the profile's load-time range checks, writes them into the fresh
// store over the initial profile, and leaves a notice for the first screen to show the player.

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/store/key_value_store.h"
#include "engine/store/sqlite_key_value_store.h"

namespace profile {

/// Every key the profile reads, the integer fields' and the texts "name", "time" and "flip_time".
const std::vector<std::string>& StoredKeys();

/// Of rows read from a damaged store, those the profile would load unchanged: integers written in
/// plain decimal that pass the load-time range checks of their field, and texts in their own format
/// (dates "YYYY-D", a name of valid UTF-8 without control characters). Unknown keys are dropped.
std::map<std::string, std::string> SalvageableRows(const std::map<std::string, std::string>& rows);

/// Writes a salvaged profile into `store` in one transaction: the initial profile first, so that
/// what was lost reads as a fresh install's value and not as 0, then the kept rows over it.
/// Writes nothing when no row is kept (the game then starts as a fresh install). Returns the
/// number of rows kept.
size_t RestoreSalvage(engine::KeyValueStore& store, const std::map<std::string, std::string>& rows);

/// What the first screen tells the player about the profile store.
struct StoreNotice {
    enum class Kind {
        Salvaged,  ///< the file was damaged; it was set aside and what still read was kept
        NotSaved,  ///< no store could be opened: this run's progress lives in memory only
    };
    Kind kind = Kind::Salvaged;
    std::string path;         ///< the store file
    std::string damagedPath;  ///< where the damaged copy was kept (Salvaged)
    size_t read = 0;          ///< rows that still read from the damaged copy (Salvaged)
    size_t kept = 0;          ///< of those, rows kept (Salvaged)
};

/// Opens the store at path (engine::SqliteKeyValueStore::open). When the file was damaged, keeps
/// what can be salvaged (RestoreSalvage), logs where the damaged copy was kept and how much was
/// kept, and leaves a Salvaged notice. Null, as the engine's open, when no store can be opened.
std::unique_ptr<engine::SqliteKeyValueStore> OpenStore(const std::string& path);

/// Leaves a NotSaved notice for a host that plays on with an in-memory store (and logs it).
void NoteProfileNotSaved(const std::string& path);

/// The notice waiting for the first screen, if any.
const std::optional<StoreNotice>& PendingNotice();
/// Takes the waiting notice (the first screen shows it once).
std::optional<StoreNotice> TakeNotice();

/// True when this run's profile was rebuilt from a damaged store. A fresh-install step then loads
/// the rebuilt profile instead of writing the initial one over it (the tutorial step may be among
/// what was lost).
bool SalvagedThisRun();
/// Forgets the run's salvage and notice (tests, and a host that starts over).
void ResetRecoveryState();

}  // namespace profile
