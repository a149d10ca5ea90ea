#pragma once
// The content check (--check-assets). Two sources of names are checked:
//  - the content itself: every layout (*.ccbi), armature file (*.ExportJson, and *.json files that
//    hold armatures), sprite sheet and particle description (*.plist) and map (*.tmx) found in the
//    content folders is loaded, and the files each one names (images, sheets, tileset images, the
//    frames of armature displays) are looked up;
//  - the names the code refers to (layouts it opens, images, sheets, armatures, maps, audio,
//    configuration files, fonts), given by the caller with who refers to each; every one must
//    exist, and those of a loadable kind must load.
// The twelve configuration tables are always read. A name found in several folders is checked
// once, where the search paths resolve it.

#include <ostream>
#include <string>
#include <vector>

namespace hosts {

/// One file name the code refers to, and who refers to it.
struct AssetReference {
    std::string name;  ///< the asset name as the code opens it ("fight.ccbi"); a font may be an absolute path
    std::string referrer;  ///< who names it ("game/battle/hud.cpp:120", "level table: level 4 section 2")
};

/// What the check found.
struct AssetReport {
    int checked = 0;                    ///< distinct files looked at (loaded, or found for audio and fonts)
    int referenced = 0;                 ///< distinct names the code refers to
    std::vector<std::string> problems;  ///< one line per problem: "missing: ..." or "broken: ..."
    bool ok() const { return problems.empty(); }
};

/// Checks the content folders (the search paths must already be installed), the names the code
/// refers to and the twelve configuration tables.
AssetReport checkAssets(const std::vector<std::string>& folders,
                        const std::vector<AssetReference>& references = {});
/// Writes the report: a "broken: FILE: reason" or "missing: KIND NAME (needed by WHO)" line per
/// problem, then "checked N files (M names the code refers to): K problems" (or "... all good").
void printAssetReport(const AssetReport& report, std::ostream& out);

}  // namespace hosts
