#include "game/battle/map_layers.h"

#include <algorithm>
#include <string>

#include "engine/platform/log.h"
#include "game/data/resource_catalogue.h"

engine::RefPtr<CFrontground> CFrontground::Create(int level) {
    engine::RefPtr<CFrontground> layer = engine::makeRef<CFrontground>();
    std::string file = level < 0 ? catalogue::kTutorialForegroundMap : catalogue::ForegroundMap(level, 0);
    engine::RefPtr<engine::TileMap> map = engine::TileMap::create(file);
    if (!map) {
        engine::log("battle map %s: missing, the map layer stays empty", file.c_str());
        return layer;
    }
    layer->m_pTileMap = map.get();
    layer->addChild(map, 0, 0);
    return layer;
}

int CFrontground::GetMapWidth() const {
    if (!m_pTileMap) return 1;
    return std::max(1, static_cast<int>(m_pTileMap->contentSize().width / 800));
}

int CFrontground::GetMapHeight() const {
    if (!m_pTileMap) return 1;
    return std::max(1, static_cast<int>(m_pTileMap->contentSize().height / 480));
}

engine::Node* CFrontground::GetWorld() {
    return m_pTileMap ? static_cast<engine::Node*>(m_pTileMap) : this;
}

engine::RefPtr<CBackground> CBackground::Create(int level) {
    engine::RefPtr<CBackground> layer = engine::makeRef<CBackground>();
    std::string file = catalogue::LevelBackgroundMap(level);
    if (file.empty()) return layer;
    engine::RefPtr<engine::TileMap> map = engine::TileMap::create(file);
    if (!map) return layer;  // the tile map reader has said which file
    layer->m_pTileMap = map.get();
    layer->addChild(map, 0, 0);
    return layer;
}
