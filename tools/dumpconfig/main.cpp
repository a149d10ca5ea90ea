// dumpconfig [ASSETS_DIR]: reads the twelve configuration files under ASSETS_DIR/config (the
// source tree's assets/ by default) and prints them as one JSON object. Exits 1 when a file could
// not be loaded (what went wrong is on standard error).
#include <cstdio>
#include <string>

#include "engine/assets/file_system.h"
#include "game/data/items_configs.h"
#include "game/data/items_configs_json.h"

int main(int argc, char** argv) {
    if (argc > 2 || (argc == 2 && (std::string(argv[1]) == "-h" || std::string(argv[1]) == "--help"))) {
        std::fprintf(stderr, "usage: %s [ASSETS_DIR]\n", argv[0]);
        return 2;
    }
    engine::files().setSearchPaths({argc == 2 ? argv[1] : OUTBREAK_ASSETS});
    ItemsConfigs configs;
    const int loaded = configs.initAll();
    const std::string text =
        ConfigToJson(configs).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    return loaded == kConfigTableCount ? 0 : 1;
}
