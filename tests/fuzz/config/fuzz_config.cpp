// Any bytes as one configuration file: the first byte picks the table (mod 12), the rest is the
// file's content, read from memory. Every lookup and the JSON view must then be safe.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/platform/log.h"
#include "game/data/items_configs.h"
#include "game/data/items_configs_json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        engine::setLogSettings({.echo = false, .capture = false});
        return true;
    }();
    (void)quiet;
    if (size == 0) return 0;
    const auto table = ConfigTable(data[0] % kConfigTableCount);
    ItemsConfigs configs;
    const char* text = reinterpret_cast<const char*>(data + 1);
    configs.initFromMemory(table, text, size - 1);
    configs.initFromMemory(table, text, size - 1);  // a second load must not change anything
    for (uint32_t id : {0u, 1u, 30u, 1001u, 1026u, 1088u, 0xFFFFFFFFu}) {
        const ShopItems item = configs.FindItems(id);
        if (item.id != 0 && item.id != id) __builtin_trap();
        if (const Levels* l = configs.FindLevels(id); l && l->id != id) __builtin_trap();
        if (const Language* t = configs.FindLanguage(id); t && t->id != id) __builtin_trap();
    }
    const std::string dump =
        ConfigToJson(configs).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    return dump.empty() ? 1 : 0;
}
