#pragma once
// The file names the game's code refers to, for the content check (outbreak --check-assets):
// every whole name a string literal of game/ holds and the numbered frames of every animation
// prefix written with its frame count (found by tools/assetnames at build time, with the file and
// line), and the names the code builds at run time (level maps and backdrops by level and section,
// monster files by kind, music by chapter, gun pictures and sounds ...), listed here next to a note
// of the code that builds them.

#include <vector>

#include "hosts/headless/check_assets.h"

namespace hosts {

/// One whole file name in a string literal of the game's sources.
struct CodeAssetName {
    const char* name;   ///< "fight.ccbi"
    const char* where;  ///< "game/battle/hud.cpp:120"
};
/// Every literal name, generated at build time; ends with {nullptr, nullptr}.
extern const CodeAssetName kCodeAssetNames[];

/// Every name the game's code refers to, with who refers to it.
std::vector<AssetReference> GameAssetReferences();

}  // namespace hosts
