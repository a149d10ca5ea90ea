// The map layers: what a section's groups become, the wall tests, the camera and map switching.
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/assets/file_system.h"
#include "engine/core/director.h"
#include "engine/nodes/sprite.h"
#include "engine/tilemap/tile_map.h"
#include "game/battle/game_controler.h"
#include "game/battle/hero.h"
#include "game/battle/map_layers.h"
#include "tests/game/battle/battle_fixture.h"

namespace {

using Props = std::vector<std::pair<std::string, std::string>>;

engine::PropertyMap Object(const Props& props) {
    engine::PropertyMap m;
    for (const auto& [k, v] : props) m.set(k, v);
    return m;
}

// A map of `screens` x 1 screens (40-point tiles), `layers` empty tile layers and the given groups.
engine::RefPtr<engine::TileMap> MakeMap(
    int screens, int layers, std::initializer_list<std::pair<const char*, std::vector<Props>>> groups) {
    engine::tmx::Map map;
    map.fileName = "test.tmx";
    map.orientation = "orthogonal";
    map.width = 20 * screens;
    map.height = 12;
    map.tileWidth = map.tileHeight = 40;
    for (int i = 0; i < layers; ++i) {
        engine::tmx::TileLayer layer;
        layer.name = "layer" + std::to_string(i);
        layer.width = map.width;
        layer.height = map.height;
        layer.gids.assign(static_cast<size_t>(map.width * map.height), 0);
        layer.flags.assign(layer.gids.size(), 0);
        map.layers.push_back(layer);
    }
    for (const auto& [name, objects] : groups) {
        engine::tmx::ObjectGroup group;
        group.name = name;
        for (const Props& o : objects) group.objects.push_back(Object(o));
        map.objectGroups.push_back(group);
    }
    return engine::TileMap::createWithMap(map);
}

Props Box(float x, float y, float w, float h) {
    return {{"x", std::to_string(x)},
            {"y", std::to_string(y)},
            {"width", std::to_string(w)},
            {"height", std::to_string(h)}};
}

Props Slope(float x, float y, float w, float h, int poid) {
    Props p = Box(x, y, w, h);
    p.push_back({"poid", std::to_string(poid)});
    return p;
}

}  // namespace

/// A battle on level 0 whose map layer the test may swap for one made in code.
class MapTest : public BattleTest {
  protected:
    MapTest() {
        engine::files().setSearchPaths({std::string(OUTBREAK_SOURCE_DIR) + "/tests/game/battle/map/fixtures",
                                        std::string(OUTBREAK_SOURCE_DIR) + "/assets",
                                        OUTBREAK_GENERATED_ASSETS});
    }
    /// A controller whose wall tests run against a map made in code (the level's own layer stays
    /// in the scene; only the controller's pointer is swapped).
    CGameControler* WithMap(engine::RefPtr<engine::TileMap> map, int level = 0) {
        CGameControler* c = Create(0);
        m_layer = CFrontground::CreateWithTileMap(level, std::move(map));
        c->m_pFrontground = m_layer.get();
        return c;
    }
    engine::RefPtr<CFrontground> m_layer;
};

// ---------------------------------------------------------------------------------------------------
// Reading a section.
// ---------------------------------------------------------------------------------------------------

TEST(RectInRect, ClosedIntervalsOverlap) {
    struct Case {
        float a, la, b, lb;
        bool overlap;
    } cases[] = {
        {0, 10, 5, 10, true},   // a + la inside
        {5, 10, 0, 10, true},   // a inside
        {0, 100, 10, 5, true},  // b inside the first
        {0, 10, 10, 5, true},   // touching ends count
        {0, 10, 10.5f, 5, false}, {20, 5, 0, 10, false},
        {0, 88, 0, 0, true},  // a zero-length interval at the start
    };
    for (const Case& k : cases)
        EXPECT_EQ(CGameControler::RectInRect(k.a, k.la, k.b, k.lb), k.overlap) << k.a << " " << k.b;
}

TEST_F(MapTest, MapObjectsByKind) {
    std::vector<Props> objects = {
        {{"id", "0"}, {"type", "1"}, {"index", "2"}, {"add", "1"}, {"num", "7"}},
        {{"id", "2"}, {"type", "1"}, {"x", "300"}, {"max", "600"}},  // picture "Tile/a1.png" 120 x 40
        {{"id", "2"}, {"type", "0"}, {"x", "300"}},                  // type 0: outside the pictures
        {{"id", "3"}, {"type", "10"}, {"y", "50"}},                  // outside the pictures
        {{"id", "6"}, {"type", "5"}, {"to", "3"}},                   // type 5: no picture by design
        {{"id", "1"}, {"type", "7"}, {"item", "4"}},                 // box type outside its table
        {{"id", "9"}, {"type", "2"}},
        {{"id", "11"}, {"type", "1"}, {"max", "20"}},
        {{"id", "19"}, {"width", "60.7"}, {"height", "30"}},
        {{"id", "20"}, {"type", "99"}},  // a weapon picture that does not exist
        {{"id", "25"}, {"type", "3"}},   // no such kind: defaults only
    };
    engine::RefPtr<CFrontground> f =
        CFrontground::CreateWithTileMap(0, MakeMap(2, 4, {{"zuobiao1", objects}}));
    ASSERT_EQ(f->GetObjectNum(), 11);
    const std::vector<MapObject>& o = f->GetMapObjects();

    EXPECT_EQ(o[0].direction, 1);
    EXPECT_EQ(o[0].index, 2);
    EXPECT_EQ(o[0].amount, 1);
    EXPECT_EQ(o[0].item, 7);
    EXPECT_EQ(o[0].width, 170);
    EXPECT_EQ(o[0].height, 800);

    EXPECT_EQ(o[1].image, "Tile/a1.png");
    EXPECT_EQ(o[1].width, 120);
    EXPECT_EQ(o[1].height, 16);  // image height - 24
    EXPECT_EQ(o[1].index, 0);
    EXPECT_EQ(o[1].value1, 300);
    EXPECT_EQ(o[1].value2, 600);
    EXPECT_EQ(o[1].value3, 2);
    EXPECT_TRUE(o[1].solid);

    // Picture index out of range: no picture and an object that blocks nothing.
    for (int i : {2, 3}) {
        EXPECT_TRUE(o[i].image.empty()) << i;
        EXPECT_FALSE(o[i].solid) << i;
    }
    EXPECT_EQ(o[3].value1, 50);  // vertical platforms range from their y

    EXPECT_TRUE(o[4].image.empty());
    EXPECT_TRUE(o[4].solid);
    EXPECT_EQ(o[4].direction, -1);

    EXPECT_TRUE(o[5].image.empty());
    EXPECT_EQ(o[5].item, 4);

    EXPECT_TRUE(o[6].flag2);
    EXPECT_TRUE(o[6].solid);
    EXPECT_EQ(o[6].value1, 200);
    EXPECT_EQ(o[6].width, 100);
    EXPECT_EQ(o[6].height, 40);

    EXPECT_EQ(o[7].amount, 20);
    EXPECT_EQ(o[7].width, 344);
    EXPECT_EQ(o[7].height, 170);

    EXPECT_EQ(o[8].width, 60);  // read as an integer
    EXPECT_EQ(o[8].height, 30);
    EXPECT_FALSE(o[8].solid);

    EXPECT_TRUE(o[9].image.empty());  // the picture could not be read: none, and no crash
    EXPECT_EQ(o[9].index, 99);

    EXPECT_EQ(o[10].index, 0);
    EXPECT_EQ(o[10].item, -1);
    EXPECT_EQ(o[10].direction, 1);
    EXPECT_TRUE(o[10].image.empty());
}

TEST_F(MapTest, MapObjectsNearTheHeroShowTheirPicturesAndSleepFarAway) {
    // "Tile/6_0.tmx": a floor, and from x 300 a platform, a barricade, spikes, a box, a gun to try
    // and a lift without a picture; one more box at x 2800.
    CGameControler* c = Start(6);
    engine::TileMap* map = c->m_pFrontground->GetTileMap();
    std::vector<MapObject>& o = c->m_pFrontground->GetMapObjects();
    ASSERT_EQ(o.size(), 7u);
    h.step();
    // Awake within 800 of the hero at x 80 (strictly): the first four.
    struct Case {
        int index;
        const char* image;
        int z;
    } cases[] = {
        {0, "Tile/a1.png", 2}, {1, "Tile/a5.png", 5}, {2, "Tile/b4.png", 4}, {3, "Tile/xiangzi.png", 2}};
    for (const Case& k : cases) {
        const MapObject& m = o[k.index];
        EXPECT_TRUE(m.flag1) << "object " << k.index << " is awake";
        auto* sprite = dynamic_cast<engine::Sprite*>(m.state1);
        ASSERT_NE(sprite, nullptr) << "object " << k.index;
        EXPECT_EQ(sprite->parent(), map) << k.image;
        EXPECT_EQ(sprite->zOrder(), k.z) << k.image;
        ASSERT_NE(sprite->texture(), nullptr) << k.image;
        EXPECT_EQ(sprite->texture()->name(), k.image);
    }
    // Platforms from their corner; this one has moved one step right since it woke.
    EXPECT_EQ(o[0].state1->position(), (engine::Vec2{302, 40})) << "platforms from their corner";
    EXPECT_NE(o[1].state2, nullptr) << "the barricade's health bar";
    EXPECT_FALSE(o[4].flag1) << "the gun at x 1000 is 920 away";
    EXPECT_FALSE(o[6].flag1);
    EXPECT_EQ(o[6].state1, nullptr);
    nlohmann::json dumped = c->ToJson()["m_vMapObjects"];
    ASSERT_EQ(dumped.size(), 7u);
    EXPECT_EQ(dumped[0]["id"], 2);
    EXPECT_EQ(dumped[0]["solid"], true);
    EXPECT_EQ(dumped[0]["shown"], true);
    EXPECT_EQ(dumped[6]["shown"], false);

    // Farther than 1000: asleep again, the pictures gone; the far box wakes.
    c->m_fHeroX = 2400;
    c->m_fScreenX = 400;
    h.step();
    for (int i : {0, 1, 2, 3}) {
        EXPECT_FALSE(o[i].flag1) << "object " << i;
        EXPECT_EQ(o[i].state1, nullptr) << "object " << i;
    }
    EXPECT_EQ(o[1].state2, nullptr);
    EXPECT_TRUE(o[6].flag1);
    ASSERT_NE(o[6].state1, nullptr);
    // Back near: awake with new pictures; the gun now too, turning, with its glow.
    c->m_fHeroX = 900;
    h.step();
    ASSERT_NE(o[0].state1, nullptr);
    ASSERT_NE(o[4].state1, nullptr);
    EXPECT_NE(o[4].state2, nullptr);
    EXPECT_FLOAT_EQ(o[4].state1->scaleY(), 0.5f);
    EXPECT_TRUE(o[5].flag1);
    EXPECT_EQ(o[5].state1, nullptr) << "the lift of type 5 has no picture";
    // A gun already owned is not offered.
    GameApp::s_WeaponOwn[7] = 1;
    c->m_fHeroX = 2400;
    h.step();
    c->m_fHeroX = 900;
    h.step();
    EXPECT_EQ(o[4].state1, nullptr);
}

TEST_F(MapTest, SpawnRecordsAndTheEscortMission) {
    std::vector<Props> spawns = {
        {{"id", "101"}, {"x", "500"}, {"y", "100"}, {"time", "2"}, {"num", "0"}, {"range", "80"}},
        {{"id", "118"}, {"num", "-5"}, {"range", "80"}, {"timemax", "4"}, {"timmin", "2"}, {"z", "1"}},
        {{"id", "50"}},   // kind -25: skipped
        {{"id", "119"}},  // kind 18: skipped
        {{"id", "105"}, {"dist", "60"}, {"num", "3"}},
    };
    auto map = [&] { return MakeMap(2, 4, {{"zuobiao2", spawns}}); };
    engine::RefPtr<CFrontground> f = CFrontground::CreateWithTileMap(0, map());
    auto& list = f->GetSpawnList();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]->kind, 0);
    EXPECT_EQ(list[0]->x, 500);
    EXPECT_EQ(list[0]->delay, 100);
    EXPECT_EQ(list[0]->range, 0);  // only read for repeating records
    EXPECT_EQ(list[1]->kind, 17);
    EXPECT_EQ(list[1]->count, -1);
    EXPECT_EQ(list[1]->range, 80);
    EXPECT_EQ(list[1]->timeMax, 4);
    EXPECT_EQ(list[1]->timeMin, 2);
    EXPECT_EQ(list[1]->area, 1);
    EXPECT_EQ(list[2]->kind, 4);
    EXPECT_EQ(list[2]->dist, 60);
    EXPECT_EQ(list[2]->count, 3);
    EXPECT_TRUE(h.logContains("id 50"));

    // Level 7 is an escort mission: no records, but the group is kept for the waves.
    engine::RefPtr<CFrontground> escort = CFrontground::CreateWithTileMap(7, map());
    EXPECT_TRUE(escort->GetSpawnList().empty());
    EXPECT_EQ(escort->GetSpawnGroup()->objects().size(), 5u);
}

TEST_F(MapTest, SlopesWithoutExtentAreDroppedAndMissingGroupsAreEmpty) {
    engine::RefPtr<CFrontground> f = CFrontground::CreateWithTileMap(
        0, MakeMap(1, 4,
                   {{"zuobiao3",
                     {Slope(0, 0, 100, 50, 0), Slope(200, 0, 0, 50, 0), Slope(300, 0, 100, 0, 1),
                      Slope(400, 0, -10, 20, 1)}}}));
    ASSERT_EQ(f->CrashTrias().size(), 1u);
    EXPECT_EQ(f->GetCrashTriaArray()->objects().size(), 1u);
    EXPECT_EQ(f->GetCrashRectArray()->objects().size(), 0u);
    EXPECT_EQ(f->GetObjectNum(), 0);
    EXPECT_TRUE(f->GetSpawnList().empty());
}

TEST_F(MapTest, TheFourthLayerGoesOverTheFiguresWhenThereIsOne) {
    engine::RefPtr<CFrontground> four = CFrontground::CreateWithTileMap(0, MakeMap(1, 5, {}));
    EXPECT_EQ(four->GetTileMap()->layerAt(3)->zOrder(), 5);
    EXPECT_EQ(four->GetTileMap()->layerAt(4)->zOrder(), 4);
    EXPECT_TRUE(four->GetTileMap()->layerAt(0)->smoothSampling());
    // Fewer than four layers: nothing to move, and no crash.
    engine::RefPtr<CFrontground> two = CFrontground::CreateWithTileMap(0, MakeMap(1, 2, {}));
    EXPECT_EQ(two->GetTileMap()->layerAt(1)->zOrder(), 1);
    // Level indices from 49 keep the layer in its place.
    engine::RefPtr<CFrontground> late = CFrontground::CreateWithTileMap(49, MakeMap(1, 4, {}));
    EXPECT_EQ(late->GetTileMap()->layerAt(3)->zOrder(), 3);
    // Map size in screens.
    engine::RefPtr<CFrontground> wide = CFrontground::CreateWithTileMap(0, MakeMap(3, 4, {}));
    EXPECT_FLOAT_EQ(wide->GetMapNums(), 3);
    EXPECT_FLOAT_EQ(wide->GetHightNums(), 1);
}

TEST_F(MapTest, LevelZeroSectionZeroAsShipped) {
    engine::RefPtr<CFrontground> f = CFrontground::Create(0);
    ASSERT_NE(f->GetTileMap(), nullptr);
    EXPECT_EQ(f->GetTileMap()->fileName(), "Tile/0_0.tmx");
    EXPECT_GE(f->GetMapWidth(), 2);
    EXPECT_FALSE(f->CrashRects().empty());
    EXPECT_GE(f->GetSpawnList().size(), 3u);
    EXPECT_LT(f->GetSpawnList().size(), 200u);
    EXPECT_LT(f->GetObjectNum(), 200);
    for (const auto& s : f->GetSpawnList()) {
        EXPECT_GE(s->x, 0);
        EXPECT_LE(s->x, f->GetMapNums() * 800);
    }
    EXPECT_NE(f->GetTileMap()->layerAt(3), nullptr);
}

// ---------------------------------------------------------------------------------------------------
// Wall tests.
// ---------------------------------------------------------------------------------------------------

TEST_F(MapTest, GroundRunsMeetingEdgeToEdgeLeaveNoGapAtTheSeam) {
    // Two ground runs meeting at x 400 (the map tool writes ground this way): a hero standing
    // exactly on the seam stands on one of them.
    CGameControler* c = WithMap(MakeMap(1, 4, {{"pengzhuang", {Box(0, 0, 400, 90), Box(400, 0, 400, 90)}}}));
    for (float x : {399.9f, 400.0f, 400.1f}) {
        EXPECT_TRUE(c->CheckInWall(x, 90, 0, 88)) << x;
        float y = 80;  // sunk 10 into the ground: lifted out
        EXPECT_FALSE(c->CheckCrash(x, y, 0, 88, 0, true)) << x;
        EXPECT_FLOAT_EQ(y, 90.8f) << x;
    }
    // The right end of the last run is open.
    EXPECT_FALSE(c->CheckInWall(800, 90, 0, 88));
}

TEST_F(MapTest, StepsBelow25PointsAreClimbedHigherOnesStop) {
    // Floor top at 100 everywhere; a step beginning at x 300 whose top is `rise` above it.
    for (float rise : {10.0f, 24.0f, 25.0f, 60.0f}) {
        CGameControler* c =
            WithMap(MakeMap(2, 4, {{"pengzhuang", {Box(0, 0, 1600, 100), Box(300, 0, 200, 100 + rise)}}}));
        // The hero stands 0.8 over the floor (where stepping onto it put him).
        float y = 100.8f;
        bool blocked = c->CheckCrash(305, y, 0, 88, 0, true);
        if (rise < 25) {
            EXPECT_FALSE(blocked) << rise;
            EXPECT_FLOAT_EQ(y, 100 + rise + 0.8f) << rise;
        } else {
            EXPECT_TRUE(blocked) << rise;
            EXPECT_FLOAT_EQ(y, 100.8f) << rise;
            // Without the stop, a body is put on the top.
            EXPECT_FALSE(c->CheckCrash(305, y, 0, 88, 0, false));
            EXPECT_FLOAT_EQ(y, 100 + rise + 0.8f);
        }
        // Open ground is free and leaves y alone.
        float open = 100.8f;
        EXPECT_FALSE(c->CheckCrash(200, open, 0, 88, 0, true));
        EXPECT_FLOAT_EQ(open, 100.8f);
        // The standing tests: on the floor, inside the step.
        EXPECT_TRUE(c->CheckInWall(200, 100.0f, 0, 88));
        EXPECT_FALSE(c->CheckInWall(200, 101.0f, 0, 88));
        EXPECT_EQ(c->CheckInWall(310, 101.0f, 0, 88), true);
    }
}

TEST_F(MapTest, SlopesRiseWithPoidZeroAndFallOtherwise) {
    // Two slopes 100 wide and 50 high: rising at x 0..100, falling at x 200..300.
    CGameControler* c =
        WithMap(MakeMap(1, 4, {{"zuobiao3", {Slope(0, 0, 100, 50, 0), Slope(200, 0, 100, 50, 1)}}}));
    // Feet at y 20: under the surface where it is high, over it where it is low.
    EXPECT_FALSE(c->CheckInWall(10, 20, 0, 88));   // rising: surface 5
    EXPECT_TRUE(c->CheckInWall(90, 20, 0, 88));    // rising: surface 45
    EXPECT_TRUE(c->CheckInWall(210, 20, 0, 88));   // falling: surface 45
    EXPECT_FALSE(c->CheckInWall(290, 20, 0, 88));  // falling: surface 5

    // Walking up: the body is lifted onto the surface (base 2 under the slope's y) and marked.
    c->m_fVy = 0;
    float y = 20;
    EXPECT_FALSE(c->CheckCrash(90, y, 0, 88, 0, false));
    EXPECT_FLOAT_EQ(y, -2 + 45 + 0.8f);  // the base, the surface at x 90, the standing gap
    EXPECT_EQ(c->m_iSlopeMark, 1);
    // Falling fast onto it: no slope mark.
    c->m_fVy = -5;
    y = 20;
    c->CheckCrash(90, y, 0, 88, 0, false);
    EXPECT_EQ(c->m_iSlopeMark, 0);
    // Just above the surface while walking: -1; standing still: 0.
    c->m_fVy = 0;
    c->m_pMoveKeys[1] = 11;
    y = 47;  // 4 over the surface at x 90 (45 - 2)
    EXPECT_FALSE(c->CheckCrash(90, y, 0, 88, 0, true));
    EXPECT_EQ(c->m_iSlopeMark, -1);
    c->m_pMoveKeys[1] = 0;
    c->CheckCrash(90, y, 0, 88, 0, true);
    EXPECT_EQ(c->m_iSlopeMark, 0);
}

TEST_F(MapTest, HoldingZonesAreNoWallButCannotBeWalkedInto) {
    std::vector<Props> objects = {
        {{"id", "19"}, {"x", "400"}, {"y", "0"}, {"width", "200"}, {"height", "300"}},
        {{"id", "13"}, {"x", "800"}, {"y", "0"}}};
    CGameControler* c = WithMap(MakeMap(2, 4, {{"zuobiao1", objects}}));
    // Falling into the zone: no wall, but held up and slowed.
    c->m_fHeroY = 150;
    c->m_fVy = -6;
    c->m_iJumps = 1;
    EXPECT_FALSE(c->CheckInWall(450, 150, 0, 88));
    EXPECT_TRUE(c->m_bOnObject);
    EXPECT_TRUE(c->m_bHeldUp);
    EXPECT_EQ(c->m_fVy, 0);
    EXPECT_EQ(c->m_iJumps, 0);
    EXPECT_EQ(c->m_iSpeedDiv, 2);
    // Near the bottom of the map it takes the jumps instead.
    c->m_bHeldUp = false;
    c->m_fHeroY = 20;
    c->m_fVy = -6;
    EXPECT_FALSE(c->CheckInWall(450, 20, 0, 88));
    EXPECT_EQ(c->m_iJumps, 2);
    EXPECT_FALSE(c->m_bHeldUp);
    // Walking into it is blocked at once, whatever the stop flag.
    float y = 150;
    EXPECT_TRUE(c->CheckCrash(450, y, 0, 88, 0, true));
    EXPECT_TRUE(c->CheckCrash(450, y, 0, 88, 0, false));
    EXPECT_FLOAT_EQ(y, 150);
    // A solid sinking trap is a wall, and standing in it marks the hero.
    c->m_bOnObject = false;
    EXPECT_TRUE(c->CheckInWall(850, 30, 0, 88));
    c->m_bOnObject = false;
    y = 50;
    EXPECT_FALSE(c->CheckCrash(850, y, 0, 88, 0, true));  // top 63.8, 13.8 over the feet: a step
    EXPECT_TRUE(c->m_bOnObject);
    EXPECT_FLOAT_EQ(y, 63.8f);
}

TEST_F(MapTest, AHeroWhoseFeetSankIntoAFloorInsideAZoneIsLiftedOutAndCanJump) {
    // Floor top at 100; a holding zone over it from y 60 up, so the floor's top lies inside it.
    std::vector<Props> zone = {
        {{"id", "19"}, {"x", "400"}, {"y", "60"}, {"width", "300"}, {"height", "300"}}};
    CGameControler* c = WithMap(MakeMap(2, 4, {{"pengzhuang", {Box(0, 0, 1600, 100)}}, {"zuobiao1", zone}}));
    // A landing sank his feet 4 into the floor; he pushes the stick right.
    c->m_fHeroX = 500;
    c->m_fHeroY = 96;
    c->m_fVy = 0;
    c->m_fVx = 2;
    c->HorizontalMove();
    EXPECT_FLOAT_EQ(c->m_fHeroX, 500);     // the zone still blocks the step
    EXPECT_FLOAT_EQ(c->m_fHeroY, 100.8f);  // but he stands on the floor again, not in it
    // So a jump rises: the head test no longer meets the floor.
    EXPECT_FALSE(c->CheckInWall(c->m_fHeroX, c->m_fHeroY + 10, 0, 88));
}

// ---------------------------------------------------------------------------------------------------
// Camera.
// ---------------------------------------------------------------------------------------------------

TEST_F(MapTest, TheFarBackgroundMovesAtHalfSpeedAndRepeatsEvery1600Points) {
    CGameControler* c = Start(0);
    const float sx = c->scaleX();
    auto farXAt = [&](float heroX) {
        c->m_fHeroX = heroX;
        c->m_fScreenX = 70;
        c->m_fHeroY = 100;
        c->ScrollCamera();
        return c->m_pBackground->positionX();
    };
    EXPECT_FLOAT_EQ(farXAt(70), 0);
    EXPECT_FLOAT_EQ(c->m_pFrontground->positionX(), 0);
    EXPECT_FLOAT_EQ(farXAt(670), -300 * sx);
    EXPECT_FLOAT_EQ(c->m_pFrontground->positionX(), -600 * sx);
    EXPECT_FLOAT_EQ(farXAt(670 + 3200), -300 * sx);  // 3200 of camera travel = 1600 of its own
    EXPECT_FLOAT_EQ(farXAt(70 + 3200), 0);
    EXPECT_FLOAT_EQ(farXAt(70 + 3199), -1599 * sx);  // -1599.5 truncated, just before the repeat
}

TEST_F(MapTest, VerticalScrollAbove240AndTheRightLimit) {
    CGameControler* c = Start(0);
    const float sy = c->scaleY();
    c->m_fHeroX = c->m_fScreenX = 100;
    c->m_fHeroY = 400;
    c->ScrollCamera();
    EXPECT_FLOAT_EQ(c->m_fOffsetY, -160);
    EXPECT_FLOAT_EQ(c->m_pFrontground->positionY(), -160 * sy);
    EXPECT_FLOAT_EQ(c->m_pBackground->positionY(), -40 * sy);
    c->m_fHeroY = 200;
    c->ScrollCamera();
    EXPECT_FLOAT_EQ(c->m_fOffsetY, 0);
    EXPECT_FLOAT_EQ(c->m_pFrontground->positionY(), 0);
    EXPECT_TRUE(c->m_pBackdrop->isVisible());
    c->m_fHeroY = 400;
    c->m_bCameraLocked = true;
    c->ScrollCamera();
    EXPECT_FLOAT_EQ(c->m_fOffsetY, 0);
    EXPECT_FLOAT_EQ(c->m_pFrontground->positionY(), 0);

    c->m_fRightLimit = 500;
    c->m_fHeroX = 530;
    c->m_fScreenX = 400;
    c->ScrollCamera();
    EXPECT_FLOAT_EQ(c->m_fHeroX, 500);
    EXPECT_FLOAT_EQ(c->m_fScreenX, 370);
}

// ---------------------------------------------------------------------------------------------------
// Map switching and missing maps.
// ---------------------------------------------------------------------------------------------------

TEST_F(MapTest, SwitchingToTheNextSection) {
    CGameControler* c = Start(0);  // three sections
    ASSERT_EQ(c->m_iSections, 3);
    engine::TileMap* old = c->m_pFrontground->GetTileMap();
    // A node on the old map that the controller points at goes with it; the pointer too.
    engine::RefPtr<engine::Node> aura = engine::makeRef<engine::Node>();
    old->addChild(aura, 4, -1);
    c->m_pNohurtAura = aura.get();
    aura = nullptr;
    c->m_fHeroX = 1500;
    const size_t sceneChildren = c->m_pScene->childCount();

    EXPECT_TRUE(c->SwitchMapStart());
    EXPECT_TRUE(c->m_bPaused);
    EXPECT_EQ(c->m_iMapIndex, 1);
    EXPECT_EQ(c->m_pScene->childCount(), sceneChildren + 2);  // the black layer and the picture
    EXPECT_TRUE(c->SwitchMapStart());                         // a switch runs: nothing more
    EXPECT_EQ(c->m_iMapIndex, 1);
    EXPECT_EQ(c->m_pScene->childCount(), sceneChildren + 2);

    h.stepSeconds(1.5f);  // slid in, the maps replaced
    EXPECT_EQ(c->m_pFrontground->GetTileMap()->fileName(), "Tile/0_1.tmx");
    EXPECT_EQ(c->m_pNohurtAura, nullptr);
    ASSERT_NE(c->m_pHero, nullptr);
    EXPECT_EQ(c->m_pHero->parent(), c->m_pFrontground->GetTileMap());
    EXPECT_TRUE(c->m_bSwitching);
    h.stepSeconds(1.0f);  // slid out
    EXPECT_FALSE(c->m_bSwitching);
    EXPECT_FALSE(c->m_bPaused);
    EXPECT_EQ(c->m_pSwitchCover, nullptr);
    EXPECT_EQ(c->m_pScene->childCount(), sceneChildren);
    EXPECT_EQ(c->m_iMapWidth, c->m_pFrontground->GetMapWidth());
    EXPECT_GT(c->m_fHeroX, 49.0f);  // placed at 50, then the battle ran on
    nlohmann::json j = c->ToJson();
    EXPECT_EQ(j["m_iMapIndex"], 1);
    EXPECT_EQ(j["mapSpawns"].size(), c->m_pFrontground->GetSpawnList().size());
    EXPECT_EQ(j["mapObjects"].size(), static_cast<size_t>(c->m_pFrontground->GetObjectNum()));

    // The last section: the level is finished, nothing slides, and it stays that way.
    c->m_iMapIndex = 2;
    EXPECT_FALSE(c->SwitchMapStart());
    EXPECT_EQ(c->m_iMapIndex, 2);
    EXPECT_FALSE(c->m_bPaused);
    EXPECT_EQ(c->m_pScene->childCount(), sceneChildren);
    EXPECT_TRUE(c->SwitchMapStart());
    EXPECT_EQ(c->m_pScene->childCount(), sceneChildren);
}

TEST_F(MapTest, TheWalkOutAtTheRightEndLeadsIntoTheNextSection) {
    CGameControler* c = Start(0);  // level 0: three sections, section 0 ends on a flat at 130
    ASSERT_EQ(c->m_iMapWidth, 4);
    const float right = 4 * 800.0f;
    c->m_fHeroY = 130.8f;
    c->m_fScreenX = 690;
    c->m_fHeroX = right - 100;  // not past it yet
    h.step(3);
    EXPECT_FALSE(c->m_bWalkOut);
    c->m_fHeroX = right - 99;
    c->m_fFacing = -1;
    h.step();
    ASSERT_TRUE(c->m_bWalkOut) << "standing past the line starts the walk-out";
    const float camera = c->m_fHeroX - c->m_fScreenX;
    h.step();
    EXPECT_EQ(c->m_fFacing, 1) << "he walks out to the right";
    EXPECT_NEAR(c->m_fHeroX - c->m_fScreenX, camera, 0.01) << "the camera stays at the map's end";
    for (int i = 0; i < 60 && c->m_iMapIndex == 0; ++i) h.step();
    EXPECT_EQ(c->m_iMapIndex, 1);
    EXPECT_GT(c->m_fHeroX, right);
    EXPECT_TRUE(c->m_bSwitching);
    const float x = c->m_fHeroX;
    h.step(10);
    EXPECT_EQ(c->m_fHeroX, x) << "the battle waits behind the wipe";
    h.stepSeconds(2.5f);
    EXPECT_FALSE(c->m_bSwitching);
    EXPECT_FALSE(c->m_bWalkOut);
    EXPECT_EQ(c->m_pFrontground->GetTileMap()->fileName(), "Tile/0_1.tmx");

    // The last section of an ordinary level has no way out at its right end.
    c->m_iMapIndex = 2;
    c->m_fHeroX = right - 20;
    c->m_fHeroY = 139.8f;  // section 1 ends on a flat at 139
    h.step(30);
    EXPECT_FALSE(c->m_bWalkOut);
    EXPECT_FALSE(c->m_bSwitching);
    EXPECT_EQ(c->m_iMapIndex, 2);
}

TEST_F(MapTest, LevelsThatEndAtTheRightEnd) {
    // A distance mission of one section: once the limit counter's intro has ended, the hero walks
    // the last stretch with the joystick and the walk-out wins after the five-frame countdown.
    {
        CGameControler* c = Start(3);
        ASSERT_EQ(c->m_iLevelType, 3);
        ASSERT_EQ(c->m_iSections, 1);
        for (int i = 0; i < 600 && c->m_bLimitIntro; ++i) h.step();
        ASSERT_FALSE(c->m_bLimitIntro) << "the intro ends";
        const float right = c->m_iMapWidth * 800.0f;
        c->m_fHeroX = right - 300;  // on the flat the map ends with, the camera at the map's end
        c->m_fScreenX = 500;
        c->m_fHeroY = 300;
        h.step(60);
        ASSERT_FALSE(c->m_bInAir);
        ASSERT_FALSE(c->m_bWalkOut);
        h.touchDown({90, 80}, 9);
        h.touchMove({150, 81}, 9);
        for (int i = 0; i < 300 && !c->m_bBattleEnded; ++i) h.step();
        EXPECT_TRUE(c->m_bWalkOut) << "hero at x " << c->m_fHeroX;
        EXPECT_EQ(c->m_iWinCalls, 1);
        EXPECT_EQ(c->m_iMapIndex, 0);
        EXPECT_EQ(c->m_iLimitShown, 0) << "no metres left";
        h.touchUp({150, 81}, 9);
    }
    // Climb levels win by height at the right end; level 21 when it has no section left; time
    // limit and escort missions never by place.
    struct Case {
        int level;
        float fromTop;  // hero y = map height x 480 - this
        bool wins;
    } cases[] = {{25, 350, true}, {25, 370, false}, {27, 190, true}, {27, 210, false}, {9, 390, true},
                 {9, 410, false}, {21, 480, true},  {1, 100, false}, {7, 100, false}};
    for (const Case& k : cases) {
        CGameControler* c = Create(k.level);
        c->m_fHeroX = c->m_iMapWidth * 800.0f - 50;
        c->m_fHeroY = c->m_iMapHeight * 480.0f - k.fromTop;
        c->WinCheck();
        EXPECT_EQ(c->m_bWinCountdown, k.wins) << "level " << k.level << " at " << k.fromTop;
        c->m_fHeroX = 100;
        c->m_bWinCountdown = false;
        c->WinCheck();
        EXPECT_FALSE(c->m_bWinCountdown) << "level " << k.level << " away from the end";
    }
}

TEST_F(MapTest, TheExitArrowOfOneSectionMissionsShowsNearTheMapsEnd) {
    for (int level : {3, 9, 21, 25, 27, 0, 1, 7}) {
        const bool hasArrow = level == 3 || level == 9 || level == 21 || level == 25 || level == 27;
        CGameControler* c = Start(level);
        if (!hasArrow) {
            EXPECT_EQ(c->m_pExitArrow, nullptr) << "level " << level;
            continue;
        }
        ASSERT_NE(c->m_pExitArrow, nullptr) << "level " << level;
        EXPECT_EQ(c->m_pExitArrow->parent(), c->m_pFrontground->GetTileMap());
        EXPECT_GT(c->m_pExitArrow->positionX(), (c->m_iMapWidth - 1) * 800.0f) << "at the map's right end";
        EXPECT_GT(c->m_pExitArrow->positionY(), c->GroundTopAt(c->m_pExitArrow->positionX()))
            << "over the ground there";
        EXPECT_FALSE(c->m_pExitArrow->isVisible());
        EXPECT_EQ(c->ToJson()["exitArrow"], "hidden");
        // Visible exactly when the camera's left edge is 200 or less from the last screen.
        const float edge = (c->m_iMapWidth - 1) * 800.0f - 200;
        for (float left : {edge - 1, edge, edge + 300}) {
            c->m_fScreenX = 400;
            c->m_fHeroX = left + 400;
            c->ScrollCamera();
            EXPECT_EQ(c->m_pExitArrow->isVisible(), left >= edge)
                << "level " << level << " camera at " << left;
        }
        EXPECT_EQ(c->ToJson()["exitArrow"], "shown");
    }
}

TEST_F(MapTest, TheTutorialHandsOverAGunInItsMiddleSection) {
    CGameControler* c = Start(-2);
    ASSERT_TRUE(c->SwitchMapStart());
    h.stepSeconds(1.5f);
    EXPECT_EQ(c->m_pFrontground->GetTileMap()->fileName(), "Tile/yindao_1.tmx");
    EXPECT_EQ(CountTag(*c->m_pFrontground->GetTileMap(), 1010), 1);
}

TEST_F(MapTest, AMissingFrontMapLeavesTheBattle) {
    // No "Tile/30_0.tmx": the map layer stays empty and the battle goes back to the menus.
    Start(30);
    h.step(2);
    EXPECT_TRUE(h.logContains("Tile/30_0.tmx"));
    EXPECT_EQ(CGameControler::GetGameControler(), nullptr);
}

TEST_F(MapTest, AMissingNextSectionLeavesTheBattleAndKeepsTheOldMap) {
    CGameControler* c = Start(0);
    engine::TileMap* old = c->m_pFrontground->GetTileMap();
    EXPECT_FALSE(c->m_pFrontground->ChangeMap("Tile/no_such_map.tmx"));
    EXPECT_EQ(c->m_pFrontground->GetTileMap(), old);
    c->m_iLevel = 30;  // whose sections have no files
    c->m_iSections = 2;
    ASSERT_TRUE(c->SwitchMapStart());
    h.stepSeconds(1.5f);
    EXPECT_TRUE(h.logContains("Tile/30_1.tmx"));
    h.step(2);
    EXPECT_EQ(CGameControler::GetGameControler(), nullptr);
}
