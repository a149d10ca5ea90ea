#pragma once
// The battle's map layers: CFrontground (the front tile map of the current section, holding the
// hero, monsters and objects) and CBackground (the far parallax background). This stand-in loads
// the level's first section and reports the map size; collisions, sections and parallax come with
// the map switching work.

#include "engine/core/layer.h"
#include "engine/core/ref.h"
#include "engine/tilemap/tile_map.h"

/// The map layer: the front tile map of the current section (or nothing when it is missing).
class CFrontground : public engine::Layer {
  public:
    /// The map layer of a level, showing its first section ("Tile/yindao_0.tmx" for the tutorial,
    /// "Tile/<level>_0.tmx" otherwise). A missing map is logged and leaves the layer empty.
    static engine::RefPtr<CFrontground> Create(int level);
    const char* kind() const override { return "CFrontground"; }

    /// The front tile map, or null when it could not be read.
    engine::TileMap* GetTileMap() const { return m_pTileMap; }
    /// Map width in screens of 800 points (at least 1).
    int GetMapWidth() const;
    /// Map height in screens of 480 points (at least 1).
    int GetMapHeight() const;
    /// The node the hero and the scene's figures go on: the tile map, or the layer itself without one.
    engine::Node* GetWorld();

  private:
    engine::TileMap* m_pTileMap = nullptr;
};

/// The far background of a level (its "levmg" tile map; empty when missing).
class CBackground : public engine::Layer {
  public:
    /// The far background of a level (catalogue::LevelBackgroundMap).
    static engine::RefPtr<CBackground> Create(int level);
    const char* kind() const override { return "CBackground"; }
    /// The tile map, or null when it could not be read.
    engine::TileMap* GetTileMap() const { return m_pTileMap; }

  private:
    engine::TileMap* m_pTileMap = nullptr;
};
