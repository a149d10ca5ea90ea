/*
 * Turns the configuration tables into one JSON object, table by table. A single template handles
 * every table by asking each record to list its own fields, so the record types decide what is
 * dumped. ordered_json keeps insertion order, so the tables appear in the order of the assignments
 * in ConfigToJson.
 */
#include "game/data/items_configs_json.h"

namespace {

template <class R>
nlohmann::ordered_json tableToJson(const std::map<uint32_t, R>& table) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    // The map runs by ascending number, so record 2 comes before record 10; a JSON type that sorts
    // its text keys would put "10" first. An empty table gives {} rather than null.
    for (const auto& [id, record] : table) {
        nlohmann::ordered_json fields = nlohmann::ordered_json::object();
        R copy = record;  // forEachField hands out mutable references
        copy.forEachField([&fields](const char* name, const auto& field) { fields[name] = field; });
        out[std::to_string(id)] = std::move(fields);
    }
    return out;
}

}  // namespace

nlohmann::ordered_json ConfigToJson(const ItemsConfigs& c) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    out[ConfigElementName(ConfigTable::Items)] = tableToJson(c.ItemsTable());
    out[ConfigElementName(ConfigTable::Plot)] = tableToJson(c.PlotTable());
    out[ConfigElementName(ConfigTable::Language)] = tableToJson(c.LanguageTable());
    out[ConfigElementName(ConfigTable::Levels)] = tableToJson(c.LevelsTable());
    out[ConfigElementName(ConfigTable::HellLevels)] = tableToJson(c.HellLevelsTable());
    out[ConfigElementName(ConfigTable::Flip)] = tableToJson(c.FlipTable());
    out[ConfigElementName(ConfigTable::DayFlip)] = tableToJson(c.DayFlipTable());
    out[ConfigElementName(ConfigTable::Ranking)] = tableToJson(c.RankingTable());
    out[ConfigElementName(ConfigTable::Achieve)] = tableToJson(c.AchieveTable());
    out[ConfigElementName(ConfigTable::Store)] = tableToJson(c.StoreTable());
    out[ConfigElementName(ConfigTable::Loading)] = tableToJson(c.LoadingTable());
    out[ConfigElementName(ConfigTable::Guide)] = tableToJson(c.GuideTable());
    return out;
}
