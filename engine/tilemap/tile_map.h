#pragma once
// The tile map as a node: the map read from a TMX file (see tmx.h), its tile layers as child
// nodes at z = their index, and its object groups as ordered lists of property maps. Everything
// the game places on a level (objects, monsters, the hero, effects) is added as a child of the
// TileMap at its own z, between and over the layers.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/tilemap/tmx.h"

namespace engine {

/// One tile layer of a TileMap: a node of the layer's size holding its gids. Owned by its map
/// (or whoever re-parents it); the tilesets it draws from are shared with the map.
class TileLayer : public Node {
  public:
    /// A layer node for the layer data of a map; `index` is its place among the map's tile layers.
    static RefPtr<TileLayer> create(const tmx::TileLayer& layer, int index,
                                    std::shared_ptr<const std::vector<tmx::Tileset>> tilesets, Size tileSize);

    const char* kind() const override { return "TileLayer"; }
    void describe(nlohmann::json& out) const override;

    /// The layer's name in the map file.
    const std::string& layerName() const { return name_; }
    /// The layer's place among the map's tile layers (0 = first in the file), whatever its z now.
    int layerIndex() const { return index_; }
    /// Size in tiles.
    int layerWidth() const { return width_; }
    /// Size in tiles.
    int layerHeight() const { return height_; }
    /// The tile size in points.
    Size tileSize() const { return tileSize_; }
    /// The gid at a tile (x right, y down from the top row, as in the editor); 0 outside or empty.
    uint32_t tileGidAt(int x, int y) const;
    /// The flip flags of a tile (tmx::kFlip... >> 28); 0 outside.
    uint8_t tileFlagsAt(int x, int y) const;
    /// Every gid, row by row from the top, flags cleared.
    const std::vector<uint32_t>& gids() const { return gids_; }
    /// The layer's custom properties.
    const PropertyMap& properties() const { return properties_; }
    /// The tilesets the gids refer to (shared with the map), by ascending firstGid.
    const std::vector<tmx::Tileset>& tilesets() const { return *tilesets_; }

    /// Smooth (linear, anti-aliased) sampling of the layer's tile textures; off by default.
    void setSmoothSampling(bool on) { smooth_ = on; }
    /// True when the layer's textures are sampled smoothly.
    bool smoothSampling() const { return smooth_; }

  private:
    std::string name_;
    int index_ = 0;
    int width_ = 0, height_ = 0;
    Size tileSize_;
    std::vector<uint32_t> gids_;
    std::vector<uint8_t> flags_;
    PropertyMap properties_;
    std::shared_ptr<const std::vector<tmx::Tileset>> tilesets_;
    bool smooth_ = false;
};

/// One object group of a map: its objects in file order, each a property map with the bottom-left
/// corner in map points, y up. Reference counted, so the game may keep a group after its map goes.
class ObjectGroup : public Ref {
  public:
    /// A group holding a copy of the group data.
    explicit ObjectGroup(const tmx::ObjectGroup& group)
        : name_(group.name), properties_(group.properties), objects_(group.objects) {}
    /// The group's name in the map file.
    const std::string& groupName() const { return name_; }
    /// The group's custom properties.
    const PropertyMap& properties() const { return properties_; }
    /// The objects in file order.
    const std::vector<PropertyMap>& objects() const { return objects_; }
    /// The first object whose "name" is the given one, or null.
    const PropertyMap* objectNamed(const std::string& name) const;

  private:
    std::string name_;
    PropertyMap properties_;
    std::vector<PropertyMap> objects_;
};

/// A tile map node. Its content size is the map in points; its children are the TileLayers at
/// z = layer index, plus whatever the game adds.
class TileMap : public Node {
  public:
    /// Reads a TMX file through the search paths of engine::files(). Null, after one log line
    /// naming the file, when it is missing or cannot be used.
    static RefPtr<TileMap> create(const std::string& fileName);
    /// A map node for map data already read (tests, generated maps).
    static RefPtr<TileMap> createWithMap(const tmx::Map& map);

    const char* kind() const override { return "TileMap"; }
    void describe(nlohmann::json& out) const override;

    /// The name the map was read under.
    const std::string& fileName() const { return fileName_; }
    /// Size in tiles (width, height).
    Size mapSize() const { return mapSize_; }
    /// Size of one tile in points.
    Size tileSize() const { return tileSize_; }
    /// The map's custom properties.
    const PropertyMap& properties() const { return properties_; }
    /// The tilesets of the map, by ascending firstGid.
    const std::vector<tmx::Tileset>& tilesets() const { return *tilesets_; }

    /// The child tile layer of that name (the first in the file when names repeat), or null.
    TileLayer* layerNamed(const std::string& name) const;
    /// The child tile layer with that index in the file, or null (also once it was removed).
    TileLayer* layerAt(int index) const;
    /// The tile layers read from the file.
    int layerCount() const { return layerCount_; }

    /// The object group of that name (the first when names repeat), or null.
    ObjectGroup* objectGroupNamed(const std::string& name) const;
    /// All object groups in file order.
    const RefArray<ObjectGroup>& objectGroups() const { return groups_; }

  private:
    std::string fileName_;
    Size mapSize_;
    Size tileSize_;
    PropertyMap properties_;
    std::shared_ptr<const std::vector<tmx::Tileset>> tilesets_;
    int layerCount_ = 0;
    RefArray<ObjectGroup> groups_;
};

}  // namespace engine
