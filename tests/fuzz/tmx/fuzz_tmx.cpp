// Fuzz target of the TMX reader: any bytes as a map file. External tilesets and templates are
// served from a small in-memory set so that those paths are exercised too.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/platform/log.h"
#include "engine/tilemap/tmx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        engine::setLogSettings(engine::LogSettings{false, false});
        return true;
    }();
    (void)quiet;
    static const engine::tmx::FileReader reader = [](const std::string& path) -> std::optional<std::string> {
        if (path == "fuzz/t.tsx")
            return std::string(
                "<tileset name=\"t\" tilewidth=\"8\" tileheight=\"8\" tilecount=\"64\" columns=\"4\">"
                "<image source=\"t.png\" width=\"32\" height=\"32\"/><tile id=\"3\"><properties>"
                "<property name=\"p\" value=\"1\"/></properties></tile></tileset>");
        if (path == "fuzz/o.tx")
            return std::string(
                "<template><tileset firstgid=\"1\" source=\"t.tsx\"/><object name=\"n\" type=\"k\" gid=\"2\" "
                "width=\"8\" height=\"8\"><properties><property name=\"q\" "
                "value=\"2\"/></properties></object>"
                "</template>");
        return std::nullopt;
    };
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto map = engine::tmx::parseMap(text, "fuzz/map.tmx", reader);
    if (map) {
        // Touch what a caller reads, so that inconsistent results show up under the sanitizers.
        volatile uint64_t sum = 0;
        for (const auto& layer : map->layers) {
            if (layer.gids.size() != size_t(layer.width) * size_t(layer.height)) __builtin_trap();
            for (int y = 0; y < layer.height; ++y)
                for (int x = 0; x < layer.width; ++x) sum = sum + layer.gidAt(x, y);
        }
        for (const auto& group : map->objectGroups)
            for (const auto& object : group.objects)
                sum = sum + uint64_t(object.intForKey("x")) + object.size();
    }
    return 0;
}
