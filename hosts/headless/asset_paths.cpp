/*
 * Builds the folder list afresh from the caller's folders and the environment on each call, and
 * hands it to the engine's file system.
 */
#include "hosts/headless/asset_paths.h"

#include <cstdlib>

#include "engine/assets/file_system.h"

namespace hosts {

std::vector<std::string> contentFolders(const std::vector<std::string>& extraFolders) {
    std::vector<std::string> folders = extraFolders;
    const char* assets = std::getenv("OUTBREAK_ASSETS");
    const char* generated = std::getenv("OUTBREAK_GENERATED_ASSETS");
    // A variable set to an empty string counts as unset, so the built-in folder is used.
    folders.push_back(assets && *assets ? assets : OUTBREAK_ASSETS_DIR);
    folders.push_back(generated && *generated ? generated : OUTBREAK_GENERATED_DIR);
    return folders;
}

void installSearchPaths(const std::vector<std::string>& extraFolders) {
    engine::files().setSearchPaths(contentFolders(extraFolders));
}

}  // namespace hosts
