#pragma once
// The battle's map layers. CFrontground holds the front tile map of the current map section, with
// everything that lives on it (hero, monsters, objects), and what its object groups say: the solid
// rectangles ("pengzhuang"), the slopes ("zuobiao3"), the map objects ("zuobiao1") and the monster
// spawn records ("zuobiao2"). CBackground is the far background that scrolls at half speed.
//
// Every read of a map replaces the previous groups, objects and spawn records. Nothing read from a
// map is trusted: a picture index outside its table gives an object without a picture that blocks
// nothing, a slope without width or height is dropped (its surface would divide by zero), a map
// with fewer than four tile layers keeps its layers where they are, a missing group reads as empty.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/layer.h"
#include "engine/core/ref.h"
#include "engine/tilemap/tile_map.h"
#include "game/battle/monsters.h"

/// One map object of "zuobiao1": a plain record read once per map; the scene-object stage moves it.
struct MapObject {
    int id = 0;                      ///< object kind 0..20 ("id")
    float x = 0;                     ///< bottom-left corner in map points
    float y = 0;                     ///< bottom-left corner in map points
    float width = 0;                 ///< extent (per kind, or the picture's width)
    float height = 0;                ///< extent (per kind, or the picture's height - 24)
    float value1 = 0;                ///< movement range or counter, per kind
    float value2 = 0;                ///< movement range, per kind
    float value3 = 0;                ///< movement speed, per kind
    float value4 = 0;                ///< vertical speed of a jumping object (kind 18)
    int index = 0;                   ///< sub-type or index, per kind
    int amount = 0;                  ///< second integer: health or count, per kind
    int item = -1;                   ///< item carried
    int direction = 1;               ///< movement direction
    bool flag1 = false;              ///< state flag of the scene-object stage
    bool flag2 = false;              ///< state flag, set at load for some kinds
    bool flag3 = false;              ///< state flag of the scene-object stage
    bool flag4 = false;              ///< state flag of the scene-object stage
    bool flag5 = false;              ///< kind 18: the current jump may still bite
    std::string image;               ///< picture file; empty for none (also when it could not be read)
    engine::Node* state1 = nullptr;  ///< run-time main sprite (on the tile map), none at load
    engine::Node* state2 = nullptr;  ///< run-time second node (bar, mark, hint or glow), none at load
    engine::Node* state3 = nullptr;  ///< run-time armature, none at load
    bool solid = false;              ///< blocks the hero like a wall
};

/// Names one map object for a callback that runs later (an animation's end): its place in the list
/// and the read of the list it belongs to. A list read again (or emptied) makes the name stale, and
/// a list that grows moves its records, so callbacks keep this and never a pointer to the record.
struct MapObjectRef {
    size_t index = 0;    ///< place in CFrontground::GetMapObjects()
    int generation = 0;  ///< CFrontground::ObjectsGeneration() when it was taken
};

/// The kind of a map spawn id: (id mod 100) - 26 + 25 x (id div 100); ids 101..118 give 0..17.
int SpawnKindFromId(int id);

/// An axis-aligned solid rectangle or the bounding box of a slope, read from a map group.
struct CrashBox {
    float x = 0;       ///< left
    float y = 0;       ///< bottom
    float width = 0;   ///< extent
    float height = 0;  ///< extent
    int poid = 0;      ///< slopes: 0 rises from left to right, anything else falls
    /// Slopes: the surface height above y at x (d x height / width; width is never 0 here).
    float SurfaceAt(float px) const;
};

/// The map layer: the front tile map of the current section and what its groups say.
class CFrontground : public engine::Layer {
  public:
    /// Map object kinds read from "zuobiao1" (kinds above it keep the defaults).
    static constexpr int kLastObjectKind = 20;

    /// The map layer of a level, showing section 0 ("Tile/yindao_0.tmx" in the tutorial,
    /// "Tile/<level>_0.tmx" otherwise). A missing map is logged and leaves the layer empty
    /// (GetTileMap() null); the controller then leaves the battle.
    static engine::RefPtr<CFrontground> Create(int level);
    /// A map layer for a tile map already made (generated maps, tests); null map = empty layer.
    static engine::RefPtr<CFrontground> CreateWithTileMap(int level, engine::RefPtr<engine::TileMap> map);
    ~CFrontground() override;
    const char* kind() const override { return "CFrontground"; }
    void describe(nlohmann::json& out) const override;

    /// Replaces the front tile map by the named one (the old one removed with clean-up, the new one
    /// at (0, 0) at z 0) and reads its groups. A missing map is logged, the old map stays, and the
    /// answer is false.
    bool ChangeMap(const std::string& file);
    /// Re-reads the groups of the current tile map (rectangles, slopes, objects, spawn records).
    void GetMapInfo();

    /// The front tile map, or null when it could not be read.
    engine::TileMap* GetTileMap() const { return m_pTileMap; }
    /// The map objects of "zuobiao1", in the group's order.
    std::vector<MapObject>& GetMapObjects() { return m_vObjects; }
    /// Removes every object's pictures (state1..state3) from the map with their running actions,
    /// so that no animation ends later on a record that is gone, and clears the fields. Runs before
    /// the records are read again or dropped; callers that empty the list use ClearMapObjects.
    void RemoveObjectNodes();
    /// Drops every map object, their pictures and pending animation ends first.
    void ClearMapObjects();
    /// Counts the reads and clears of the object list (a MapObjectRef of another count is stale).
    int ObjectsGeneration() const { return m_iObjectsGeneration; }
    /// A reference to object `o` of the list, for a callback.
    MapObjectRef RefOf(const MapObject& o) const;
    /// The object a reference names, or null when the list was read again or cleared since.
    MapObject* Find(MapObjectRef ref);
    /// Number of map objects.
    int GetObjectNum() const { return static_cast<int>(m_vObjects.size()); }
    /// The solid rectangles ("pengzhuang" as read; never null, empty without a map or group).
    engine::ObjectGroup* GetCrashRectArray() const { return m_pRects.get(); }
    /// The slopes ("zuobiao3" without those of zero width or height; never null).
    engine::ObjectGroup* GetCrashTriaArray() const { return m_pTrias.get(); }
    /// The solid rectangles as numbers, in the group's order.
    const std::vector<CrashBox>& CrashRects() const { return m_vRects; }
    /// The slopes as numbers, in the group's order (zero-size ones dropped).
    const std::vector<CrashBox>& CrashTrias() const { return m_vTrias; }
    /// The spawn list (owned records; the monster stage removes spent ones).
    std::vector<std::unique_ptr<MonsterObject>>& GetSpawnList() { return m_vSpawns; }
    /// The kept "zuobiao2" group (escort waves read it again); never null.
    engine::ObjectGroup* GetSpawnGroup() const { return m_pSpawnGroup.get(); }
    /// Map width in points / 800 (0 without a map).
    float GetMapNums() const;
    /// Map height in points / 480 (0 without a map).
    float GetHightNums() const;
    /// Map width in whole screens, at least 1 (the controller's map width).
    int GetMapWidth() const;
    /// Map height in whole screens, at least 1.
    int GetMapHeight() const;
    /// The node the hero and the figures go on: the tile map, or the layer itself without one.
    engine::Node* GetWorld();
    /// The level index the layer was made for.
    int GetLevel() const { return m_iLevel; }

  private:
    void ReadObjects();
    void ReadSpawns();

    std::vector<std::unique_ptr<MonsterObject>> m_vSpawns;
    engine::RefPtr<engine::ObjectGroup> m_pSpawnGroup;
    std::vector<MapObject> m_vObjects;
    int m_iObjectsGeneration = 0;
    engine::RefPtr<engine::ObjectGroup> m_pRects;
    engine::RefPtr<engine::ObjectGroup> m_pTrias;
    std::vector<CrashBox> m_vRects;
    std::vector<CrashBox> m_vTrias;
    int m_iLevel = 0;
    int m_iMissionType = 0;
    engine::TileMap* m_pTileMap = nullptr;
};

/// The far background of a level (its "levmg" tile map; empty when missing).
class CBackground : public engine::Layer {
  public:
    /// The far background of a level (catalogue::LevelBackgroundMap; the tutorial's for levels below 0).
    static engine::RefPtr<CBackground> Create(int level);
    const char* kind() const override { return "CBackground"; }
    /// The tile map, or null when it could not be read.
    engine::TileMap* GetTileMap() const { return m_pTileMap; }

  private:
    int m_iLevel = 0;
    engine::TileMap* m_pTileMap = nullptr;
};
