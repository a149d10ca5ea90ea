// The constant name tables of the art chosen by number.

#include <gtest/gtest.h>

#include <string>

#include "engine/platform/log.h"
#include "game/data/resource_catalogue.h"

// Checks the lookups that turn a level, object or monster number into an asset name. One test
// walks levels across the table, one passes numbers outside each table, and one samples entries,
// among them the last valid ones. The lookups need no set-up and no order of calls. An unknown
// number yields an empty string rather than a null pointer, and the log is where the rejection can
// be seen.
TEST(ResourceCatalogue, LevelBackdropsFollowTheChapter) {
    struct Case {
        int level;
        const char* image;
        const char* map;
    };
    for (auto [level, image, map] :
         {Case{0, "Tile/beijing3.png", "Tile/c1levmg.tmx"}, Case{5, "Tile/beijing3.png", "Tile/c2levmg.tmx"},
          Case{7, "Tile/beijing1.png", "Tile/a2levmg.tmx"}, Case{12, "Tile/beijing2.png", "Tile/b1levmg.tmx"},
          Case{18, "Tile/beijing4.png", "Tile/d1levmg.tmx"},
          Case{29, "Tile/beijing5.png", "Tile/e2levmg.tmx"},
          Case{30, "Tile/beijing1.png", "Tile/a1levmg.tmx"},
          Case{43, "Tile/beijing2.png", "Tile/b1levmg.tmx"},
          Case{58, "Tile/beijing4.png", "Tile/d2levmg.tmx"},
          Case{60, "Tile/beijing1.png", "Tile/a2levmg.tmx"},
          // the tutorial battle (a negative level) has its own files
          Case{-2, "Tile/beijing2.png", "Tile/b1levmg.tmx"}}) {
        EXPECT_STREQ(catalogue::LevelBackgroundImage(level), image) << "level " << level;
        EXPECT_STREQ(catalogue::LevelBackgroundMap(level), map) << "level " << level;
    }
}

TEST(ResourceCatalogue, IndicesOutsideATableGiveNoImageAndALogLine) {
    // The capture has to exist before the first lookup, because the count at the end covers the
    // whole test.
    engine::LogCapture log;
    EXPECT_STREQ(catalogue::LevelBackgroundImage(61), "");
    EXPECT_STREQ(catalogue::LevelBackgroundMap(1000), "");
    EXPECT_STREQ(catalogue::BoxImage(2), "");
    // Map object lookups take the type minus one, so type 0 arrives here as -1.
    EXPECT_STREQ(catalogue::MapObjectImage(-1), "") << "map object type 0";
    EXPECT_STREQ(catalogue::MapObjectImage(9), "");
    EXPECT_STREQ(catalogue::ObjectStateImage1(4), "");
    EXPECT_STREQ(catalogue::ObjectStateImage2(-1), "");
    EXPECT_STREQ(catalogue::ObjectStateImage3(2), "");
    EXPECT_STREQ(catalogue::FireBoneName(16), "");
    EXPECT_FALSE(catalogue::IsMonsterKind(18));
    EXPECT_STREQ(catalogue::MonsterFiles(18).armature, "");
    EXPECT_STREQ(catalogue::MonsterFiles(-1).texture, "");
    // Nine name lookups and two MonsterFiles calls make eleven lines, which leaves none for the
    // IsMonsterKind question.
    EXPECT_EQ(log.lines().size(), 11u);
    EXPECT_TRUE(log.contains("monster kind 18"));
}

TEST(ResourceCatalogue, ObjectImagesAndMonsterFiles) {
    EXPECT_STREQ(catalogue::BoxImage(1), "Tile/xiangzi.png");
    // Index 4 lies inside the table but its entry is empty, so an empty result does not by itself
    // mean a bad index.
    EXPECT_STREQ(catalogue::MapObjectImage(5 - 1), "") << "type 5 has no image";
    EXPECT_STREQ(catalogue::MapObjectImage(9 - 1), "tu4/img_go.png");
    EXPECT_STREQ(catalogue::ObjectStateImage1(3), "Tile/a6.png");
    EXPECT_STREQ(catalogue::ObjectStateImage2(0), "");
    EXPECT_STREQ(catalogue::ObjectStateImage3(1), "Tile/b2.png");
    EXPECT_STREQ(catalogue::FireBoneName(5), "sdhuo 1");
    EXPECT_STREQ(catalogue::FireBoneName(15), "qhuoguang150");

    const auto& boss2 = catalogue::MonsterFiles(8);
    EXPECT_STREQ(boss2.armature, "jsboss2_shenti");
    EXPECT_STREQ(boss2.animation, "Monster/jsboss2_main.json");
    // For these kinds all three paths follow from the armature name. Kinds 8 and 11 do not fit the
    // pattern: kind 8 pairs jsboss2_shenti with jsboss2_main.json, and the sheet of kind 11 has no
    // _1.
    for (int kind : {12, 13, 14, 17}) {
        const auto& files = catalogue::MonsterFiles(kind);
        std::string armature = files.armature;
        EXPECT_EQ(std::string(files.texture), "Monster/" + armature + "_1.png");
        EXPECT_EQ(std::string(files.sheet), "Monster/" + armature + "_1.plist");
        EXPECT_EQ(std::string(files.animation), "Monster/" + armature + ".json");
    }
    EXPECT_STREQ(catalogue::MonsterFiles(2).armature, "js4dz");
    EXPECT_STREQ(catalogue::MonsterFiles(11).sheet, "Monster/js6dz.plist");
    // The map names are compared by value with EXPECT_EQ; the C string results above need
    // EXPECT_STREQ, since EXPECT_EQ would compare their addresses.
    EXPECT_EQ(catalogue::ForegroundMap(4, 0), "Tile/4_0.tmx");
    EXPECT_EQ(catalogue::MiddleMap(4, 2), "Tile/4_2jg.tmx");
}
