#pragma once
// A JSON view of the configuration tables, for dumps and tools.

#include <nlohmann/json.hpp>

#include "game/data/items_configs.h"

/// One object with a member per table, named after its file stem ("items", "language",
/// "hell_levels" ...), each mapping the record id (as text, in id order) to the record's fields
/// under their attribute names. Texts are the bytes as read: dump with
/// nlohmann::json::error_handler_t::replace, since a file may hold invalid UTF-8.
nlohmann::ordered_json ConfigToJson(const ItemsConfigs& configs);
