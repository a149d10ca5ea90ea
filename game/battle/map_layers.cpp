#include "game/battle/map_layers.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/assets/texture_cache.h"
#include "engine/core/actions.h"
#include "engine/nodes/sprite.h"
#include "engine/platform/log.h"
#include "game/battle/bosses.h"
#include "game/battle/game_controler.h"
#include "game/battle/hero.h"
#include "game/battle/items.h"
#include "game/battle/monsters.h"
#include "game/battle/weapons.h"
#include "game/data/resource_catalogue.h"

namespace {

// Level indices below this move the fourth tile layer over the figures.
constexpr int kOverlayLevelLimit = 49;
// The fourth tile layer (index 3) is drawn over objects (z 2), monsters (z 3) and the hero (z 4).
constexpr int kOverlayLayer = 3;
constexpr int kOverlayZ = 5;

// Spawn values are clamped so that the frame counts they become stay far inside an int.
constexpr int kMaxSpawnTime = 100000;   // in 50-frame units
constexpr int kMaxSpawnCount = 100000;  // repeats; negative stays "for ever" (-1)
constexpr int kMaxSpawnRange = 100000;  // points

// An empty group standing in for a missing one.
engine::RefPtr<engine::ObjectGroup> EmptyGroup(const char* name) {
    engine::tmx::ObjectGroup group;
    group.name = name;
    return engine::makeRef<engine::ObjectGroup>(group);
}

engine::RefPtr<engine::ObjectGroup> GroupOf(engine::TileMap* map, const char* name) {
    if (map) {
        if (engine::ObjectGroup* g = map->objectGroupNamed(name))
            return engine::RefPtr<engine::ObjectGroup>(g);
    }
    return EmptyGroup(name);
}

CrashBox BoxOf(const engine::PropertyMap& o) {
    CrashBox b;
    b.x = o.floatForKey("x");
    b.y = o.floatForKey("y");
    b.width = o.floatForKey("width");
    b.height = o.floatForKey("height");
    b.poid = o.intForKey("poid");
    return b;
}

// The picture of an object: its size (width, height - 24) when it can be read, else no picture.
void TakeImageSize(MapObject& m, const std::string& levelFile) {
    if (m.image.empty()) return;
    engine::RefPtr<engine::Texture> t = engine::textures().addImage(m.image);
    if (!t) {
        engine::log("battle map %s: object kind %d has no picture %s", levelFile.c_str(), m.id,
                    m.image.c_str());
        m.image.clear();
        return;
    }
    m.width = static_cast<float>(t->width());
    m.height = static_cast<float>(t->height() - 24);
}

}  // namespace

int SpawnKindFromId(int id) {
    return id % 100 - 26 + 25 * (id / 100);
}

float CrashBox::SurfaceAt(float px) const {
    float d = poid == 0 ? px - x : x + width - px;
    return d * height / width;
}

// -------------------------------------------------------------------------------------------------
// CFrontground
// -------------------------------------------------------------------------------------------------

engine::RefPtr<CFrontground> CFrontground::Create(int level) {
    std::string file = level < 0 ? catalogue::kTutorialForegroundMap : catalogue::ForegroundMap(level, 0);
    engine::RefPtr<engine::TileMap> map = engine::TileMap::create(file);
    if (!map) engine::log("battle map %s: missing, the map layer stays empty", file.c_str());
    return CreateWithTileMap(level, map);
}

engine::RefPtr<CFrontground> CFrontground::CreateWithTileMap(int level, engine::RefPtr<engine::TileMap> map) {
    engine::RefPtr<CFrontground> layer = engine::makeRef<CFrontground>();
    layer->m_iLevel = level;
    layer->m_iMissionType = CGameControler::MissionType(level);
    if (map) {
        layer->m_pTileMap = map.get();
        layer->addChild(map, 0, -1);
    }
    layer->GetMapInfo();
    return layer;
}

CFrontground::~CFrontground() {
    // The groups are reference counted; the objects and spawn records are owned here.
    m_vSpawns.clear();
    ClearMapObjects();
}

void CFrontground::RemoveObjectNodes() {
    for (MapObject& o : m_vObjects) {
        for (engine::Node** n : {&o.state1, &o.state2, &o.state3}) {
            if (!*n) continue;
            (*n)->stopAllActions();
            (*n)->removeFromParent(true);
            *n = nullptr;
        }
    }
}

void CFrontground::ClearMapObjects() {
    RemoveObjectNodes();
    m_vObjects.clear();
    ++m_iObjectsGeneration;
}

MapObjectRef CFrontground::RefOf(const MapObject& o) const {
    return {static_cast<size_t>(&o - m_vObjects.data()), m_iObjectsGeneration};
}

MapObject* CFrontground::Find(MapObjectRef ref) {
    if (ref.generation != m_iObjectsGeneration || ref.index >= m_vObjects.size()) return nullptr;
    return &m_vObjects[ref.index];
}

bool CFrontground::ChangeMap(const std::string& file) {
    engine::RefPtr<engine::TileMap> map = engine::TileMap::create(file);
    if (!map) {
        engine::log("battle map %s: missing, the map stays as it was", file.c_str());
        return false;
    }
    // The objects' pictures live on the old map: they go (and their fields are cleared) while
    // it still exists.
    RemoveObjectNodes();
    if (m_pTileMap) {
        engine::TileMap* old = m_pTileMap;
        m_pTileMap = nullptr;
        old->removeFromParent(true);
    }
    map->setPosition(0, 0);
    m_pTileMap = map.get();
    addChild(map, 0, -1);
    GetMapInfo();
    return true;
}

void CFrontground::GetMapInfo() {
    engine::TileMap* map = m_pTileMap;
    // 1. Smooth sampling of every tile layer.
    if (map) {
        for (int i = 0; i < map->layerCount(); ++i)
            if (engine::TileLayer* layer = map->layerAt(i)) layer->setSmoothSampling(true);
    }
    // 2. The rectangles and slopes of this map; slopes without extent would divide by zero.
    m_pRects = GroupOf(map, "pengzhuang");
    m_vRects.clear();
    for (const engine::PropertyMap& o : m_pRects->objects()) m_vRects.push_back(BoxOf(o));

    engine::RefPtr<engine::ObjectGroup> trias = GroupOf(map, "zuobiao3");
    engine::tmx::ObjectGroup kept;
    kept.name = trias->groupName();
    kept.properties = trias->properties();
    m_vTrias.clear();
    for (const engine::PropertyMap& o : trias->objects()) {
        CrashBox b = BoxOf(o);
        if (!(b.width > 0) || !(b.height > 0)) {
            engine::log("battle map %s: slope at (%g, %g) of size %g x %g dropped",
                        map ? map->fileName().c_str() : "", b.x, b.y, b.width, b.height);
            continue;
        }
        kept.objects.push_back(o);
        m_vTrias.push_back(b);
    }
    m_pTrias = engine::makeRef<engine::ObjectGroup>(kept);

    // 3. The fourth tile layer over the figures (maps with fewer layers keep theirs).
    if (map && m_iLevel < kOverlayLevelLimit) {
        if (engine::TileLayer* overlay = map->layerAt(kOverlayLayer)) map->reorderChild(overlay, kOverlayZ);
    }
    // 4.–5. Objects and spawn records.
    ReadObjects();
    ReadSpawns();
}

void CFrontground::ReadObjects() {
    // The pictures of the records read before (a re-read of the same map keeps its tile map, and
    // their animations would end on the new records) go first.
    ClearMapObjects();
    engine::RefPtr<engine::ObjectGroup> group = GroupOf(m_pTileMap, "zuobiao1");
    const std::string file = m_pTileMap ? m_pTileMap->fileName() : std::string();
    m_vObjects.reserve(group->objects().size());
    for (const engine::PropertyMap& o : group->objects()) {
        MapObject m;
        m.id = o.intForKey("id");
        m.x = o.floatForKey("x");
        m.y = o.floatForKey("y");
        const int type = o.intForKey("type");
        // A picture index outside its table: no picture, and the object blocks nothing.
        auto pictureByType = [&](bool& inRange) {
            inRange = type - 1 >= 0 && type - 1 < catalogue::kMapObjectImageCount;
            if (!inRange) {
                engine::log("battle map %s: object kind %d has a type %d outside the pictures", file.c_str(),
                            m.id, type);
                return;
            }
            m.image = catalogue::MapObjectImage(type - 1);
        };
        bool inRange = true;
        switch (m.id) {
            case 0:
                m.direction = type;
                m.index = o.intForKey("index");
                m.amount = o.intForKey("add");
                m.item = o.intForKey("num");
                m.width = 170;
                m.height = 800;
                break;
            case 1:
                if (type >= 0 && type < catalogue::kBoxImageCount)
                    m.image = catalogue::BoxImage(type);
                else
                    engine::log("battle map %s: box of type %d outside the pictures", file.c_str(), type);
                m.value1 = 0;
                m.item = o.intForKey("item");
                break;
            case 2:
            case 3:
                pictureByType(inRange);
                m.index = type - 1;
                m.value1 = m.id == 2 ? m.x : m.y;
                m.value2 = o.floatForKey("max");
                m.value3 = 2;
                m.solid = inRange;
                break;
            case 4:
                m.image = "Tile/a3.png";
                m.index = 0;
                m.solid = true;
                break;
            case 5:
                m.image = "Tile/a4.png";
                m.index = 0;
                break;
            case 6: {
                pictureByType(inRange);
                m.index = type - 1;
                m.value1 = m.x;
                const int to = o.intForKey("to");
                m.value2 = static_cast<float>(to);
                m.value3 = 2;
                m.solid = inRange;
                m.direction = to == 0 ? 1 : -1;
                break;
            }
            case 7:
                m.index = type;
                m.amount = 0;
                m.value1 = o.floatForKey("max");
                m.value2 = m.y;
                break;
            case 8:
                m.amount = 0;
                break;
            case 9:
                m.index = type;
                m.amount = 0;
                m.value1 = 200;
                m.flag2 = true;
                m.width = 100;
                m.height = 40;
                m.solid = true;
                break;
            case 10:
                m.index = type;
                m.amount = 249;
                m.flag2 = true;
                m.width = 500;
                m.height = 800;
                m.solid = true;
                break;
            case 11:
                m.index = type;
                m.amount = o.intForKey("max");
                m.solid = true;
                if (m.index == 0) {
                    m.width = 130;
                    m.height = 111;
                } else if (m.index == 1) {
                    m.width = 344;
                    m.height = 170;
                }
                break;
            case 12:
                m.item = 0;
                break;
            case 13:
                m.value1 = 0;
                m.index = 0;
                m.width = 117;
                m.height = 63;
                m.solid = true;
                break;
            case 14:
                m.flag2 = true;
                m.width = 49;
                m.height = 80;
                break;
            case 15:
                m.flag2 = true;
                m.index = o.intForKey("index");
                m.width = 20;
                m.height = 20;
                break;
            case 16:
                m.flag2 = true;
                m.width = 100;
                m.height = 200;
                m.solid = true;
                break;
            case 17:
                m.width = 10;
                m.height = 10;
                break;
            case 18:
                m.width = 56;
                m.height = 42;
                break;
            case 19:
                m.width = static_cast<float>(o.intForKey("width"));
                m.height = static_cast<float>(o.intForKey("height"));
                break;
            case 20: {
                char name[48];
                std::snprintf(name, sizeof name, "tu3/qiang/%d.png", type);
                m.image = name;
                m.index = type;
                break;
            }
            default:
                break;  // kinds above 20 (and below 0) keep the defaults
        }
        TakeImageSize(m, file);
        m_vObjects.push_back(std::move(m));
    }
}

void CFrontground::ReadSpawns() {
    m_vSpawns.clear();
    m_pSpawnGroup = GroupOf(m_pTileMap, "zuobiao2");
    // Escort missions read their waves from the group later; no records of their own.
    if (m_iMissionType == 2) return;
    const std::string file = m_pTileMap ? m_pTileMap->fileName() : std::string();
    int record = -1;  // the object's place in the group, for the log lines
    for (const engine::PropertyMap& o : m_pSpawnGroup->objects()) {
        ++record;
        const int id = o.intForKey("id");
        const int kind = SpawnKindFromId(id);
        if (!catalogue::IsMonsterKind(kind)) {
            engine::log("battle map %s: spawn record %d with id %d (kind %d) skipped", file.c_str(), record,
                        id, kind);
            continue;
        }
        auto s = std::make_unique<MonsterObject>();
        s->x = o.floatForKey("x");
        s->y = o.floatForKey("y");
        s->dist = o.floatForKey("dist");
        s->kind = kind;
        bool clamped = false;
        auto clamp = [&clamped](int v, int lo, int hi) {
            const int c = std::clamp(v, lo, hi);
            clamped = clamped || c != v;
            return c;
        };
        s->delay = clamp(o.intForKey("time"), 0, kMaxSpawnTime) * 50;
        const int num = o.intForKey("num");
        s->count = num < 0 ? -1 : clamp(num, 0, kMaxSpawnCount);
        if (s->count != 0) {
            s->range = clamp(o.intForKey("range"), 0, kMaxSpawnRange);
            s->timeMax = clamp(o.intForKey("timemax"), 0, kMaxSpawnTime);
            s->timeMin = clamp(o.intForKey("timmin"), 0, kMaxSpawnTime);
            if (s->timeMax != 0 && s->timeMax < s->timeMin) {
                clamped = true;
                s->timeMax = s->timeMin;
            }
        }
        s->area = o.intForKey("z");
        s->id = record;
        if (clamped)
            engine::log(
                "battle map %s: spawn record %d (id %d) has a delay, count, range or repeat bound out of "
                "range; clamped",
                file.c_str(), record, id);
        m_vSpawns.push_back(std::move(s));
    }
}

float CFrontground::GetMapNums() const {
    if (!m_pTileMap) return 0;
    return m_pTileMap->mapSize().width * m_pTileMap->tileSize().width / 800.0f;
}

float CFrontground::GetHightNums() const {
    if (!m_pTileMap) return 0;
    return m_pTileMap->mapSize().height * m_pTileMap->tileSize().height / 480.0f;
}

int CFrontground::GetMapWidth() const {
    return std::max(1, static_cast<int>(GetMapNums()));
}

int CFrontground::GetMapHeight() const {
    return std::max(1, static_cast<int>(GetHightNums()));
}

engine::Node* CFrontground::GetWorld() {
    return m_pTileMap ? static_cast<engine::Node*>(m_pTileMap) : this;
}

void CFrontground::describe(nlohmann::json& out) const {
    engine::Layer::describe(out);
    out["map"] = m_pTileMap ? m_pTileMap->fileName() : std::string();
    out["objects"] = m_vObjects.size();
    out["spawns"] = m_vSpawns.size();
    out["rects"] = m_vRects.size();
    out["slopes"] = m_vTrias.size();
}

// -------------------------------------------------------------------------------------------------
// CBackground
// -------------------------------------------------------------------------------------------------

engine::RefPtr<CBackground> CBackground::Create(int level) {
    engine::RefPtr<CBackground> layer = engine::makeRef<CBackground>();
    layer->m_iLevel = level;
    std::string file = catalogue::LevelBackgroundMap(level);
    if (file.empty()) return layer;
    engine::RefPtr<engine::TileMap> map = engine::TileMap::create(file);
    if (!map) return layer;  // the tile map reader has said which file
    layer->m_pTileMap = map.get();
    layer->addChild(map, 0, -1);
    return layer;
}

// -------------------------------------------------------------------------------------------------
// The controller's camera and map switching.
// -------------------------------------------------------------------------------------------------

namespace {

// The far background repeats every this many points of its own travel.
constexpr int kFarRepeat = 1600;
// Above this hero y the camera scrolls up.
constexpr float kScrollHeight = 240;
// Tag of the tutorial's bouncing gun picture on the new section's tile map.
constexpr int kTutorialGunTag = 1010;
// The wipe of a map switch sits over everything on the scene.
constexpr int kSwitchZ = 50;

// True when `node` is `root` or lies below it.
bool IsUnder(const engine::Node* node, const engine::Node* root) {
    for (const engine::Node* n = node; n; n = n->parent())
        if (n == root) return true;
    return false;
}

// Clears a non-owning pointer to a node that goes with `root`.
template <class T>
void ForgetIfUnder(T*& field, const engine::Node* root) {
    if (field && IsUnder(field, root)) field = nullptr;
}

}  // namespace

void CGameControler::ScrollCamera() {
    // 1. The right limit holds the hero and moves his screen x back by the same amount.
    if (m_fRightLimit > 0 && m_fHeroX > m_fRightLimit) {
        m_fScreenX -= m_fHeroX - m_fRightLimit;
        m_fHeroX = m_fRightLimit;
    }
    if (m_bClockStopped) return;
    const float sx = scaleX();
    const float sy = scaleY();
    // 5. Horizontal: the map follows the camera; the far background at half speed, repeating.
    const float dx = m_fScreenX - m_fHeroX;
    if (m_pFrontground) m_pFrontground->setPositionX(dx * sx);
    if (m_pBackground)
        m_pBackground->setPositionX(static_cast<float>(static_cast<int>(dx * 0.5f) % kFarRepeat) * sx);
    // 7. Vertical: above y 240 the map moves down, the far background at a quarter of that.
    float mapY = 0;
    float farY = 0;
    m_fOffsetY = 0;
    if (!m_bCameraLocked && m_fHeroY > kScrollHeight) {
        m_fOffsetY = kScrollHeight - m_fHeroY;
        mapY = m_fOffsetY * sy;
        farY = m_fOffsetY * 0.25f * sy;
    } else if (!m_bCameraLocked) {
        if (m_pBackdrop) m_pBackdrop->setVisible(true);
        if (m_pScenery) m_pScenery->setVisible(true);
    }
    if (m_pFrontground) m_pFrontground->setPositionY(mapY);
    if (m_pBackground) m_pBackground->setPositionY(farY);
    // 8. The exit arrow shows once the camera nears the map's right end.
    if (m_pExitArrow) m_pExitArrow->setVisible(m_fHeroX - m_fScreenX >= (m_iMapWidth - 1) * 800.0f - 200);
}

namespace {
// The exit arrow: its picture, how far before the map's end and how high over the ground it floats.
constexpr const char* kExitArrowImage = "tu4/img_exit.png";
constexpr float kExitArrowInset = 70;
constexpr float kExitArrowHeight = 130;
constexpr int kExitArrowZ = 6;  // over the fourth tile layer (z 5)
}  // namespace

float CGameControler::GroundTopAt(float x) const {
    if (!m_pFrontground) return 0;
    float top = 0;
    for (const CrashBox& r : m_pFrontground->CrashRects())
        if (x >= r.x && x <= r.x + r.width) top = std::max(top, r.y + r.height);
    for (const CrashBox& t : m_pFrontground->CrashTrias())
        if (x >= t.x && x <= t.x + t.width) top = std::max(top, t.y + t.SurfaceAt(x));
    return top;
}

void CGameControler::CreateExitArrow() {
    if (m_pExitArrow || !m_pFrontground) return;
    engine::RefPtr<engine::Sprite> arrow = engine::Sprite::create(kExitArrowImage);
    if (!arrow) return;  // the sprite reader has said which file
    const float x = m_iMapWidth * 800.0f - kExitArrowInset;
    arrow->setPosition(x, GroundTopAt(x) + kExitArrowHeight);
    arrow->setVisible(false);
    // It nudges toward the way out.
    arrow->runAction(engine::repeatForever(
        engine::sequence(engine::moveBy(0.4f, {12, 0}), engine::moveBy(0.4f, {-12, 0}))));
    m_pFrontground->GetWorld()->addChild(arrow, kExitArrowZ, -1);
    m_pExitArrow = arrow.get();
}

bool CGameControler::SwitchMapStart() {
    if (m_bSwitching) return true;  // a switch runs (or the level is finished): nothing to do
    m_bSwitching = true;
    if (m_iMapIndex + 1 >= m_iSections) return false;  // the last section: the level is finished
    ++m_iMapIndex;
    m_bPaused = true;
    const float sx = scaleX();
    const float sy = scaleY();
    engine::RefPtr<engine::ColorLayer> cover = engine::ColorLayer::create(0, 0, 0, 255, 800, 480);
    cover->setAnchorPoint({0, 0});
    cover->setScale(sx, sy);
    cover->setPosition(800 * sx, 0);
    if (m_pScene) m_pScene->addChild(cover, kSwitchZ, -1);
    m_pSwitchCover = cover.get();
    if (engine::RefPtr<engine::Sprite> picture = engine::Sprite::create("Tile/xingde.png")) {
        picture->setAnchorPoint({0, 0});
        picture->setScale(sx, sy);
        picture->setPosition(1600 * sx, 0);
        if (m_pScene) m_pScene->addChild(picture, kSwitchZ, -1);
        picture->runAction(engine::moveBy(1, {-1200 * sx, 0}));
        m_pSwitchPicture = picture.get();
    }
    cover->runAction(engine::sequence(engine::moveBy(1, {-800 * sx, 0}), engine::delayTime(0.1f),
                                      engine::callFunc([this] { SwitchMap(); })));
    // Every monster of the old section is done with; the records go in SwitchMap.
    MarkMonstersDead();
    return true;
}

void CGameControler::SwitchMap() {
    if (!m_pFrontground) return;
    // Every record of the old section goes, and every plain pointer to a node on the old map with
    // them: the map is removed below, and its nodes with it.
    WeaponsForgetMap();
    m_vBlood.clear();
    ++m_iMonsterGeneration;
    m_vSkillTargets.clear();
    m_vMonsters.clear();
    m_vItems.clear();
    m_vAttacks.clear();
    m_vShells.clear();
    m_vChoppers.clear();
    if (m_pHero) {
        m_pHero->RunAction(m_iSlot == 0 ? m_iSpecialActions[0] : 1);
        m_pHero->removeFromParent(true);
        m_pHero = nullptr;
    }
    if (engine::TileMap* old = m_pFrontground->GetTileMap()) {
        ForgetIfUnder(m_pNohurtAura, old);
        ForgetIfUnder(m_pHealBack, old);
        ForgetIfUnder(m_pHealFront, old);
        ForgetIfUnder(m_pExitArrow, old);
        ForgetIfUnder(m_pSkillPicture, old);
        ForgetIfUnder(m_pThunder, old);
        ForgetIfUnder(m_pSkillGlow, old);
        for (engine::Node*& n : m_pEffects) ForgetIfUnder(n, old);
        for (engine::Node*& n : m_pFollowers) ForgetIfUnder(n, old);
    }

    // The new section's scenery and front maps.
    const bool tutorial = m_iLevelType == 10;
    char file[64];
    if (m_pScenery) {
        m_pScenery->removeFromParent(true);
        m_pScenery = nullptr;
    }
    if (tutorial)
        std::snprintf(file, sizeof file, "%s", catalogue::kTutorialMiddleMap);
    else
        std::snprintf(file, sizeof file, "%s", catalogue::MiddleMap(m_iLevel, m_iMapIndex).c_str());
    if (engine::RefPtr<engine::TileMap> scenery = engine::TileMap::create(file)) {
        m_pFrontground->addChild(scenery, -1, -1);
        m_pScenery = scenery.get();
    }
    if (tutorial)
        std::snprintf(file, sizeof file, "Tile/yindao_%d.tmx", m_iMapIndex);
    else
        std::snprintf(file, sizeof file, "%s", catalogue::ForegroundMap(m_iLevel, m_iMapIndex).c_str());
    if (!m_pFrontground->ChangeMap(file)) {
        // No next section to play on: leave the battle instead of running on a map that is gone.
        engine::log("battle map %s: the next section is missing, leaving the battle", file);
        scheduleOnce(
            "GameOver", [this](float dt) { GameOver(dt); }, 0);
        return;
    }
    m_iMapWidth = m_pFrontground->GetMapWidth();
    m_iMapHeight = m_pFrontground->GetMapHeight();

    // The hero again, with his weapon, at the left of the new section.
    m_pHero = g_pHero->CreateHero(this, m_pFrontground->GetWorld());
    if (m_pHero) {
        m_pHero->ChangeWeapon(m_iSlot == 0 ? m_iSpecialWeapon : m_iGunWeapon);
        m_pHero->RunAction(m_iSlot == 0 ? m_iSpecialActions[0] : 1);
    }
    m_fHeroX = m_fScreenX = 50;
    ScrollCamera();
    SetLocation();

    // The tutorial hands over a new gun at the start of its middle section.
    if (tutorial && m_iMapIndex == 1 && m_iSections > 2) {
        if (engine::RefPtr<engine::Sprite> gun = engine::Sprite::create("tu3/qiang/5.png")) {
            gun->setScale(0.5f);
            gun->setPosition(400, 160);
            gun->runAction(engine::repeatForever(engine::jumpBy(0.5f, {0, 0}, 2, 2)));
            m_pFrontground->GetWorld()->addChild(gun, 0, kTutorialGunTag);
        }
    }

    const float sx = scaleX();
    if (m_pSwitchPicture) m_pSwitchPicture->runAction(engine::moveTo(1, {-1600 * sx, 0}));
    if (m_pSwitchCover)
        m_pSwitchCover->runAction(engine::sequence(engine::moveTo(1, {-1200 * sx, 0}),
                                                   engine::callFunc([this] { SwitchMapEnd(); })));
    else
        SwitchMapEnd();
}

void CGameControler::SwitchMapEnd() {
    m_bWalkOut = false;
    m_bPaused = false;
    m_bSwitching = false;
    for (engine::Node** n : {&m_pSwitchCover, &m_pSwitchPicture}) {
        if (!*n) continue;
        (*n)->stopAllActions();
        (*n)->removeFromParent(true);
        *n = nullptr;
    }
}

nlohmann::json CGameControler::GroundOnScreenJson() const {
    nlohmann::json solids = nlohmann::json::array(), slopes = nlohmann::json::array();
    if (m_pFrontground) {
        // The camera's screen (its bottom moves up with the hero above y 240), and a margin: the
        // ground a step ahead is seen before the hero is on it.
        constexpr float kMargin = 100;
        const float left = m_fHeroX - m_fScreenX - kMargin, right = left + 800 + 2 * kMargin;
        const float bottom = -m_fOffsetY - kMargin, top = bottom + 480 + 2 * kMargin;
        auto shows = [&](const CrashBox& b) {
            return b.x < right && b.x + b.width > left && b.y < top && b.y + b.height > bottom;
        };
        for (const CrashBox& r : m_pFrontground->CrashRects())
            if (shows(r))
                solids.push_back({{"x", r.x}, {"y", r.y}, {"width", r.width}, {"height", r.height}});
        for (const CrashBox& t : m_pFrontground->CrashTrias())
            if (shows(t))
                slopes.push_back(
                    {{"x", t.x}, {"y", t.y}, {"width", t.width}, {"height", t.height}, {"poid", t.poid}});
    }
    return {{"solids", std::move(solids)}, {"slopes", std::move(slopes)}};
}
