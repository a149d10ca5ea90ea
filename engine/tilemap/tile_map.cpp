/*
 * Turns a tile map file into scene nodes. TileMap::create() finds, reads and parses the file, then
 * hands the result to createWithMap(), which adds one TileLayer child per tile layer and keeps the
 * object groups in a list beside them. The layers share one read-only tileset vector with the map
 * node, while each holds its own copy of its gids and flags. Lookups by name or index search these
 * children and groups and return null when nothing matches.
 */
#include "engine/tilemap/tile_map.h"

#include <nlohmann/json.hpp>

#include "engine/assets/file_system.h"
#include "engine/platform/log.h"

namespace engine {

// --- TileLayer ---------------------------------------------------------------------------------

RefPtr<TileLayer> TileLayer::create(const tmx::TileLayer& layer, int index,
                                    std::shared_ptr<const std::vector<tmx::Tileset>> tilesets,
                                    Size tileSize) {
    RefPtr<TileLayer> node = makeRef<TileLayer>();
    node->name_ = layer.name;
    node->index_ = index;
    node->width_ = layer.width;
    node->height_ = layer.height;
    node->tileSize_ = tileSize;
    node->gids_ = layer.gids;
    node->flags_ = layer.flags;
    node->properties_ = layer.properties;
    node->tilesets_ = std::move(tilesets);
    node->setAnchorPoint(Vec2{0, 0});
    // The size is in the units of tileSize: 10 by 8 tiles of 32 by 32 give 320 by 256.
    node->setContentSize(Size{layer.width * tileSize.width, layer.height * tileSize.height});
    node->setVisible(layer.visible);
    // Adding 0.5 before the truncating cast rounds to the nearest step: 0.5 becomes 128, and 1.0
    // stays at 255.
    node->setOpacity(static_cast<uint8_t>(layer.opacity * 255.0f + 0.5f));
    return node;
}

uint32_t TileLayer::tileGidAt(int x, int y) const {
    // Outside the layer the answer is 0, the same as for an empty cell. The test must precede the
    // casts below, which would turn a negative coordinate into a huge index.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    // Cells are stored row by row: in a layer 10 tiles wide, x 3 and y 2 is element 23.
    return gids_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
}

uint8_t TileLayer::tileFlagsAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    // Flags use the same cell order as gids_, so one index serves both arrays.
    return flags_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
}

void TileLayer::describe(nlohmann::json& out) const {
    Node::describe(out);
    out["name"] = name_;
    out["layerIndex"] = index_;
    out["tilesWide"] = width_;
    out["tilesHigh"] = height_;
    out["smoothSampling"] = smooth_;
    size_t used = 0;
    // Each comparison adds 0 or 1, which counts the cells whose gid is not 0.
    for (uint32_t g : gids_) used += g != 0;
    out["tilesUsed"] = used;
}

// --- ObjectGroup -------------------------------------------------------------------------------

const PropertyMap* ObjectGroup::objectNamed(const std::string& name) const {
    // The first match wins when names repeat. The pointer leads into objects_, so it must not
    // outlive the group.
    for (const auto& o : objects_)
        if (o.valueForKey("name") == name) return &o;
    return nullptr;
}

// --- TileMap -----------------------------------------------------------------------------------

RefPtr<TileMap> TileMap::create(const std::string& fileName) {
    std::string path = files().fullPath(fileName);
    if (path.empty()) {
        logWarning("tile map %s: not found in the search paths", fileName.c_str());
        return nullptr;
    }
    auto bytes = FileSystem::readFile(path);
    if (!bytes) {
        logWarning("tile map %s: cannot read %s", fileName.c_str(), path.c_str());
        return nullptr;
    }
    // External tilesets and templates are asset names too ("Tile/sets/a.tsx" for "sets/a.tsx" in
    // "Tile/0_0.tmx"), found through the same search paths.
    tmx::FileReader reader = [](const std::string& name) -> std::optional<std::string> {
        std::string full = files().fullPath(name);
        if (full.empty()) return std::nullopt;
        auto data = FileSystem::readFile(full);
        if (!data) return std::nullopt;
        return std::string(data->begin(), data->end());
    };
    // The view does not copy, so bytes has to stay alive during the parse. The parser gets the
    // asset name rather than the full path, because names of external files are worked out from it
    // and looked up again by the reader.
    auto map = tmx::parseMap(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
                             fileName, reader);
    if (!map) return nullptr;
    return createWithMap(*map);
}

RefPtr<TileMap> TileMap::createWithMap(const tmx::Map& map) {
    RefPtr<TileMap> node = makeRef<TileMap>();
    node->fileName_ = map.fileName;
    node->mapSize_ = Size{static_cast<float>(map.width), static_cast<float>(map.height)};
    node->tileSize_ = Size{static_cast<float>(map.tileWidth), static_cast<float>(map.tileHeight)};
    node->properties_ = map.properties;
    // One copy is made here and shared by pointer. A layer that outlives the map node still keeps
    // its tilesets alive, and the parsed map can be discarded after this call.
    node->tilesets_ = std::make_shared<const std::vector<tmx::Tileset>>(map.tilesets);
    node->setAnchorPoint(Vec2{0, 0});
    node->setContentSize(Size{static_cast<float>(map.pixelWidth()), static_cast<float>(map.pixelHeight())});
    node->layerCount_ = static_cast<int>(map.layers.size());
    for (size_t i = 0; i < map.layers.size(); ++i) {
        // The position in the file becomes the layer's index, which layerNamed() and layerAt()
        // rely on later.
        int index = static_cast<int>(i);
        node->addChild(TileLayer::create(map.layers[i], index, node->tilesets_, node->tileSize_), index);
    }
    for (const auto& g : map.objectGroups) node->groups_.push_back(makeRef<ObjectGroup>(g));
    return node;
}

TileLayer* TileMap::layerNamed(const std::string& name) const {
    TileLayer* best = nullptr;
    for (const auto& child : children()) {
        auto* layer = dynamic_cast<TileLayer*>(child.get());
        // When several layers share a name, the lowest index wins whatever the order of the
        // children: with matches at 4 and 1, the layer at 1 is returned. Children that are not
        // tile layers fail the cast and are skipped.
        if (layer && layer->layerName() == name && (!best || layer->layerIndex() < best->layerIndex()))
            best = layer;
    }
    return best;
}

TileLayer* TileMap::layerAt(int index) const {
    for (const auto& child : children()) {
        auto* layer = dynamic_cast<TileLayer*>(child.get());
        // Compares the stored index, not the place among the children, so other child nodes do not
        // shift the numbering.
        if (layer && layer->layerIndex() == index) return layer;
    }
    return nullptr;
}

ObjectGroup* TileMap::objectGroupNamed(const std::string& name) const {
    for (const auto& g : groups_)
        if (g->groupName() == name) return g.get();
    return nullptr;
}

void TileMap::describe(nlohmann::json& out) const {
    Node::describe(out);
    out["file"] = fileName_;
    out["tilesWide"] = mapSize_.width;
    out["tilesHigh"] = mapSize_.height;
    out["tileWidth"] = tileSize_.width;
    out["tileHeight"] = tileSize_.height;
    // The array is created before the loop, so a map without object groups still reports an empty
    // list.
    auto& groups = out["objectGroups"] = nlohmann::json::array();
    for (const auto& g : groups_)
        groups.push_back({{"name", g->groupName()}, {"objects", g->objects().size()}});
}

}  // namespace engine
