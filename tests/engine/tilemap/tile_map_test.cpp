// The TileMap node: creation through the search paths, layers as children, object groups.
#include "engine/tilemap/tile_map.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/assets/file_system.h"
#include "engine/platform/log.h"

namespace engine {
namespace {

// Points the process-wide file system at our fixtures for one test, then puts it back.
class TileMapTest : public ::testing::Test {
  protected:
    // The old paths must be read before they are replaced, or TearDown would restore the fixture
    // folders and later tests in the process would search there. Two roots are set, our own
    // fixtures and the tiled ones, so the tests name maps relative to either.
    void SetUp() override {
        saved_ = files().searchPaths();
        files().setSearchPaths({std::string(OUTBREAK_SOURCE_DIR) + "/tests/engine/tilemap/fixtures",
                                std::string(OUTBREAK_FIXTURES_DIR) + "/tiled"});
    }
    void TearDown() override { files().setSearchPaths(saved_); }
    std::vector<std::string> saved_;
};

// Covers the layers' two lives: as ordinary child nodes, with a z order that starts at the layer
// index, and as map layers found by name or index. The second half changes the node side and
// checks that the lookups still hold.
TEST_F(TileMapTest, LayersAreChildrenAtTheirIndex) {
    RefPtr<TileMap> map = TileMap::create("objects.tmx");
    ASSERT_TRUE(map);
    EXPECT_EQ(map->fileName(), "objects.tmx");
    EXPECT_EQ(map->mapSize(), (Size{4, 3}));
    EXPECT_EQ(map->tileSize(), (Size{10, 10}));
    // Map size times tile size: 4 * 10 by 3 * 10.
    EXPECT_EQ(map->contentSize(), (Size{40, 30}));
    EXPECT_EQ(map->properties().valueForKey("music"), "level1");
    ASSERT_EQ(map->layerCount(), 2);
    ASSERT_EQ(map->childCount(), 2u);
    TileLayer* back = map->layerNamed("back");
    TileLayer* front = map->layerNamed("front");
    ASSERT_TRUE(back && front);
    EXPECT_EQ(back->zOrder(), 0);
    EXPECT_EQ(front->zOrder(), 1);
    EXPECT_EQ(front->layerIndex(), 1);
    EXPECT_EQ(map->layerAt(1), front);
    EXPECT_EQ(back->tileGidAt(3, 0), 4u);
    // The node reports flip flags shifted down from the top four bits of the stored gid, so a
    // horizontal flip, 0x80000000, reads as 8.
    EXPECT_EQ(back->tileFlagsAt(0, 2), tmx::kFlipHorizontal >> 28);
    EXPECT_EQ(front->tileGidAt(3, 2), 4u);
    EXPECT_EQ(front->contentSize(), (Size{40, 30}));
    EXPECT_EQ(back->properties().floatForKey("speed"), 0.5f);
    EXPECT_EQ(back->tilesets().size(), 1u);

    // The game lifts a layer over what it places on the map; the layer keeps its index.
    RefPtr<Node> hero = makeRef<Node>();
    map->addChild(hero, 4);
    // Order 5 lifts the layer over the hero at 4 and the front layer at 1, so it must become the
    // last child. Looking up index 0 must still find it, which would fail if the index were taken
    // from the child order.
    map->reorderChild(back, 5);
    EXPECT_EQ(back->zOrder(), 5);
    EXPECT_EQ(map->children().back().get(), back);
    EXPECT_EQ(map->layerAt(0), back);
    EXPECT_EQ(map->layerNamed("back"), back);

    back->setSmoothSampling(true);
    EXPECT_TRUE(back->smoothSampling());
    EXPECT_FALSE(front->smoothSampling());

    // The variable is a plain pointer and holds no reference, so after the removal the checks ask
    // the map and never read through it. Index 1 must turn null instead of passing to another
    // child.
    map->removeChild(front);
    EXPECT_EQ(map->layerNamed("front"), nullptr);
    EXPECT_EQ(map->layerAt(1), nullptr);
}

// The test's only reference to the map ends with the inner block, while the group is held by its
// own reference. The objects must therefore stay readable without the map.
TEST_F(TileMapTest, ObjectGroupsOutliveTheirMap) {
    RefPtr<ObjectGroup> kept;
    {
        RefPtr<TileMap> map = TileMap::create("objects.tmx");
        ASSERT_TRUE(map);
        EXPECT_EQ(map->objectGroups().size(), 2u);
        EXPECT_EQ(map->objectGroupNamed("missing"), nullptr);
        kept = map->objectGroupNamed("zuobiao1");
        ASSERT_TRUE(kept);
    }
    ASSERT_EQ(kept->objects().size(), 4u);
    const PropertyMap& first = kept->objects()[0];
    EXPECT_EQ(first.intForKey("id"), 19);
    EXPECT_EQ(first.floatForKey("max"), 120.5f);
    // An absent key reads as 0 or as empty text, so callers cannot tell it from a key that holds
    // just that.
    EXPECT_EQ(first.intForKey("missing"), 0);
    EXPECT_EQ(first.valueForKey("missing"), "");
    EXPECT_EQ(kept->objectNamed("nobody"), nullptr);
}

TEST_F(TileMapTest, ExternalTilesetsAreFoundThroughTheSearchPaths) {
    // Created before the load so that a failed assertion can print the first logged reason.
    LogCapture capture;
    RefPtr<TileMap> map = TileMap::create("derived/desert_zstd.tmx");
    ASSERT_TRUE(map) << (capture.lines().empty() ? "" : capture.lines()[0]);
    ASSERT_EQ(map->tilesets().size(), 1u);
    // The map lies in derived/ and its tileset one folder up; the resolved name comes out without
    // the folder step, so the same search paths can find it.
    EXPECT_EQ(map->tilesets()[0].source, "desert.tsx");
    EXPECT_EQ(map->tilesets()[0].image, "tmw_desert_spacing.png");  // an asset name, found like the map
    EXPECT_EQ(map->layerNamed("Ground")->tileGidAt(0, 0), 30u);
}

// Three ways to fail: no such file, layer data that inflates too far, and an orientation that is
// not read. Each must end in null and a single line naming the map as the caller wrote it.
TEST_F(TileMapTest, MissingOrBrokenMapsAreNullWithOneLine) {
    for (const char* name : {"Tile/no_such_map.tmx", "zlib_bomb.tmx", "hexagonal-mini.tmx"}) {
        // A new capture for each name keeps the count of one from including lines of the previous
        // map.
        LogCapture capture;
        EXPECT_EQ(TileMap::create(name), nullptr) << name;
        ASSERT_EQ(capture.lines().size(), 1u) << name;
        EXPECT_NE(capture.lines()[0].find(name), std::string::npos) << capture.lines()[0];
    }
}

TEST_F(TileMapTest, DescribesItselfForTheSceneDump) {
    RefPtr<TileMap> map = TileMap::create("objects.tmx");
    ASSERT_TRUE(map);
    // Switched on before the dump, so the true expected below has to come from the live node.
    map->layerNamed("front")->setSmoothSampling(true);
    nlohmann::json dump = dumpTree(*map);
    EXPECT_EQ(dump["kind"], "TileMap");
    EXPECT_EQ(dump["file"], "objects.tmx");
    EXPECT_EQ(dump["tilesWide"], 4);
    EXPECT_EQ(dump["objectGroups"][1]["name"], "zuobiao1");
    EXPECT_EQ(dump["objectGroups"][1]["objects"], 4);
    ASSERT_EQ(dump["children"].size(), 2u);
    EXPECT_EQ(dump["children"][1]["kind"], "TileLayer");
    EXPECT_EQ(dump["children"][1]["name"], "front");
    EXPECT_EQ(dump["children"][1]["smoothSampling"], true);
    EXPECT_EQ(dump["children"][1]["tilesUsed"], 1);
}

}  // namespace
}  // namespace engine
