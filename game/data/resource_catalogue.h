#pragma once
// Art chosen by number: constant name tables compiled into the game (level backdrops, map object
// images, monster kind files, the bones of the muzzle-fire armature). Every lookup is bounds-checked:
// an index outside a table gives the empty name (no image) and one log line.

#include <string>

namespace catalogue {

/// Entries of the fire-armature bone table.
constexpr int kFireBoneCount = 16;
/// Entries of the two level background tables (level index 0..60).
constexpr int kLevelBackgroundCount = 61;
/// Entries of the box image table.
constexpr int kBoxImageCount = 2;
/// Entries of the map object image table (indexed by the object's type - 1).
constexpr int kMapObjectImageCount = 9;
/// Entries of the monster kind tables (kind 0..17).
constexpr int kMonsterKindCount = 18;

/// The bones of the hero's muzzle-fire armature that turn with the aim, in the armature's order.
inline constexpr const char* kFireBones[kFireBoneCount] = {
    "qhuohua11",   "qhuohua110",  "qhuohua130",  "qhuohua131",  "qhuohua13", "sdhuo 1",
    "qhuohua14",   "qhuohua1402", "qhuohua9",    "qhuohua8",    "qhuohua82", "qhuohua148",
    "qhuohua1408", "qhuohua",     "qhuoguang15", "qhuoguang150"};
/// Name of bone i (0..15) of the hero's muzzle-fire armature that turns with the aim.
const char* FireBoneName(int i);

/// Far background image of a level; a negative (tutorial) level gets the tutorial's image.
const char* LevelBackgroundImage(int level);
/// Background tile map of a level; a negative (tutorial) level gets the tutorial's map.
const char* LevelBackgroundMap(int level);

/// Image of a box by its "type" from the map.
const char* BoxImage(int type);
/// Image of a map object by index = its "type" from the map minus 1 ("" for type 5: no image).
const char* MapObjectImage(int index);
/// First object-state image table, by object type.
const char* ObjectStateImage1(int type);
/// Second object-state image table, by object type.
const char* ObjectStateImage2(int type);
/// Third object-state image table, by object type.
const char* ObjectStateImage3(int type);

/// The four files of one monster kind.
struct MonsterKindFiles {
    const char* armature;   ///< armature name inside the animation data
    const char* texture;    ///< image of the sprite sheet
    const char* sheet;      ///< ".plist" sprite sheet
    const char* animation;  ///< ".json" animation data
};
/// True when kind is a monster kind of the tables (0..17).
bool IsMonsterKind(int kind);
/// Files of monster kind (all names empty, with a log line, for a kind outside 0..17).
const MonsterKindFiles& MonsterFiles(int kind);

/// Tutorial battle files used in place of the level tables.
inline constexpr const char* kTutorialBackgroundImage = "Tile/beijing2.png";
inline constexpr const char* kTutorialBackgroundMap = "Tile/b1levmg.tmx";
inline constexpr const char* kTutorialForegroundMap = "Tile/yindao_0.tmx";
inline constexpr const char* kTutorialMiddleMap = "Tile/yindaojg.tmx";

/// Foreground map of part `part` of a level: "Tile/<level>_<part>.tmx".
std::string ForegroundMap(int level, int part);
/// Middle-ground map of part `part` of a level: "Tile/<level>_<part>jg.tmx".
std::string MiddleMap(int level, int part);

}  // namespace catalogue
