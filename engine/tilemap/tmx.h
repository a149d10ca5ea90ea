#pragma once
// Reader of Tiled's TMX tile maps into plain data, with no dependency on the node tree (the
// TileMap node, tmxdump and the fuzz target are built on it). Orthogonal, finite maps only.
//
// Object coordinates are converted once, here: Tiled stores an object's y from the top of the
// map, y down, while the game works with the bottom-left corner of the object, y up. A rectangle's
// y is its top edge (y_up = map pixel height - y - height); a tile object (one with a gid) is
// anchored at its bottom-left corner already (y_up = map pixel height - y). Rotation is kept as
// an attribute and not applied.
//
// Every failure is one log line naming the file, and the loader returns null: a map with broken
// layer data, an unknown encoding or compression, a gid outside every tileset, a missing external
// tileset or template, or data that inflates beyond its layer's size is refused as a whole.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

/// An ordered list of text values by key: one map object, or the custom properties of a map,
/// layer or tileset. Every value is text; missing keys read as "" or 0.
class PropertyMap {
  public:
    /// Sets a key; an existing key keeps its place and takes the new value.
    void set(std::string_view key, std::string value);
    /// Appends a key known not to be present yet (no search).
    void add(std::string_view key, std::string value);
    /// True when the key is present.
    bool has(std::string_view key) const { return find(key) != nullptr; }
    /// The text of a key, or null when the key is missing.
    const std::string* find(std::string_view key) const;
    /// The text of a key; "" when the key is missing.
    const std::string& valueForKey(std::string_view key) const;
    /// The leading integer of a key's text (like atoi, clamped to int); 0 when missing or not a number.
    int intForKey(std::string_view key) const;
    /// The leading number of a key's text (like atof); 0 when missing, not a number or not finite.
    float floatForKey(std::string_view key) const;
    /// The entries in the order they were first set.
    const std::vector<std::pair<std::string, std::string>>& entries() const { return entries_; }
    /// Number of keys.
    size_t size() const { return entries_.size(); }
    /// True when there is no key.
    bool empty() const { return entries_.empty(); }

    /// Makes room for that many keys.
    void reserve(size_t n) { entries_.reserve(n); }

  private:
    std::vector<std::pair<std::string, std::string>> entries_;
};

/// The leading integer of a text, as PropertyMap::intForKey reads it.
int parseLeadingInt(std::string_view text);
/// The leading number of a text, as PropertyMap::floatForKey reads it.
float parseLeadingFloat(std::string_view text);

namespace tmx {

/// Flag bits Tiled keeps in the top of a gid; cleared from every stored gid.
inline constexpr uint32_t kFlipHorizontal = 0x80000000u;
inline constexpr uint32_t kFlipVertical = 0x40000000u;
inline constexpr uint32_t kFlipDiagonal = 0x20000000u;
inline constexpr uint32_t kRotateHex120 = 0x10000000u;
inline constexpr uint32_t kFlagMask = 0xF0000000u;

/// Tiles in one layer at most (a 2048 x 2048 map); larger layers are refused before decoding.
inline constexpr int64_t kMaxLayerTiles = int64_t{1} << 22;
/// Tiles over all layers of a map at most.
inline constexpr int64_t kMaxMapTiles = int64_t{1} << 24;
/// Nesting of group layers at most.
inline constexpr int kMaxGroupDepth = 32;

/// One tileset of a map, embedded or read from a .tsx file. Paths named inside a file are
/// resolved against that file's own path, which for a map read through the search paths is its
/// asset name: "sets/a.tsx" in "Tile/0_0.tmx" becomes the asset name "Tile/sets/a.tsx".
struct Tileset {
    /// A tile with its own data: an image (image-collection tilesets) and/or properties.
    struct Tile {
        int id = 0;                 ///< local tile id
        std::string image;          ///< image path resolved like the map's name ("" when none)
        int width = 0, height = 0;  ///< the tile's image (or sub-rectangle) size, 0 when not given
        PropertyMap properties;     ///< custom properties of the tile
    };

    uint32_t firstGid = 1;    ///< first global id of this tileset in the map
    std::string name;         ///< the tileset's name
    std::string source;       ///< the .tsx path resolved like the map's name; "" when embedded
    int tileWidth = 0;        ///< tile size in pixels
    int tileHeight = 0;       ///< tile size in pixels
    int spacing = 0;          ///< pixels between tiles in the image
    int margin = 0;           ///< pixels around the tiles in the image
    int tileCount = 0;        ///< tiles as declared (or derived from the image size); 0 when unknown
    int columns = 0;          ///< tile columns; 0 for an image collection
    std::string image;        ///< the sheet's image resolved like the map's name; "" for collections
    int imageWidth = 0;       ///< the sheet's declared size, 0 when not given
    int imageHeight = 0;      ///< the sheet's declared size, 0 when not given
    std::vector<Tile> tiles;  ///< tiles with their own data, by ascending id
    PropertyMap properties;   ///< custom properties of the tileset
    /// Global ids this tileset covers from firstGid (0 = unknown: everything up to the next tileset).
    uint32_t gidCount = 0;

    /// The tile with its own data of that local id, or null.
    const Tile* tile(int id) const;
};

/// One tile layer: gids row by row from the top-left, flags cleared.
struct TileLayer {
    std::string name;            ///< the layer's name
    int id = 0;                  ///< the layer's id (0 in old files)
    int width = 0;               ///< size in tiles
    int height = 0;              ///< size in tiles
    bool visible = true;         ///< shown in the editor
    float opacity = 1.0f;        ///< 0..1
    PropertyMap properties;      ///< custom properties of the layer
    std::vector<uint32_t> gids;  ///< width * height gids without flag bits, row 0 = top row
    std::vector<uint8_t> flags;  ///< per cell, the flag bits of the gid shifted down by 28

    /// The gid at a tile position (x right, y down from the top row); 0 outside the layer.
    uint32_t gidAt(int x, int y) const;
};

/// One object group: its objects as ordered property maps in file order.
struct ObjectGroup {
    std::string name;        ///< the group's name
    int id = 0;              ///< the group's layer id (0 in old files)
    bool visible = true;     ///< shown in the editor
    PropertyMap properties;  ///< custom properties of the group
    /// One map per object: its attributes (id, name, type, x, y, width, height, gid, rotation ...)
    /// with x/y converted to the bottom-left corner, y up; then its custom properties, which win
    /// over attributes of the same name (the game keeps its own "id" and "type" as properties).
    std::vector<PropertyMap> objects;
};

/// A whole map.
struct Map {
    std::string fileName;                   ///< the name the map was read under
    std::string orientation;                ///< always "orthogonal"
    int width = 0;                          ///< size in tiles
    int height = 0;                         ///< size in tiles
    int tileWidth = 0;                      ///< tile size in pixels (= map points)
    int tileHeight = 0;                     ///< tile size in pixels (= map points)
    std::string backgroundColor;            ///< as written, "" when none
    PropertyMap properties;                 ///< custom properties of the map
    std::vector<Tileset> tilesets;          ///< by ascending firstGid
    std::vector<TileLayer> layers;          ///< tile layers in drawing order (groups flattened)
    std::vector<ObjectGroup> objectGroups;  ///< object groups in file order (groups flattened)

    /// Width in pixels (tiles x tile width).
    int pixelWidth() const { return width * tileWidth; }
    /// Height in pixels (tiles x tile height).
    int pixelHeight() const { return height * tileHeight; }
    /// The first tile layer of that name, or null.
    const TileLayer* layerNamed(std::string_view name) const;
    /// The first object group of that name, or null.
    const ObjectGroup* objectGroupNamed(std::string_view name) const;
    /// The tileset a gid (flags cleared) belongs to, or null.
    const Tileset* tilesetForGid(uint32_t gid) const;
};

/// Reads a referenced file (external tileset, template) by its path; nullopt when it cannot be read.
using FileReader = std::function<std::optional<std::string>(const std::string& path)>;

/// Reads files from the disk by the path as given (no search paths, no log line).
FileReader diskReader();

/// Parses TMX text. `fileName` names the map in log lines and anchors relative paths of external
/// tilesets and templates, which are read through `reader` (an empty reader refuses them all).
/// Null (and one log line naming the file) when the map cannot be used.
std::unique_ptr<Map> parseMap(std::string_view text, const std::string& fileName, const FileReader& reader);

/// Reads and parses the TMX file at a path, external files resolved relative to it on the disk.
std::unique_ptr<Map> loadMap(const std::string& path);

}  // namespace tmx
}  // namespace engine
