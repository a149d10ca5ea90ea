#pragma once
// Where content is found: the folders given with --assets first, then the source tree's assets/,
// then the folder of generated placeholders. The two built-in folders are baked in at build time;
// the environment variables OUTBREAK_ASSETS and OUTBREAK_GENERATED_ASSETS replace them.

#include <string>
#include <vector>

namespace hosts {

/// The content folders in search order.
std::vector<std::string> contentFolders(const std::vector<std::string>& extraFolders);
/// Installs contentFolders(extraFolders) as engine::files()' search paths.
void installSearchPaths(const std::vector<std::string>& extraFolders);

}  // namespace hosts
