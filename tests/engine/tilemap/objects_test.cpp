// Object coordinates, property precedence and layer data on a tiny map of our own
// (4 x 3 tiles of 10 points: 40 x 30 points).
#include <gtest/gtest.h>

#include "engine/tilemap/tmx.h"

namespace engine::tmx {
namespace {

const std::string kObjects = std::string(OUTBREAK_SOURCE_DIR) + "/tests/engine/tilemap/fixtures/objects.tmx";

TEST(TmxObjects, CoordinatesBecomeBottomLeftWithYUp) {
    auto map = loadMap(kObjects);
    ASSERT_TRUE(map);
    EXPECT_EQ(map->pixelHeight(), 30);
    const ObjectGroup* walls = map->objectGroupNamed("pengzhuang");
    ASSERT_TRUE(walls);
    ASSERT_EQ(walls->objects.size(), 2u);
    // Rectangle: Tiled's y is the top edge, so y_up = 30 - 2 - 8.
    EXPECT_EQ(walls->objects[0].floatForKey("x"), 5.0f);
    EXPECT_EQ(walls->objects[0].floatForKey("y"), 20.0f);
    EXPECT_EQ(walls->objects[0].floatForKey("width"), 10.0f);
    EXPECT_EQ(walls->objects[0].floatForKey("height"), 8.0f);
    // A floor along the bottom edge ends up at y 0.
    EXPECT_EQ(walls->objects[1].floatForKey("y"), 0.0f);
    EXPECT_EQ(walls->objects[1].valueForKey("y"), "0");

    const ObjectGroup* things = map->objectGroupNamed("zuobiao1");
    ASSERT_TRUE(things);
    ASSERT_EQ(things->objects.size(), 4u);
    const PropertyMap& tile = things->objects[1];
    // Tile object: its y is already the bottom edge (30 - 20); no size given -> the tile's 10 x 10.
    EXPECT_EQ(tile.floatForKey("y"), 10.0f);
    EXPECT_EQ(tile.floatForKey("width"), 10.0f);
    EXPECT_EQ(tile.floatForKey("height"), 10.0f);
    const PropertyMap& flipped = things->objects[2];
    EXPECT_EQ(flipped.intForKey("gid"), 2);
    EXPECT_EQ(flipped.intForKey("gidflags"), 8);
    EXPECT_EQ(flipped.floatForKey("y"), 0.0f);  // bottom-anchored with its own height 5
    const PropertyMap& point = things->objects[3];
    EXPECT_EQ(point.valueForKey("shape"), "point");
    EXPECT_EQ(point.floatForKey("y"), 16.0f);
    EXPECT_EQ(point.floatForKey("width"), 0.0f);
}

TEST(TmxObjects, CustomPropertiesWinOverEditorAttributes) {
    auto map = loadMap(kObjects);
    ASSERT_TRUE(map);
    const PropertyMap& holder = map->objectGroupNamed("zuobiao1")->objects[0];
    EXPECT_EQ(holder.intForKey("id"), 19);   // the object kind, not the editor's id 9
    EXPECT_EQ(holder.intForKey("type"), 2);  // the sub-type, not "editor-type"
    EXPECT_EQ(holder.floatForKey("max"), 120.5f);
    EXPECT_EQ(holder.valueForKey("on"), "true");
    EXPECT_EQ(holder.floatForKey("width"), 0.0f);  // no size: 0, like any missing key
    EXPECT_EQ(holder.floatForKey("y"), 0.0f);
    EXPECT_EQ(holder.intForKey("num"), 0);
    EXPECT_EQ(holder.valueForKey("num"), "");
}

TEST(TmxObjects, LayersPropertiesAndFlags) {
    auto map = loadMap(kObjects);
    ASSERT_TRUE(map);
    EXPECT_EQ(map->properties.valueForKey("music"), "level1");
    ASSERT_EQ(map->layers.size(), 2u);
    const TileLayer& back = map->layers[0];
    EXPECT_EQ(back.name, "back");
    EXPECT_EQ(back.properties.floatForKey("speed"), 0.5f);
    EXPECT_EQ(back.gidAt(3, 0), 4u);
    EXPECT_EQ(back.gidAt(4, 0), 0u);  // outside
    // Row 2 holds gids 1, 2, 3 with the horizontal, vertical and diagonal flags.
    EXPECT_EQ(back.gidAt(0, 2), 1u);
    EXPECT_EQ(back.gidAt(1, 2), 2u);
    EXPECT_EQ(back.gidAt(2, 2), 3u);
    EXPECT_EQ(back.flags[8], kFlipHorizontal >> 28);
    EXPECT_EQ(back.flags[9], kFlipVertical >> 28);
    EXPECT_EQ(back.flags[10], kFlipDiagonal >> 28);
    EXPECT_EQ(back.flags[0], 0);
    EXPECT_EQ(map->layers[1].name, "front");
    EXPECT_EQ(map->layerNamed("front"), &map->layers[1]);
    EXPECT_EQ(map->layerNamed("none"), nullptr);
}

}  // namespace
}  // namespace engine::tmx
