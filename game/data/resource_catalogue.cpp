// The constant name tables of the art chosen by number.

#include "game/data/resource_catalogue.h"

#include "engine/platform/log.h"

namespace catalogue {

namespace {

// Backdrop numbers ("Tile/beijing<n>.png") of levels 30..60, which no level of the game reaches.
constexpr int kExtraBackdrop[kLevelBackgroundCount - 30] = {1, 1, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 1, 2, 3, 3,
                                                            3, 3, 3, 1, 2, 3, 3, 3, 3, 1, 2, 3, 4, 3, 1};
// Entry i belongs to level 30 + i, and kExtraBackdrop runs in step with it: entry 13 gives level
// 43 the map Tile/b1levmg.tmx and the backdrop Tile/beijing2.png. A list shorter than the declared
// size would still compile, with null pointers at its end that the constructor below could not
// turn into strings.
constexpr const char* kExtraMap[kLevelBackgroundCount - 30] = {
    "a1", "a2", "a1", "a2", "a1", "a2", "a1", "a2", "a1", "a2", "a1", "a2", "a1", "b1", "c1", "a1",
    "a1", "a1", "a1", "a2", "b2", "c2", "c2", "c2", "c2", "a2", "b2", "c2", "d2", "a2", "a2"};

struct LevelTables {
    std::string image[kLevelBackgroundCount];
    std::string map[kLevelBackgroundCount];
    LevelTables() {
        // Playable levels 0..29 follow their chapter (level / 6).
        const int chapterBackdrop[5] = {3, 1, 2, 4, 5};
        // Both chapter arrays are indexed alike. Level 7 is in chapter 7 / 6 = 1 and odd, so it
        // gets Tile/beijing1.png and Tile/a2levmg.tmx; level 24 is in chapter 4 and even, so it
        // gets Tile/beijing5.png and Tile/e1levmg.tmx.
        const char chapterLetter[5] = {'c', 'a', 'b', 'd', 'e'};
        for (int level = 0; level < 30; ++level) {
            int chapter = level / 6;
            image[level] = "Tile/beijing" + std::to_string(chapterBackdrop[chapter]) + ".png";
            map[level] =
                std::string("Tile/") + chapterLetter[chapter] + (level % 2 == 0 ? "1" : "2") + "levmg.tmx";
        }
        for (int level = 30; level < kLevelBackgroundCount; ++level) {
            image[level] = "Tile/beijing" + std::to_string(kExtraBackdrop[level - 30]) + ".png";
            map[level] = std::string("Tile/") + kExtraMap[level - 30] + "levmg.tmx";
        }
    }
};

// Built at the first call and kept until the program ends, so a c_str() pointer taken from its
// strings stays usable after the lookup returns.
const LevelTables& Levels() {
    static const LevelTables tables;
    return tables;
}

constexpr const char* kBoxImages[kBoxImageCount] = {"Tile/xiangzi.png", "Tile/xiangzi.png"};
// The empty entry at index 4 lies inside the table, so looking it up is silent; the warning is for
// indexes off either end.
constexpr const char* kMapObjectImages[kMapObjectImageCount] = {
    "Tile/a1.png", "Tile/a2.png", "Tile/b1.png", "Tile/b2.png",   "",
    "Tile/c3.png", "Tile/c4.png", "Tile/a8.png", "tu4/img_go.png"};
constexpr const char* kStateImages1[4] = {"Tile/a5.png", "Tile/a6.png", "Tile/a5.png", "Tile/a6.png"};
constexpr const char* kStateImages2[3] = {"", "Tile/a7.png", "Tile/b7.png"};
constexpr const char* kStateImages3[2] = {"Tile/b1.png", "Tile/b2.png"};

// The row number is the kind, and it follows no numbering in the names: kind 4 is js3dz. Nor can
// one column be derived from another, as kind 8 pairs the armature jsboss2_shenti with
// jsboss2_main files and kind 12 pairs jsboss3_1 images with jsboss3.json.
constexpr MonsterKindFiles kMonsters[kMonsterKindCount] = {
    {"js1dz", "Monster/js1dz.png", "Monster/js1dz.plist", "Monster/js1dz.json"},
    {"js2dz", "Monster/js2dz.png", "Monster/js2dz.plist", "Monster/js2dz.json"},
    {"js4dz", "Monster/js4dz.png", "Monster/js4dz.plist", "Monster/js4dz.json"},
    {"js5dz", "Monster/js5dz.png", "Monster/js5dz.plist", "Monster/js5dz.json"},
    {"js3dz", "Monster/js3dz.png", "Monster/js3dz.plist", "Monster/js3dz.json"},
    {"jsboss1dz", "Monster/jsboss1dz.png", "Monster/jsboss1dz.plist", "Monster/jsboss1dz.json"},
    {"js9dz", "Monster/js9dz.png", "Monster/js9dz.plist", "Monster/js9dz.json"},
    {"js10dz", "Monster/js10dz.png", "Monster/js10dz.plist", "Monster/js10dz.json"},
    {"jsboss2_shenti", "Monster/jsboss2_main.png", "Monster/jsboss2_main.plist", "Monster/jsboss2_main.json"},
    {"js7dz", "Monster/js7dz.png", "Monster/js7dz.plist", "Monster/js7dz.json"},
    {"js8dz", "Monster/js8dz.png", "Monster/js8dz.plist", "Monster/js8dz.json"},
    {"js6dz", "Monster/js6dz.png", "Monster/js6dz.plist", "Monster/js6dz.json"},
    {"jsboss3", "Monster/jsboss3_1.png", "Monster/jsboss3_1.plist", "Monster/jsboss3.json"},
    {"jsboss4", "Monster/jsboss4_1.png", "Monster/jsboss4_1.plist", "Monster/jsboss4.json"},
    {"jsboss5", "Monster/jsboss5_1.png", "Monster/jsboss5_1.plist", "Monster/jsboss5.json"},
    {"js11dz", "Monster/js11dz.png", "Monster/js11dz.plist", "Monster/js11dz.json"},
    {"jsboss5_feiji", "Monster/jsboss5_fj.png", "Monster/jsboss5_fj.plist", "Monster/jsboss5_fj.json"},
    {"jsboss6", "Monster/jsboss6_1.png", "Monster/jsboss6_1.plist", "Monster/jsboss6.json"},
};
// MonsterFiles returns a reference, so the answer for a bad kind needs a lasting object too; its
// fields are empty strings and not null.
constexpr MonsterKindFiles kNoMonster = {"", "", "", ""};

// One bounds check for every table: out of range is the empty name and a log line.
template <int N>
const char* Entry(const char* const (&table)[N], int i, const char* what) {
    // N is deduced from the array itself, so the check cannot drift from the table's size.
    // MapObjectImage(9) fails it and logs the range 0..8.
    if (i >= 0 && i < N) return table[i];
    engine::logWarning("resource catalogue: %s index %d outside 0..%d, no image", what, i, N - 1);
    return "";
}

// A plain pointer carries no length, so both arrays passed here must hold kLevelBackgroundCount
// names. A negative level is the tutorial and not an error, hence no warning; level 61 is the
// first to be logged.
const char* LevelEntry(const std::string* table, int level, const char* what, const char* tutorial) {
    if (level < 0) return tutorial;
    if (level < kLevelBackgroundCount) return table[level].c_str();
    engine::logWarning("resource catalogue: %s of level %d outside 0..%d, no image", what, level,
                       kLevelBackgroundCount - 1);
    return "";
}

}  // namespace

const char* FireBoneName(int i) {
    return Entry(kFireBones, i, "fire bone");
}

const char* LevelBackgroundImage(int level) {
    return LevelEntry(Levels().image, level, "background image", kTutorialBackgroundImage);
}

const char* LevelBackgroundMap(int level) {
    return LevelEntry(Levels().map, level, "background map", kTutorialBackgroundMap);
}

const char* BoxImage(int type) {
    return Entry(kBoxImages, type, "box image");
}
const char* MapObjectImage(int index) {
    return Entry(kMapObjectImages, index, "map object image");
}
const char* ObjectStateImage1(int type) {
    return Entry(kStateImages1, type, "object state image 1");
}
const char* ObjectStateImage2(int type) {
    return Entry(kStateImages2, type, "object state image 2");
}
const char* ObjectStateImage3(int type) {
    return Entry(kStateImages3, type, "object state image 3");
}

bool IsMonsterKind(int kind) {
    return kind >= 0 && kind < kMonsterKindCount;
}

const MonsterKindFiles& MonsterFiles(int kind) {
    if (IsMonsterKind(kind)) return kMonsters[kind];
    engine::logWarning("resource catalogue: monster kind %d outside 0..%d, no files", kind,
                       kMonsterKindCount - 1);
    return kNoMonster;
}

// Nothing is looked up or checked here: level 3, part 1 gives Tile/3_1.tmx whether or not such a
// map exists. The tutorial's maps are constants in the header.
std::string ForegroundMap(int level, int part) {
    return "Tile/" + std::to_string(level) + "_" + std::to_string(part) + ".tmx";
}

std::string MiddleMap(int level, int part) {
    return "Tile/" + std::to_string(level) + "_" + std::to_string(part) + "jg.tmx";
}

}  // namespace catalogue
