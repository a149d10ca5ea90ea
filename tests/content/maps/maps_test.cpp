// The shipped level maps (assets/Tile/*.tmx, written by tools/levelgen) read through our TMX
// reader and checked against the rules the battle relies on: sizes in whole screens, layers and
// groups, ground under the hero, valid spawn records, walkable exits, kill budgets, boss arenas,
// scenery and far-background sizes, and the tutorial's fixed coordinates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/assets/file_system.h"
#include "engine/tilemap/tile_map.h"
#include "engine/tilemap/tmx.h"

namespace {

using engine::PropertyMap;
using engine::tmx::Map;

const std::string kAssets = std::string(OUTBREAK_SOURCE_DIR) + "/assets/";

// Sections and mission types by level index (fixed in the game), kill targets of ordinary levels.
const int kSections[30] = {3, 1, 3, 1, 4, 4, 3, 1, 3, 1, 4, 4, 3, 1, 3,
                           1, 4, 4, 3, 1, 3, 1, 4, 4, 3, 1, 1, 1, 4, 4};
const int kTypes[30] = {0, 1, 0, 3, 0, 5, 0, 2, 0, 8, 0, 5, 0, 1, 0,
                        2, 0, 5, 0, 2, 0, 8, 0, 5, 0, 8, 0, 8, 0, 5};
const std::map<int, int> kKills = {{0, 30},  {2, 35},  {4, 40},  {6, 35},  {8, 40},
                                   {10, 40}, {12, 40}, {14, 55}, {16, 65}, {18, 50},
                                   {20, 50}, {22, 50}, {24, 60}, {26, 60}, {28, 60}};
const std::map<int, int> kLentGun = {{2, 7}, {5, 11}, {7, 9}, {9, 18}, {11, 16}, {14, 8}, {17, 12}, {20, 10}};
const std::set<int> kBossKinds = {5, 8, 12, 13, 14, 17};
constexpr int kTutorial = -2;

struct Front {
    std::string name;
    int level;    // -2 for the tutorial
    int section;  // 0 ..
    bool last;    // last section of its level
    int type;     // mission type (10 for the tutorial)
};

std::vector<Front> fronts() {
    std::vector<Front> out;
    for (int s = 0; s < 3; ++s)
        out.push_back({"Tile/yindao_" + std::to_string(s) + ".tmx", kTutorial, s, s == 2, 10});
    for (int l = 0; l < 30; ++l)
        for (int s = 0; s < kSections[l]; ++s)
            out.push_back({"Tile/" + std::to_string(l) + "_" + std::to_string(s) + ".tmx", l, s,
                           s == kSections[l] - 1, kTypes[l]});
    return out;
}

std::string sceneryOf(const Front& f) {
    if (f.level == kTutorial) return "Tile/yindaojg.tmx";
    return f.name.substr(0, f.name.size() - 4) + "jg.tmx";
}

std::string farOf(int level) {
    if (level == kTutorial) return "Tile/b1levmg.tmx";
    return std::string("Tile/") + "cabde"[level / 6] + (level % 2 == 0 ? "1" : "2") + "levmg.tmx";
}

const Map& map(const std::string& name) {
    static std::map<std::string, std::unique_ptr<Map>> cache;
    auto& slot = cache[name];
    if (!slot) slot = engine::tmx::loadMap(kAssets + name);
    static const Map empty;
    return slot ? *slot : empty;
}

const std::vector<PropertyMap>& group(const Map& m, const char* name) {
    static const std::vector<PropertyMap> none;
    const auto* g = m.objectGroupNamed(name);
    return g ? g->objects : none;
}

// The highest solid surface over x (rectangles and slopes); -1 when there is none.
float solidTop(const Map& m, float x) {
    float top = -1;
    for (const auto& r : group(m, "pengzhuang")) {
        const float rx = r.floatForKey("x"), w = r.floatForKey("width");
        if (rx <= x && x < rx + w) top = std::max(top, r.floatForKey("y") + r.floatForKey("height"));
    }
    for (const auto& t : group(m, "zuobiao3")) {
        const float tx = t.floatForKey("x"), w = t.floatForKey("width"), h = t.floatForKey("height");
        if (tx <= x && x < tx + w) {
            const float d = t.intForKey("poid") == 0 ? x - tx : tx + w - x;
            top = std::max(top, t.floatForKey("y") + d * h / w);
        }
    }
    return top;
}

// True when a body with its feet at (x, y) stands on a solid surface and is not inside a wall.
bool standsOn(const Map& m, float x, float y) {
    bool on = false;
    for (const auto& r : group(m, "pengzhuang")) {
        const float rx = r.floatForKey("x"), w = r.floatForKey("width");
        if (!(rx <= x && x < rx + w)) continue;
        const float bottom = r.floatForKey("y"), top = bottom + r.floatForKey("height");
        if (std::abs(top - y) < 1) on = true;
        if (bottom < y + 80 && top > y + 1) return false;
    }
    return on || std::abs(solidTop(m, x) - y) < 1;
}

bool isBossRecord(const PropertyMap& s) {
    return kBossKinds.count(s.intForKey("id") % 100 - 1) > 0;
}

TEST(ContentMaps, EveryMapIsShippedAndLoads) {
    std::set<std::string> expected;
    for (const Front& f : fronts()) {
        expected.insert(f.name);
        expected.insert(sceneryOf(f));
        expected.insert(farOf(f.level));
    }
    for (const char* letter : {"c", "a", "b", "d", "e"})
        for (const char* v : {"1", "2"}) expected.insert(std::string("Tile/") + letter + v + "levmg.tmx");
    EXPECT_EQ(expected.size(), 170u);
    for (const std::string& name : expected)
        EXPECT_GT(map(name).width, 0) << name << " is missing or unreadable";

    std::set<std::string> shipped;
    for (const auto& e : std::filesystem::directory_iterator(kAssets + "Tile"))
        if (e.path().extension() == ".tmx") shipped.insert("Tile/" + e.path().filename().string());
    for (const std::string& name : shipped) {
        EXPECT_TRUE(expected.count(name)) << name << " is not a map the game loads";
        EXPECT_GT(map(name).width, 0) << name;
    }

    // Every tile image the maps draw is in the placeholder art at its declared size.
    std::map<std::string, std::string> art;
    std::ifstream manifest(kAssets + "art/manifest.txt");
    for (std::string line; std::getline(manifest, line);) {
        std::istringstream words(line);
        std::string entry, name, size;
        if (words >> entry >> name >> size && entry == "image") art[name] = size;
    }
    const Map& any = map("Tile/0_0.tmx");
    ASSERT_EQ(any.tilesets.size(), 1u);
    ASSERT_FALSE(any.tilesets[0].tiles.empty());
    for (const auto& tile : any.tilesets[0].tiles) {
        // The reader resolves the image against the tileset file: strip the assets folder.
        const std::string name =
            tile.image.rfind(kAssets, 0) == 0 ? tile.image.substr(kAssets.size()) : tile.image;
        auto it = art.find(name);
        ASSERT_NE(it, art.end()) << name << " is not in the art manifest";
        EXPECT_EQ(it->second, std::to_string(tile.width) + "x" + std::to_string(tile.height)) << name;
    }
}

TEST(ContentMaps, FrontMapsAreWholeScreensWithLayersAndGroups) {
    for (const Front& f : fronts()) {
        const Map& m = map(f.name);
        SCOPED_TRACE(f.name);
        EXPECT_GT(m.pixelWidth(), 0);
        EXPECT_EQ(m.pixelWidth() % 800, 0);
        EXPECT_EQ(m.pixelHeight() % 480, 0);
        EXPECT_GE(m.layers.size(), 4u);
        for (const char* g : {"pengzhuang", "zuobiao3", "zuobiao1", "zuobiao2"})
            EXPECT_TRUE(m.objectGroupNamed(g)) << "group " << g;
        for (const auto& o : group(m, "zuobiao1")) {
            EXPECT_GE(o.intForKey("id"), 0);
            EXPECT_LE(o.intForKey("id"), 20);
        }
        for (const auto& t : group(m, "zuobiao3")) EXPECT_GT(t.floatForKey("width"), 0);
    }
}

TEST(ContentMaps, HeroStartsOverGround) {
    for (const Front& f : fronts()) {
        const Map& m = map(f.name);
        SCOPED_TRACE(f.name);
        // Section 0 drops the hero at x 80 from y 420 (level 27: y 110); later sections at x 50.
        const float x = f.section == 0 ? 80 : 50;
        const float y = f.level == 27 ? 110 : 420;
        const float top = solidTop(m, x);
        EXPECT_GT(top, 0);
        EXPECT_LE(top, y);
        if (f.type == 2) {  // escort: the hero starts at the centre
            EXPECT_GT(solidTop(m, m.pixelWidth() / 2.0f), 0);
        }
    }
}

TEST(ContentMaps, SpawnRecordsAreValid) {
    for (const Front& f : fronts()) {
        const Map& m = map(f.name);
        SCOPED_TRACE(f.name);
        for (const auto& s : group(m, "zuobiao2")) {
            EXPECT_GE(s.intForKey("id"), 101);
            EXPECT_LE(s.intForKey("id"), 118);
            if (f.type == 2) {  // escort wave entries
                EXPECT_GE(s.intForKey("wave"), 1);
                EXPECT_LE(s.intForKey("wave"), f.level == 19 ? 4 : 3);
                EXPECT_GT(s.intForKey("num"), 0);
                // Only walkers, which head for her from beyond the map's ends, and flyers come in:
                // a cleaver thrower, a gunner or a rock would stay outside the map, its wave unended.
                const int id = s.intForKey("id");
                EXPECT_TRUE(id == 101 || id == 103 || id == 104 || id == 107 || id == 108 || id == 110 ||
                            id == 112)
                    << "wave monster id " << id;
                continue;
            }
            const int tmax = s.intForKey("timemax");
            if (tmax != 0) {
                EXPECT_GT(tmax, s.intForKey("timmin"));
            }
            EXPECT_GE(s.floatForKey("x"), 0);
            EXPECT_LE(s.floatForKey("x"), m.pixelWidth());
            const bool flyer = s.intForKey("id") == 107, rock = s.intForKey("id") == 105;
            if (!flyer && !rock) {
                EXPECT_TRUE(standsOn(m, s.floatForKey("x"), s.floatForKey("y")))
                    << "spawn at " << s.floatForKey("x") << "," << s.floatForKey("y")
                    << " is not on the ground";
            }
        }
    }
}

TEST(ContentMaps, SectionsEndInWalkableGround) {
    for (const Front& f : fronts()) {
        // The walk-out starts at x > width - 100 on every section but the last (and on the last of
        // the distance and climb levels).
        if (f.last && f.type != 3 && f.type != 8) continue;
        const Map& m = map(f.name);
        SCOPED_TRACE(f.name);
        const float w = static_cast<float>(m.pixelWidth());
        const float start = solidTop(m, w - 100);
        ASSERT_GT(start, 0);
        for (float x = w - 100; x < w; x += 5) {
            EXPECT_LT(solidTop(m, x) - start, 25) << "x " << x;
            EXPECT_LT(solidTop(m, x) + 88, m.pixelHeight()) << "room for the hero at x " << x;
        }
        for (const auto& o : group(m, "zuobiao1"))
            EXPECT_LT(o.floatForKey("x"), w - 200) << "object at the exit";
    }
}

TEST(ContentMaps, OrdinaryLevelsLeaveTheWinToTheLastSection) {
    for (const auto& [level, kills] : kKills) {
        SCOPED_TRACE(level);
        int before = 0;
        for (int s = 0; s + 1 < kSections[level]; ++s)
            for (const auto& r :
                 group(map("Tile/" + std::to_string(level) + "_" + std::to_string(s) + ".tmx"), "zuobiao2")) {
                ASSERT_GE(r.intForKey("num"), 0) << "endless spawns before the last section";
                before += r.intForKey("num") + 1;
            }
        EXPECT_LT(before, kills);
        int endless = 0;
        const auto& last =
            group(map("Tile/" + std::to_string(level) + "_" + std::to_string(kSections[level] - 1) + ".tmx"),
                  "zuobiao2");
        for (const auto& r : last) {
            EXPECT_FALSE(isBossRecord(r));
            EXPECT_NE(r.intForKey("id"), 116) << "kind 15 ends the battle";
            if (r.intForKey("num") < 0) ++endless;
        }
        EXPECT_GE(endless, 1);
    }
}

TEST(ContentMaps, BossArenasAndModeLayouts) {
    for (const Front& f : fronts()) {
        const Map& m = map(f.name);
        SCOPED_TRACE(f.name);
        const float w = static_cast<float>(m.pixelWidth());
        const bool arena = (f.type == 5 && f.last) || (f.level == kTutorial && f.last);
        int bosses = 0;
        for (const auto& s : group(m, "zuobiao2")) {
            if (f.type == 2 || !isBossRecord(s)) {
                if (arena) {
                    EXPECT_LT(s.floatForKey("x"), w - 800) << "monster in the arena";
                }
                continue;
            }
            ++bosses;
            EXPECT_TRUE(arena) << "boss outside an arena";
            EXPECT_TRUE(s.floatForKey("x") > w - 320 || s.intForKey("time") >= 1);
            EXPECT_LE(s.floatForKey("x"), w);
        }
        if (arena) {
            EXPECT_EQ(bosses, 1);
            for (float x = w - 800; x < w; x += 20)
                EXPECT_FLOAT_EQ(solidTop(m, x), 100) << "arena floor at x " << x;
            for (const auto& o : group(m, "zuobiao1"))
                EXPECT_LT(o.floatForKey("x"), w - 800) << "object in the arena";
        }
        if (f.type ==
            2) {  // escort: two screens, flat ground at the companion's height, barricades both sides
            EXPECT_EQ(w, 1600);
            const float g = f.level == 15 ? 90 : 100;
            for (float x = 0; x < w; x += 40) EXPECT_FLOAT_EQ(solidTop(m, x), g);
            bool left = false, right = false;
            for (const auto& o : group(m, "zuobiao1"))
                if (o.intForKey("id") == 9) (o.floatForKey("x") < w / 2 ? left : right) = true;
            EXPECT_TRUE(left && right);
        }
        if (f.type == 8) {  // climb: the exit ledge is high enough at the right end
            const std::map<int, float> exitY = {{9, 400}, {25, 360}, {27, 200}};
            auto it = exitY.find(f.level);
            if (it != exitY.end()) {
                EXPECT_GT(solidTop(m, w - 50), m.pixelHeight() - it->second);
            }
        }
        if (f.type == 3) {
            EXPECT_GE(w, 12 * 800);
        }
    }
}

TEST(ContentMaps, ObjectsBelongToTheirLevels) {
    for (const Front& f : fronts()) {
        const Map& m = map(f.name);
        SCOPED_TRACE(f.name);
        for (const auto& o : group(m, "zuobiao1")) {
            const int kind = o.intForKey("id");
            EXPECT_NE(kind, 15) << "keys never show in levels 0..29";
            EXPECT_NE(kind, 16) << "doors never open in levels 0..29";
            if (kind == 5) {
                EXPECT_TRUE(f.level <= 11 || f.level == 25) << "spikes without a picture";
            }
            if (kind == 10) {
                EXPECT_TRUE(o.intForKey("type") == 1 || o.intForKey("type") == 2);
            }
            if (kind == 20 && f.level >= 0) {
                EXPECT_EQ(o.intForKey("type"), kLentGun.at(f.level));
            }
        }
    }
    for (const auto& [level, gun] : kLentGun) {
        bool found = false;
        for (int s = 0; s < kSections[level]; ++s)
            for (const auto& o :
                 group(map("Tile/" + std::to_string(level) + "_" + std::to_string(s) + ".tmx"), "zuobiao1"))
                found = found || (o.intForKey("id") == 20 && o.intForKey("type") == gun);
        EXPECT_TRUE(found) << "level " << level << " lends gun " << gun;
    }
}

// What a level's boxes and hidden collectible give: gold enough for a gold target (box items 3, 4
// and 5 hold 20, 80 and 150), and one collectible per level, standing on ground a walk reaches.
TEST(ContentMaps, GoldForTheGoldTargetsAndACollectibleInEveryLevel) {
    const std::map<int, int> kGoldTarget = {{1, 40}, {7, 1},  {9, 1},   {13, 50}, {15, 1},
                                            {19, 1}, {21, 1}, {25, 50}, {27, 1}};
    for (int level = 0; level < 30; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        int gold = 0, collectibles = 0;
        for (int s = 0; s < kSections[level]; ++s) {
            const Map& m = map("Tile/" + std::to_string(level) + "_" + std::to_string(s) + ".tmx");
            for (const auto& o : group(m, "zuobiao1")) {
                const int kind = o.intForKey("id"), item = o.intForKey("item");
                if (kind == 1) gold += item == 3 ? 20 : item == 4 ? 80 : item == 5 ? 150 : 0;
                if (kind == 17) ++collectibles;
            }
        }
        const auto target = kGoldTarget.find(level);
        if (target != kGoldTarget.end()) {
            EXPECT_GE(gold, target->second) << "gold in the boxes";
        }
        EXPECT_EQ(collectibles, 1);
    }
}

// Every area can be cleared and holds its monsters: a trigger of area n (kind 0, "add" 1) has the
// gate of area n + 1 behind it and records with "z" n + 1 for at least the kills it asks for, all
// standing between the two walls (later records of area n + 1 lie beyond the camera's sight from
// the trigger); no record waits for an area that never comes.
TEST(ContentMaps, AreasShutTheWayAroundMonstersEnoughToOpenThem) {
    constexpr float kGateWidth = 170;
    // The camera's right edge while the hero stands against a trigger is 400 past it.
    constexpr float kFightSight = 400;
    int triggers = 0;
    for (const Front& f : fronts()) {
        const Map& m = map(f.name);
        SCOPED_TRACE(f.name);
        std::set<int> areas = {0};
        for (const auto& t : group(m, "zuobiao1")) {
            if (t.intForKey("id") != 0 || t.intForKey("add") != 1) continue;
            ++triggers;
            const int area = t.intForKey("index") + 1;
            areas.insert(area);
            const float xt = t.floatForKey("x");
            float xg = -1;
            for (const auto& g : group(m, "zuobiao1"))
                if (g.intForKey("id") == 0 && g.intForKey("add") == 0 && g.intForKey("index") == area &&
                    g.floatForKey("x") < xt)
                    xg = std::max(xg, g.floatForKey("x"));
            EXPECT_GE(xg, 0) << "the trigger at x " << xt << " has no gate behind it";
            int monsters = 0;
            for (const auto& s : group(m, "zuobiao2")) {
                if (s.intForKey("z") != area) continue;
                const float x = s.floatForKey("x"), spread = s.floatForKey("range") / 2;
                if (x >= xt) {
                    // The area's number stays once it is cleared: the records after it carry it,
                    // out of the camera's sight while the hero is shut in.
                    EXPECT_GT(x, xt + kFightSight) << "a record spawning behind the trigger at x " << x;
                    continue;
                }
                const int num = s.intForKey("num");
                EXPECT_GE(num, 0) << "an endless record in an area";
                monsters += num + 1;
                EXPECT_GT(x - spread, xg + kGateWidth) << "a monster of the area at x " << x;
                EXPECT_LT(x + spread, xt) << "a monster of the area at x " << x;
            }
            EXPECT_GE(monsters, t.intForKey("num")) << "the area at x " << xt << " can never open";
        }
        for (const auto& s : group(m, "zuobiao2"))
            EXPECT_EQ(areas.count(s.intForKey("z")), 1u) << "a record for an area no trigger starts";
    }
    EXPECT_GT(triggers, 0);
}

// The rides and water hazards are placed in several levels, and a ride takes the hero somewhere
// he can stand: a horizontal platform links ground at both ends of its travel, a vertical
// platform and a lift rise to ground higher than where he boards them. Nothing that moves down
// or stands in the air comes down on a place he can stand (he would be walled in), and no
// holding zone reaches down where it takes his jumps.
TEST(ContentMaps, RidesLeadSomewhereToStandAndTrapNobody) {
    constexpr float kHero = 88, kStep = 25, kDoubleJump = 245;
    const std::map<int, const char*> kRides = {
        {2, "horizontal platform"}, {3, "vertical platform"}, {4, "crumbling platform"}, {6, "endless lift"},
        {11, "sinking platform"},   {18, "jumping fish"},     {19, "holding zone"}};
    std::map<int, std::set<int>> levelsWith;
    for (const Front& f : fronts()) {
        if (f.level < 0) continue;
        const Map& m = map(f.name);
        SCOPED_TRACE(f.name);
        // The highest ground under a span of x (the hero is a line: any point of it counts).
        auto highestUnder = [&](float x0, float x1) {
            float top = -1;
            for (float x = x0; x < x1; x += 5) top = std::max(top, solidTop(m, x));
            return top;
        };
        for (const auto& o : group(m, "zuobiao1")) {
            const int kind = o.intForKey("id");
            if (!kRides.count(kind)) continue;
            levelsWith[kind].insert(f.level);
            const float x = o.floatForKey("x"), y = o.floatForKey("y");
            const float w = o.floatForKey("width"), h = o.floatForKey("height");
            SCOPED_TRACE(std::string(kRides.at(kind)) + " at x " + std::to_string(static_cast<int>(x)));
            ASSERT_GT(w, 0);
            const float top = y + h;
            switch (kind) {
                case 2: {
                    // A bridge: ground at both ends of its way, a walk from its top; or a ferry over
                    // ground from which he jumps on and onto which he drops off. Head room under it.
                    const float right = o.floatForKey("max") + w;
                    EXPECT_GT(right, x + w) << "it never moves";
                    bool linked = true;
                    for (float end : {x - 20, right + 20})
                        linked = linked && solidTop(m, end) > 0 && std::abs(solidTop(m, end) - top) < kStep;
                    float lowest = 1e9f;
                    for (float px = x; px < right; px += 5) lowest = std::min(lowest, solidTop(m, px));
                    EXPECT_TRUE(linked || (lowest > 0 && top - lowest <= kDoubleJump)) << "it leads nowhere";
                    EXPECT_LT(highestUnder(x, right) + kHero, y);
                    break;
                }
                case 3: {  // rises to ground beside it that is higher than its lowest top
                    const float highest = o.floatForKey("max") + h;
                    float reached = -1;
                    for (float side : {x - 40, x + w + 40}) {
                        const float ground = solidTop(m, side);
                        if (ground > top && ground <= highest + kStep) reached = std::max(reached, ground);
                    }
                    EXPECT_GT(reached, 0) << "it rises to no ledge";
                    EXPECT_LT(highestUnder(x, x + w) + kHero, y) << "it comes down on the hero";
                    break;
                }
                case 6: {  // goes up (one going down would come down on him) past a higher ledge
                    EXPECT_EQ(o.intForKey("to"), 0);
                    const float board = highestUnder(x, x + w);
                    EXPECT_GT(board, 0) << "no floor to board it from";
                    const float ledge = std::max(solidTop(m, x - 40), solidTop(m, x + w + 40));
                    EXPECT_GT(ledge, board + kStep);
                    EXPECT_LE(ledge + kStep, 480 + h) << "above where it wraps";
                    break;
                }
                case 4:
                case 11: {  // resting on the ground below, or leaving the hero's height under it
                    const float under = highestUnder(x, x + w);
                    EXPECT_TRUE(std::abs(under - y) < 1 || under + kHero < y)
                        << "ground under it at " << under;
                    break;
                }
                case 19:
                    // It takes his jumps below y 30, and he cannot walk in it: it must leave a
                    // hero walking the floor under it out, or the floor would be a dead end.
                    EXPECT_GE(y, 30);
                    EXPECT_LT(highestUnder(x, x + w) + kHero, y) << "it holds a hero standing under it";
                    break;
                default:
                    break;
            }
        }
    }
    for (const auto& [kind, name] : kRides)
        EXPECT_GE(levelsWith[kind].size(), 2u) << name << " in fewer than two levels";
}

TEST(ContentMaps, GroundIsDrawnWhereItIsSolid) {
    for (const Front& f : fronts()) {
        const Map& m = map(f.name);
        SCOPED_TRACE(f.name);
        const auto* ground = m.layerNamed("ground");
        ASSERT_TRUE(ground);
        const int rows = m.height, tile = m.tileHeight;
        for (int c = 0; c < m.width; ++c) {
            const float top = solidTop(m, c * tile + tile / 2.0f);
            for (int up = 0; up < rows; ++up) {
                const bool drawn = ground->gidAt(c, rows - 1 - up) != 0;
                if (top > 0 && up == static_cast<int>((top - 0.5f) / tile)) {
                    EXPECT_TRUE(drawn) << "column " << c << " has no tile under its top " << top;
                }
                if (up * tile >= top + 5) {
                    EXPECT_FALSE(drawn) << "column " << c << " row " << up << " over the top";
                }
            }
        }
    }
}

TEST(ContentMaps, SceneryAndFarBackgroundsFitTheirFrontMaps) {
    std::map<std::string, int> tallest;  // far background -> tallest front map using it
    for (const Front& f : fronts()) {
        const Map& m = map(f.name);
        const Map& jg = map(sceneryOf(f));
        SCOPED_TRACE(sceneryOf(f));
        if (f.level == kTutorial) {  // one scenery map for all three sections
            EXPECT_GE(jg.pixelWidth(), m.pixelWidth());
        } else {
            EXPECT_EQ(jg.pixelWidth(), m.pixelWidth());
        }
        EXPECT_EQ(jg.pixelHeight(), m.pixelHeight());
        EXPECT_TRUE(jg.objectGroups.empty());
        EXPECT_FALSE(jg.layers.empty());
        tallest[farOf(f.level)] = std::max(tallest[farOf(f.level)], m.pixelHeight());
    }
    for (const auto& [name, high] : tallest) {
        const Map& far = map(name);
        SCOPED_TRACE(name);
        EXPECT_GE(far.pixelWidth(), 2400);
        EXPECT_GE(far.pixelHeight(), 480 + 0.25 * (high - 240));
        EXPECT_TRUE(far.objectGroups.empty());
        ASSERT_FALSE(far.layers.empty());
        const int period = 1600 / far.tileWidth;
        ASSERT_EQ(1600 % far.tileWidth, 0);
        for (const auto& layer : far.layers)
            for (int y = 0; y < layer.height; ++y)
                for (int x = 0; x + period < layer.width; ++x)
                    ASSERT_EQ(layer.gidAt(x, y), layer.gidAt(x + period, y))
                        << layer.name << " " << x << "," << y;
    }
}

TEST(ContentMaps, TutorialFollowsTheGuideCoordinates) {
    const Map& s0 = map("Tile/yindao_0.tmx");
    EXPECT_GE(s0.pixelWidth(), 5 * 800);
    for (float x = 0; x < 1000; x += 20) EXPECT_NEAR(solidTop(s0, x), 90, 5) << x;
    // One jump (rising about 122) from the ground, a double jump from the first ledge.
    for (float x = 1040; x < 1120; x += 10) EXPECT_NEAR(solidTop(s0, x), 205, 5) << x;
    for (float x = 1120; x <= 1420; x += 20) EXPECT_NEAR(solidTop(s0, x), 378, 5) << x;
    EXPECT_LE(solidTop(s0, 1100) - solidTop(s0, 900), 122);
    EXPECT_GT(solidTop(s0, 1200) - solidTop(s0, 1100), 122);
    EXPECT_LE(solidTop(s0, 1200) - solidTop(s0, 1100), 245);
    for (float x = 1440; x < s0.pixelWidth(); x += 40) EXPECT_NEAR(solidTop(s0, x), 90, 5) << x;
    int trying = 0;
    for (const auto& s : group(s0, "zuobiao2"))
        if (s.floatForKey("x") > 1910 && s.floatForKey("x") <= 2400) ++trying;
    EXPECT_GE(trying, 1) << "monsters on screen at the weapon steps";
    bool hurts = false;  // spikes the hero must cross before the heal step at x 3520
    for (const auto& o : group(s0, "zuobiao1"))
        hurts =
            hurts || (o.intForKey("id") == 5 && o.floatForKey("x") > 2000 && o.floatForKey("x") + 120 < 3520);
    EXPECT_TRUE(hurts);

    const Map& s1 = map("Tile/yindao_1.tmx");
    for (float x = 300; x <= 400; x += 20) EXPECT_GT(solidTop(s1, x), 0);
    EXPECT_FALSE(group(s1, "zuobiao2").empty());

    const Map& s2 = map("Tile/yindao_2.tmx");
    EXPECT_EQ(s2.pixelWidth(), 4 * 800);
    int bosses = 0;
    for (const auto& s : group(s2, "zuobiao2"))
        if (s.intForKey("id") == 106) {
            ++bosses;
            EXPECT_NEAR(s.floatForKey("x"), 2900, 50);
            EXPECT_FLOAT_EQ(s.floatForKey("y"), solidTop(s2, s.floatForKey("x")));
        }
    EXPECT_EQ(bosses, 1);
}

TEST(ContentMaps, LevelZeroHasEveryKindOfGround) {
    int climbable = 0, blocking = 0, rising = 0, falling = 0, boxes = 0, spikes = 0, hidden = 0;
    for (int s = 0; s < 3; ++s) {
        const Map& m = map("Tile/0_" + std::to_string(s) + ".tmx");
        for (int x = 40; x < m.pixelWidth(); x += 40) {
            const float step = solidTop(m, static_cast<float>(x)) - solidTop(m, x - 1.0f);
            if (step > 0 && step < 25) ++climbable;
            if (step >= 25) ++blocking;
        }
        for (const auto& t : group(m, "zuobiao3")) (t.intForKey("poid") == 0 ? rising : falling)++;
        for (const auto& o : group(m, "zuobiao1")) {
            if (o.intForKey("id") == 1 && o.intForKey("item") > 0) ++boxes;
            spikes += o.intForKey("id") == 5;
            hidden += o.intForKey("id") == 17;
        }
    }
    EXPECT_GE(climbable, 2);
    EXPECT_GE(blocking, 2);
    EXPECT_GE(rising, 1);
    EXPECT_GE(falling, 1);
    EXPECT_GE(boxes, 3);
    EXPECT_GE(spikes, 1);
    EXPECT_EQ(hidden, 1);
}

}  // namespace

namespace {

// The game reads maps by asset name through the search paths, the tileset by the name resolved
// against the map's folder.
TEST(ContentMaps, GameLoadsMapsByAssetName) {
    engine::files().setSearchPaths({kAssets});
    for (const char* name : {"Tile/0_0.tmx", "Tile/0_0jg.tmx", "Tile/c1levmg.tmx", "Tile/yindao_2.tmx"}) {
        auto node = engine::TileMap::create(name);
        ASSERT_TRUE(node) << name;
        ASSERT_FALSE(node->tilesets().empty());
        EXPECT_EQ(node->tilesets()[0].source, "Tile/tiles.tsx");
        EXPECT_EQ(node->tilesets()[0].tiles[0].image, "Tile/tiles/dirt.png");
    }
    engine::files().setSearchPaths({});
}

}  // namespace
