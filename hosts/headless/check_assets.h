#pragma once
// The content check (--check-assets): every layout (*.ccbi), armature file (*.ExportJson, and
// *.json files that hold armatures), sprite sheet and particle description (*.plist) and map
// (*.tmx) found in the content folders is loaded, the files each one names (images, sheets,
// tileset images) are looked up, and the configuration tables are read. A name found in several
// folders is checked once, where the search paths resolve it.

#include <ostream>
#include <string>
#include <vector>

namespace hosts {

/// What the check found.
struct AssetReport {
    int checked = 0;                    ///< files loaded
    std::vector<std::string> problems;  ///< one line per problem: "missing: ..." or "broken: ..."
    bool ok() const { return problems.empty(); }
};

/// Checks the content folders (the search paths must already be installed) and the twelve
/// configuration tables.
AssetReport checkAssets(const std::vector<std::string>& folders);
/// Writes the report: a "broken: FILE: reason" or "missing: NAME (needed by FILE)" line per problem,
/// then "checked N files: M problems" (or "... all good").
void printAssetReport(const AssetReport& report, std::ostream& out);

}  // namespace hosts
