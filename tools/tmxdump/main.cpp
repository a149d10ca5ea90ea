// tmxdump FILE.tmx: prints a tile map as the engine reads it, as JSON (map and tile sizes, every
// tile layer's gids row by row, every object group's objects with converted coordinates). Exits
// with 1 after the reader's log line when the map cannot be read, 2 on wrong usage.
#include <cstdio>
#include <nlohmann/json.hpp>

#include "engine/tilemap/tmx.h"

namespace {

using Json = nlohmann::ordered_json;

// Starting from an explicit object makes an empty property set print as {}; a default Json would
// print null. Should a key occur twice, the later value replaces the earlier one.
Json propertiesJson(const engine::PropertyMap& properties) {
    Json out = Json::object();
    for (const auto& [k, v] : properties.entries()) out[k] = v;
    return out;
}

// The ordered Json type prints keys in the order they are assigned here, so moving a line changes
// the output.
Json mapJson(const engine::tmx::Map& map) {
    Json out;
    out["file"] = map.fileName;
    out["orientation"] = map.orientation;
    out["width"] = map.width;
    out["height"] = map.height;
    out["tilewidth"] = map.tileWidth;
    out["tileheight"] = map.tileHeight;
    out["pixelwidth"] = map.pixelWidth();
    out["pixelheight"] = map.pixelHeight();
    out["properties"] = propertiesJson(map.properties);
    // As with the layers and groups below, an explicit array makes an empty list print as []
    // instead of null.
    Json tilesets = Json::array();
    for (const auto& t : map.tilesets) {
        // A braced list made up only of pairs that start with a string becomes a JSON object, not
        // a nested array.
        tilesets.push_back({{"firstgid", t.firstGid},
                            {"name", t.name},
                            {"source", t.source},
                            {"tilewidth", t.tileWidth},
                            {"tileheight", t.tileHeight},
                            {"tilecount", t.tileCount},
                            {"gidcount", t.gidCount},
                            {"image", t.image}});
    }
    out["tilesets"] = std::move(tilesets);
    Json layers = Json::array();
    // An index loop is used because z, the layer's position in the map's list counted from 0, is
    // printed too.
    for (size_t z = 0; z < map.layers.size(); ++z) {
        const auto& l = map.layers[z];
        Json rows = Json::array();
        // Rows form the outer array, so a cell is read as gids[y][x]: a layer 3 wide and 2 high
        // gives two arrays of three. The bounds are the layer's own size, not the map's.
        for (int y = 0; y < l.height; ++y) {
            Json row = Json::array();
            for (int x = 0; x < l.width; ++x) row.push_back(l.gidAt(x, y));
            rows.push_back(std::move(row));
        }
        layers.push_back({{"name", l.name},
                          {"z", z},
                          {"width", l.width},
                          {"height", l.height},
                          {"visible", l.visible},
                          {"opacity", l.opacity},
                          {"properties", propertiesJson(l.properties)},
                          {"gids", std::move(rows)}});
    }
    out["layers"] = std::move(layers);
    Json groups = Json::array();
    for (const auto& g : map.objectGroups) {
        Json objects = Json::array();
        for (const auto& o : g.objects) {
            // The object itself serves as the property map, so its entries are also listed whole
            // under properties.
            objects.push_back({{"x", o.floatForKey("x")},
                               {"y", o.floatForKey("y")},
                               {"width", o.floatForKey("width")},
                               {"height", o.floatForKey("height")},
                               {"properties", propertiesJson(o)}});
        }
        groups.push_back({{"name", g.name},
                          {"properties", propertiesJson(g.properties)},
                          {"objects", std::move(objects)}});
    }
    out["objectgroups"] = std::move(groups);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE.tmx\n", argv[0]);
        return 2;
    }
    auto map = engine::tmx::loadMap(argv[1]);
    // This test must precede the dereference below.
    if (!map) return 1;
    // An indent of 1 puts every array element, each gid included, on its own line.
    std::string text = mapJson(*map).dump(1);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    return 0;
}
