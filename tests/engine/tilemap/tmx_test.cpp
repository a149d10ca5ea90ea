// The TMX reader against real editor maps, our own small maps, and hostile files.
#include "engine/tilemap/tmx.h"

#include <gtest/gtest.h>
#include <zstd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/platform/log.h"

namespace engine::tmx {
namespace {

// Both roots end in a slash because the tests append file names directly. These are full paths for
// loadMap; no search paths are set up here.
const std::string kTiled = std::string(OUTBREAK_FIXTURES_DIR) + "/tiled/";
const std::string kOwn = std::string(OUTBREAK_SOURCE_DIR) + "/tests/engine/tilemap/fixtures/";

// Turns each text line into one row of whitespace-separated numbers, so "1 2 3" gives {1, 2, 3}.
// Reading a row stops at the first thing that is not a number, and blank lines add no row. A file
// that cannot be opened gives an empty table, so callers must check the size before indexing.
std::vector<std::vector<uint32_t>> readGidTable(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::vector<uint32_t>> rows;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::vector<uint32_t> row;
        uint32_t v;
        while (s >> v) row.push_back(v);
        if (!row.empty()) rows.push_back(row);
    }
    return rows;
}

// One plain-text table is the reference for five files holding the same map, so a fault in a
// single decoder shows up as a mismatch in that file alone.
TEST(TmxReader, DesertDecodesTheSameInEveryEncoding) {
    auto expected = readGidTable(kTiled + "derived/desert_gids.txt");
    // Must stop the test on failure: the loops below index 40 rows without looking at the size
    // again. The check on each row's length does the same for the columns.
    ASSERT_EQ(expected.size(), 40u);
    for (const char* file : {"desert.tmx", "derived/desert_csv.tmx", "derived/desert_base64_uncompressed.tmx",
                             "derived/desert_gzip.tmx", "derived/desert_zstd.tmx"}) {
        LogCapture capture;
        auto map = loadMap(kTiled + file);
        ASSERT_TRUE(map) << file;
        // A map that loads must also load silently; a warning here counts as a failure.
        EXPECT_TRUE(capture.lines().empty()) << file;
        EXPECT_EQ(map->width, 40);
        EXPECT_EQ(map->tileWidth, 32);
        ASSERT_EQ(map->layers.size(), 1u) << file;
        const TileLayer& ground = map->layers[0];
        EXPECT_EQ(ground.name, "Ground");
        for (int y = 0; y < 40; ++y) {
            ASSERT_EQ(expected[y].size(), 40u);
            for (int x = 0; x < 40; ++x)
                ASSERT_EQ(ground.gidAt(x, y), expected[y][x]) << file << " at " << x << "," << y;
        }
        // The external tileset is found next to the map (or one folder up for the derived maps).
        ASSERT_EQ(map->tilesets.size(), 1u);
        EXPECT_EQ(map->tilesets[0].name, "Desert");
        EXPECT_EQ(map->tilesets[0].gidCount, 48u);
        EXPECT_EQ(map->tilesets[0].spacing, 1);
    }
}

// The tileset gives no tile count, so the reader has to work it out from the image size: 192 / 24
// = 8 columns, and 217 / 24 = 9 rows with one left over that makes no further row.
TEST(TmxReader, EmbeddedTilesetWithoutCountIsMeasuredFromItsImage) {
    auto map = loadMap(kTiled + "sewers.tmx");
    ASSERT_TRUE(map);
    ASSERT_EQ(map->layers.size(), 2u);
    EXPECT_EQ(map->layers[0].name, "Bottom");
    EXPECT_EQ(map->layers[1].name, "Top");
    EXPECT_FLOAT_EQ(map->layers[1].opacity, 0.49f);
    ASSERT_EQ(map->tilesets.size(), 1u);
    // An empty source marks a tileset written inside the map itself.
    EXPECT_EQ(map->tilesets[0].source, "");
    EXPECT_EQ(map->tilesets[0].gidCount, 8u * 9u);  // 192 x 217 image of 24-point tiles
}

TEST(TmxReader, TilePropertiesAndUnknownTileCount) {
    auto map = loadMap(kTiled + "oblique_walls.tmx");
    ASSERT_TRUE(map);
    EXPECT_EQ(map->layers.size(), 3u);
    const Tileset& t = map->tilesets.at(0);
    EXPECT_EQ(t.gidCount, 0u);  // no count and no image size: bounded by nothing but the next tileset
    ASSERT_TRUE(t.tile(13));
    EXPECT_EQ(t.tile(13)->properties.valueForKey("door"), "true");
    // Only tiles with an entry of their own in the file are found; for others the lookup gives
    // null, so callers must check before reading properties.
    EXPECT_EQ(t.tile(12), nullptr);
}

TEST(TmxReader, ImageCollectionAndTileObjects) {
    auto map = loadMap(kTiled + "forest/forest.tmx");
    ASSERT_TRUE(map);
    const Tileset& t = map->tilesets.at(0);
    // Zero columns goes with a collection in which each tile brings its own image, so there is no
    // grid to compute a count from. The count has to cover the highest id instead: 0 to 13 makes
    // 14, gaps included.
    EXPECT_EQ(t.columns, 0);
    EXPECT_EQ(t.gidCount, 14u);  // ids run to 13 although only 7 tiles are left
    ASSERT_TRUE(t.tile(13));
    EXPECT_EQ(t.tile(13)->width, 25);
    EXPECT_EQ(t.tile(13)->image,
              (std::filesystem::path(kTiled) / "forest/squirrel.png").lexically_normal().generic_string());
    const ObjectGroup* characters = map->objectGroupNamed("characters");
    ASSERT_TRUE(characters);
    ASSERT_EQ(characters->objects.size(), 1u);
    const PropertyMap& squirrel = characters->objects[0];
    // A tile object's y is already its bottom edge: 256 - 160.
    EXPECT_EQ(squirrel.floatForKey("y"), 96.0f);
    EXPECT_EQ(squirrel.intForKey("gid"), 14);
    EXPECT_EQ(map->objectGroups.size(), 4u);
    EXPECT_EQ(map->objectGroups[0].name, "bg0");  // groups keep file order around the tile layer
}

// Object positions are turned from the file's downward y to an upward one, measured from the map's
// bottom edge. The map is 752 high.
TEST(TmxReader, ObjectsOfAnRpgMap) {
    auto map = loadMap(kTiled + "rpg/island.tmx");
    ASSERT_TRUE(map);
    EXPECT_EQ(map->layers.size(), 3u);
    const ObjectGroup* objects = map->objectGroupNamed("Objects");
    ASSERT_TRUE(objects);
    ASSERT_EQ(objects->objects.size(), 3u);
    const PropertyMap& start = objects->objects[0];
    EXPECT_EQ(start.valueForKey("name"), "Starting Point");
    EXPECT_EQ(start.valueForKey("type"), "start");
    EXPECT_EQ(start.valueForKey("shape"), "point");
    // A point has no height, so only its y is taken from the map height: about 280.333. The
    // comparison allows for rounding because 471.667 has no exact binary form.
    EXPECT_FLOAT_EQ(start.floatForKey("y"), 752.0f - 471.667f);
    const PropertyMap& exit = objects->objects[1];
    // For a rectangle the height comes off as well, which gives its bottom edge: 752 - 208 - 48 =
    // 496.
    EXPECT_FLOAT_EQ(exit.floatForKey("y"), 752.0f - 208.0f - 48.0f);
}

// Covers objects that take values from a template, gids with flip bits, and custom properties.
// Objects are found by comparing their id as text, and the pointers lead into the map's own
// groups, so they are good only while the map lives.
TEST(TmxReader, TemplatesFlipFlagsAndTypedProperties) {
    auto map = loadMap(kTiled + "sticker-knight/map/sandbox.tmx");
    ASSERT_TRUE(map);
    EXPECT_EQ(map->objectGroups.size(), 11u);
    size_t total = 0;
    for (const auto& g : map->objectGroups) total += g.objects.size();
    EXPECT_EQ(total, 114u);
    EXPECT_EQ(map->backgroundColor, "#27b99a");

    const ObjectGroup* game = map->objectGroupNamed("game");
    ASSERT_TRUE(game);
    const PropertyMap* hero = nullptr;
    for (const auto& o : game->objects)
        if (o.valueForKey("id") == "58") hero = &o;
    ASSERT_TRUE(hero);
    // Inherited from templates/hero.tx; the instance gives x and y only.
    EXPECT_EQ(hero->valueForKey("name"), "hero");
    EXPECT_EQ(hero->valueForKey("type"), "hero");
    EXPECT_EQ(hero->intForKey("gid"), 22);
    EXPECT_EQ(hero->floatForKey("width"), 128.0f);
    EXPECT_EQ(hero->floatForKey("x"), 45.0f);
    // The hero has a gid and so counts as a tile object: its height of 128 is not subtracted, and
    // y is 1440 - 979.5 = 460.5.
    EXPECT_EQ(hero->floatForKey("y"), 1440.0f - 979.5f);

    const PropertyMap* block = nullptr;
    for (const auto& o : game->objects)
        if (o.valueForKey("id") == "111") block = &o;
    ASSERT_TRUE(block);
    // Custom properties are read with the same calls as built-in attributes such as name or x.
    EXPECT_EQ(block->valueForKey("bodyType"), "dynamic");
    EXPECT_FLOAT_EQ(block->floatForKey("friction"), 0.45f);

    const ObjectGroup* clouds = map->objectGroupNamed("parallax clouds");
    ASSERT_TRUE(clouds);
    const PropertyMap& flipped = clouds->objects.at(1);  // gid 2147483655 = flipped horizontally, gid 7
    // The stored number is 0x80000007. The reader splits it: the low bits give gid 7, and the top
    // four bits, shifted down by 28, give the flags value 8. Without the split the gid would not
    // fit a signed int.
    EXPECT_EQ(flipped.intForKey("gid"), 7);
    EXPECT_EQ(flipped.intForKey("gidflags"), 8);

    const ObjectGroup* ground = map->objectGroupNamed("ground");
    ASSERT_TRUE(ground);
    const PropertyMap* floating = nullptr;
    for (const auto& o : ground->objects)
        if (o.valueForKey("id") == "4") floating = &o;
    ASSERT_TRUE(floating);
    EXPECT_EQ(floating->valueForKey("floating"), "true");  // typed values read as their text
    EXPECT_EQ(floating->intForKey("friction"), 1);
}

// Gid 0 means an empty cell and needs no tileset, so a layer of nothing but zeros is valid in a
// map that has none.
TEST(TmxReader, MapWithoutTilesetsAndAnAllZeroGzipLayer) {
    auto map = loadMap(kTiled + "tests-data/mapobject_gzip.tmx");
    ASSERT_TRUE(map);
    EXPECT_TRUE(map->tilesets.empty());
    ASSERT_EQ(map->layers.size(), 1u);
    // Empty cells are kept as entries, so the vector has one gid for every cell of the layer.
    EXPECT_EQ(map->layers[0].gids.size(), 8000u);
    const PropertyMap& warp = map->objectGroupNamed("Objects")->objects.at(0);
    EXPECT_EQ(warp.valueForKey("type"), "WARP");
    // Turned like the other rectangles: 2560 - 200 - 64 = 2296.
    EXPECT_EQ(warp.floatForKey("y"), 2560.0f - 200.0f - 64.0f);
}

// Maps we do not read are refused with one line that names the file and says why.
TEST(TmxReader, RefusesOtherOrientationsAndInfiniteMaps) {
    struct Case {
        std::string path;
        const char* why;
    };
    // The cases hold full paths because they come from both roots, and the same string is then
    // looked for in the log line.
    for (const auto& c : {Case{kTiled + "hexagonal-mini.tmx", "orientation \"hexagonal\" is not supported"},
                          Case{kOwn + "isometric.tmx", "orientation \"isometric\" is not supported"},
                          Case{kTiled + "tests-data/infinite_chunks_csv.tmx", "infinite maps"}}) {
        LogCapture capture;
        EXPECT_EQ(loadMap(c.path), nullptr) << c.path;
        ASSERT_EQ(capture.lines().size(), 1u) << c.path;
        EXPECT_NE(capture.lines()[0].find(c.path), std::string::npos) << capture.lines()[0];
        EXPECT_NE(capture.lines()[0].find(c.why), std::string::npos) << capture.lines()[0];
    }
}

// Each file is broken in one way, and the reader must answer with null and exactly one line that
// holds both the path and the reason. The second field of a case is only a part of the expected
// line, so the text around it may change.
TEST(TmxReader, HostileFilesGiveOneLineAndNull) {
    struct Case {
        const char* file;
        const char* why;
    };
    // The 16 bytes named by the two bomb cases are the exact size of a 2 x 2 layer at four bytes
    // per gid. That size is known before decompression, so the reader can stop as soon as the
    // output passes it.
    const Case cases[] = {
        {"truncated_base64.tmx", "base64 data is cut short"},
        {"truncated_zlib.tmx", "compressed data"},
        {"wrong_tile_count.tmx", "holds 3 tiles, expected 2 x 2 = 4"},
        {"unknown_compression.tmx", "unknown compression \"lzma\""},
        {"unknown_encoding.tmx", "unknown encoding \"hex\""},
        {"gid_beyond_tilesets.tmx", "gid 9 at tile (1, 1) belongs to no tileset"},
        {"zlib_bomb.tmx", "inflates to more than the layer's 16 bytes"},
        {"gzip_bomb.tmx", "inflates to more than the layer's 16 bytes"},
        {"empty.tmx", "not well-formed XML"},
        {"garbage.tmx", "not well-formed XML"},
        {"missing_tileset.tmx", "no_such_tileset.tsx cannot be read"},
        {"bad_object_number.tmx", "x=\"1e\" is not a number"},
        {"no_such_map.tmx", "cannot read the file"},
    };
    for (const auto& c : cases) {
        LogCapture capture;
        std::string path = kOwn + c.file;
        EXPECT_EQ(loadMap(path), nullptr) << c.file;
        ASSERT_EQ(capture.lines().size(), 1u) << c.file;
        EXPECT_NE(capture.lines()[0].find(path), std::string::npos) << capture.lines()[0];
        EXPECT_NE(capture.lines()[0].find(c.why), std::string::npos) << capture.lines()[0];
    }
}

// Packs three bytes into 24 bits and writes them as four six-bit letters. A short last group is
// filled with zero bits and marked with '=': the single byte 1 gives the values 0 and 16, so
// "AQ==". Empty input gives empty text.
std::string base64(const std::vector<uint8_t>& bytes) {
    static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t v = uint32_t{bytes[i]} << 16;
        if (i + 1 < bytes.size()) v |= uint32_t{bytes[i + 1]} << 8;
        if (i + 2 < bytes.size()) v |= bytes[i + 2];
        out += abc[(v >> 18) & 63];
        out += abc[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? abc[(v >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? abc[v & 63] : '=';
    }
    return out;
}

// Builds a 2 x 2 map whose one tileset covers gids 1 to 4, so valid data is exactly four gids or
// 16 bytes. Both arguments go into the XML as they are and must already be valid there; base64
// letters need no escaping.
std::string oneLayerMap(const std::string& dataAttributes, const std::string& data) {
    return "<map orientation=\"orthogonal\" width=\"2\" height=\"2\" tilewidth=\"8\" tileheight=\"8\">"
           "<tileset firstgid=\"1\" tilewidth=\"8\" tileheight=\"8\" tilecount=\"4\" columns=\"2\">"
           "<image source=\"t.png\"/></tileset><layer name=\"L\"><data " +
           dataAttributes + ">" + data + "</data></layer></map>";
}

TEST(TmxReader, ZstdIsBoundedToo) {
    // A megabyte of zeros shrinks to very little, so the input looks harmless by its size. The
    // buffer starts at the largest size zstd may need and is then cut to the length actually
    // written; leftover bytes would otherwise be encoded too.
    std::vector<uint8_t> zeros(1 << 20), packed(ZSTD_compressBound(zeros.size()));
    packed.resize(ZSTD_compress(packed.data(), packed.size(), zeros.data(), zeros.size(), 19));
    LogCapture capture;
    auto map =
        parseMap(oneLayerMap("encoding=\"base64\" compression=\"zstd\"", base64(packed)), "bomb.tmx", {});
    EXPECT_EQ(map, nullptr);
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_NE(capture.lines()[0].find("bomb.tmx"), std::string::npos);
    EXPECT_NE(capture.lines()[0].find("more than the layer's 16 bytes"), std::string::npos);

    // And sixteen bytes of zstd decode to the four gids.
    std::vector<uint8_t> gids = {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0}, small(64);
    small.resize(ZSTD_compress(small.data(), small.size(), gids.data(), gids.size(), 3));
    auto ok = parseMap(oneLayerMap("encoding=\"base64\" compression=\"zstd\"", base64(small)), "ok.tmx", {});
    ASSERT_TRUE(ok);
    // Each gid is four bytes, lowest first: 1, 0, 0, 0 reads as 1.
    EXPECT_EQ(ok->layers[0].gids, (std::vector<uint32_t>{1, 2, 3, 4}));
}

// The map also leaves out its orientation and must still load. Layer A sits inside a group and
// layer B outside it, yet both end up in one flat list in file order, and the unknown element
// between them is passed over.
TEST(TmxReader, OldXmlTileElementsAndGroupLayers) {
    std::string text =
        "<map width=\"2\" height=\"1\" tilewidth=\"8\" tileheight=\"8\">"
        "<tileset firstgid=\"1\" tilewidth=\"8\" tileheight=\"8\" tilecount=\"4\"><image "
        "source=\"t.png\"/></tileset>"
        "<group name=\"outer\"><layer name=\"A\"><data><tile gid=\"3\"/><tile/></data></layer>"
        "<unknown-element/><objectgroup name=\"G\"><object x=\"1\" y=\"2\" "
        "newattr=\"kept\"/></objectgroup></group>"
        "<layer name=\"B\"><data encoding=\"csv\">1,2</data></layer></map>";
    auto map = parseMap(text, "old.tmx", {});
    ASSERT_TRUE(map);
    ASSERT_EQ(map->layers.size(), 2u);
    EXPECT_EQ(map->layers[0].name, "A");
    // A tile element without a gid stands for an empty cell and still takes its place in the row.
    EXPECT_EQ(map->layers[0].gids, (std::vector<uint32_t>{3, 0}));
    EXPECT_EQ(map->layers[1].name, "B");
    ASSERT_TRUE(map->objectGroupNamed("G"));
    // Attributes the reader does not know stay readable by name instead of being dropped.
    EXPECT_EQ(map->objectGroupNamed("G")->objects[0].valueForKey("newattr"), "kept");
}

// Parses the same text twice, first with no reader and then with one that serves the tileset. Only
// the reader differs, so the first refusal must come from the external file.
TEST(TmxReader, ExternalFilesNeedAReader) {
    LogCapture capture;
    std::string text =
        "<map width=\"1\" height=\"1\" tilewidth=\"8\" tileheight=\"8\"><tileset firstgid=\"1\" "
        "source=\"a.tsx\"/>"
        "<layer name=\"L\"><data encoding=\"csv\">1</data></layer></map>";
    EXPECT_EQ(parseMap(text, "maps/m.tmx", {}), nullptr);
    // The tileset name is joined to the folder of the map's own path, which is why the line says
    // maps/a.tsx although the file says a.tsx.
    EXPECT_TRUE(capture.contains("tile map maps/m.tmx: external tileset maps/a.tsx cannot be read"));

    // Answers only to the fully joined path. If the parser asked for any other spelling, it would
    // get nothing and the map would fail to load.
    FileReader reader = [](const std::string& path) -> std::optional<std::string> {
        if (path != "maps/a.tsx") return std::nullopt;
        return std::string(
            "<tileset name=\"a\" tilewidth=\"8\" tileheight=\"8\" tilecount=\"1\">"
            "<image source=\"../art/a.png\"/></tileset>");
    };
    auto map = parseMap(text, "maps/m.tmx", reader);
    ASSERT_TRUE(map);
    EXPECT_EQ(map->tilesets[0].source, "maps/a.tsx");
    EXPECT_EQ(map->tilesets[0].image, "art/a.png");  // relative to the .tsx, as an asset name
}

// Values are stored as text and converted on each read, so one key can be read both as an int and
// as a float. Text that does not start with a number reads as zero, the same as a missing key.
TEST(PropertyMapTest, ReadsTextAsNumbersLikeTheCLibrary) {
    PropertyMap p;
    p.set("i", "42");
    p.set("f", "12.75");
    p.set("neg", "-3.5");
    p.set("word", "true");
    p.set("space", "  7");
    p.set("huge", "99999999999999");
    p.set("exp", "1e3");
    EXPECT_EQ(p.intForKey("i"), 42);
    EXPECT_EQ(p.intForKey("f"), 12);
    EXPECT_EQ(p.floatForKey("f"), 12.75f);
    // The fraction is cut off towards zero; rounding down would give -4.
    EXPECT_EQ(p.intForKey("neg"), -3);
    EXPECT_EQ(p.floatForKey("neg"), -3.5f);
    EXPECT_EQ(p.intForKey("word"), 0);
    EXPECT_EQ(p.floatForKey("word"), 0.0f);
    EXPECT_EQ(p.intForKey("space"), 7);
    // Too large for an int, so the result stops at the upper limit instead of wrapping round.
    EXPECT_EQ(p.intForKey("huge"), INT_MAX);
    EXPECT_EQ(p.floatForKey("exp"), 1000.0f);
    EXPECT_EQ(p.valueForKey("missing"), "");
    EXPECT_EQ(p.intForKey("missing"), 0);
    EXPECT_EQ(p.floatForKey("missing"), 0.0f);
    p.set("i", "43");  // replaces in place
    EXPECT_EQ(p.entries().front(), (std::pair<std::string, std::string>{"i", "43"}));
    // Still the seven keys set at the top: setting "i" again added no second entry.
    EXPECT_EQ(p.size(), 7u);
}

}  // namespace
}  // namespace engine::tmx
