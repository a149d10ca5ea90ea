// Scene objects against the hero and his attacks, and the items broken boxes drop: small maps made
// in code, the controller's object and item stages run frame by frame.
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/nodes/progress_bar.h"
#include "engine/tilemap/tile_map.h"
#include "game/app/game_app.h"
#include "game/battle/game_controler.h"
#include "game/battle/items.h"
#include "game/battle/map_layers.h"
#include "game/battle/weapons.h"
#include "tests/game/battle/battle_fixture.h"

namespace {

using Props = std::vector<std::pair<std::string, std::string>>;

// A map two screens wide whose "zuobiao1" group holds the given objects.
engine::RefPtr<engine::TileMap> ObjectMap(const std::vector<Props>& objects) {
    engine::tmx::Map map;
    map.fileName = "objects.tmx";
    map.orientation = "orthogonal";
    map.width = 40;
    map.height = 12;
    map.tileWidth = map.tileHeight = 40;
    for (int i = 0; i < 4; ++i) {
        engine::tmx::TileLayer layer;
        layer.name = "layer" + std::to_string(i);
        layer.width = map.width;
        layer.height = map.height;
        layer.gids.assign(static_cast<size_t>(map.width * map.height), 0);
        layer.flags.assign(layer.gids.size(), 0);
        map.layers.push_back(layer);
    }
    engine::tmx::ObjectGroup group;
    group.name = "zuobiao1";
    for (const Props& o : objects) {
        engine::PropertyMap m;
        for (const auto& [k, v] : o) m.set(k, v);
        group.objects.push_back(m);
    }
    map.objectGroups.push_back(group);
    return engine::TileMap::createWithMap(map);
}

Props Object(int id, float x, float y, Props more = {}) {
    Props p = {{"id", std::to_string(id)}, {"x", std::to_string(x)}, {"y", std::to_string(y)}};
    p.insert(p.end(), more.begin(), more.end());
    return p;
}

}  // namespace

/// A battle whose map layer holds objects made in code; the layer is in the scene, so its actions run.
class ObjectTest : public BattleTest {
  protected:
    CGameControler* With(const std::vector<Props>& objects, int level = 0) {
        CGameControler* c = Create(level);
        m_layer = CFrontground::CreateWithTileMap(level, ObjectMap(objects));
        c->addChild(m_layer, 0, -1);
        c->m_pFrontground = m_layer.get();
        c->m_fHeroX = 100;
        c->m_fHeroY = 40;
        c->m_fScreenX = 100;
        c->m_bNohurt = false;
        return c;
    }
    std::vector<MapObject>& Objects() { return m_layer->GetMapObjects(); }
    static AttackingObject* Blast(CGameControler* c, float x, float y) {
        auto a = std::make_unique<AttackingObject>();
        a->type = kAttackBlast;
        a->x = x;
        a->y = y;
        a->damage = 250;
        return c->AddAttack(std::move(a));
    }
    static AttackingObject* Shot(CGameControler* c, float x, float y, int damage) {
        auto a = std::make_unique<AttackingObject>();
        a->type = kAttackShot;
        a->x = x;
        a->y = y;
        a->width = 20;
        a->height = 5;
        a->life = 10;
        a->damage = damage;
        a->weapon = 3;
        return c->AddAttack(std::move(a));
    }
    engine::RefPtr<CFrontground> m_layer;
};

// ---------------------------------------------------------------------------------------------------
// Items.
// ---------------------------------------------------------------------------------------------------

TEST(DropTable, RollsPickTheFirstKindBelowItsBound) {
    struct Case {
        int roll, kind;
    } cases[] = {{0, 0},  {4, 0},  {5, 2},  {34, 2}, {35, 3}, {49, 3}, {50, 4},
                 {55, 5}, {60, 6}, {65, 7}, {84, 7}, {85, 8}, {95, 9}, {99, 9}};
    for (const Case& k : cases) EXPECT_EQ(items::DropKind(k.roll), k.kind) << "roll " << k.roll;
}

TEST_F(ObjectTest, WhatEachPickupGives) {
    CGameControler* c = With({});
    c->m_iGunWeapon = 3;
    struct Case {
        int item;      // kind + 1
        int ownedGun;  // the one gun owned (a bullet drop is for an owned gun), or -1
        const char* what;
    } cases[] = {{3, -1, "gold 20"},
                 {7, -1, "grenade"},
                 {8, -1, "health 30"},
                 {9, -1, "health 60"},
                 {10, -1, "heal box"},
                 {1, 3, "rounds of the gun in hand"},
                 {2, 4, "rounds of another gun"}};
    c->m_iHp = 200;
    c->m_iGrenades = 98;
    c->m_iHealBoxes = 99;
    c->m_iClipLeft = 990;
    GameApp::s_BulletNum[4] = 10;
    for (const Case& k : cases) {
        if (k.ownedGun >= 0)
            for (int w = 0; w < GameApp::kWeaponCount; ++w) GameApp::s_WeaponOwn[w] = w == k.ownedGun;
        float x = c->m_fHeroX + 39, y = c->m_fHeroY + 87;  // just inside 40 x 88
        c->CreateItem(x, y, k.item, 5);
        ASSERT_EQ(c->m_vItems.size(), 1u) << k.what;
        c->ItemCheck();
        EXPECT_TRUE(c->m_vItems.empty()) << k.what << " is picked up";
    }
    EXPECT_EQ(c->m_iGoldGained, 20);
    EXPECT_EQ(c->m_iGrenades, 99);
    EXPECT_EQ(c->m_iHp, CGameControler::kMaxHp) << "capped at 250; the heal box at 99 restores it all";
    EXPECT_EQ(c->m_iHealBoxes, 99);
    EXPECT_EQ(c->m_iClipLeft, 999) << "gun 3 in hand: its 20 rounds go into the clip, capped";
    EXPECT_EQ(GameApp::s_BulletNum[4], 110) << "gun 4's 100 rounds go to its stock";
    EXPECT_NE(c->m_pItemSparkle, nullptr);

    // A heal box below 99 is one more heal box, health unchanged.
    c->m_iHealBoxes = 3;
    c->m_iHp = 100;
    float x = c->m_fHeroX, y = c->m_fHeroY;
    c->CreateItem(x, y, 10, 5);
    c->ItemCheck();
    EXPECT_EQ(c->m_iHealBoxes, 4);
    EXPECT_EQ(c->m_iHp, 100);
}

TEST_F(ObjectTest, ItemsOutside40By88StayAndExpireAfter570FramesBlinkingFasterFrom450) {
    CGameControler* c = With({});
    float x = c->m_fHeroX + 40, y = c->m_fHeroY;  // 40 away: not picked up
    c->CreateItem(x, y, 3, 5);
    float x2 = c->m_fHeroX, y2 = c->m_fHeroY + 88;
    c->CreateItem(x2, y2, 3, 5);
    ASSERT_EQ(c->m_vItems.size(), 2u);
    ItemObject& item = *c->m_vItems[0];
    ASSERT_NE(item.picture, nullptr);
    ASSERT_NE(item.twin, nullptr);
    auto shown = [&] { return item.picture->isVisible() ? 0 : 1; };
    std::vector<int> changes;  // ages at which the shown picture changes
    int last = -1;
    for (int frame = 1; frame <= 570; ++frame) {
        c->ItemCheck();
        ASSERT_EQ(c->m_vItems.size(), 2u) << "frame " << frame;
        if (shown() != last && last != -1) changes.push_back(item.age);
        last = shown();
    }
    EXPECT_EQ(c->m_iGoldGained, 0);
    // Every 30 frames up to 450, then every 15 (age 450 is an even turn of both: the next change
    // is at 465).
    ASSERT_GE(changes.size(), 16u);
    EXPECT_EQ(changes[0], 30);
    EXPECT_EQ(changes[13], 420);
    EXPECT_EQ(changes[14], 465);
    EXPECT_EQ(changes[15], 480);
    nlohmann::json dumped = c->ToJson()["m_vItems"];
    ASSERT_EQ(dumped.size(), 2u);
    EXPECT_EQ(dumped[0]["kind"], 2);
    EXPECT_EQ(dumped[0]["age"], 570);
    EXPECT_EQ(dumped[0]["x"], x);
    c->ItemCheck();
    EXPECT_TRUE(c->m_vItems.empty()) << "older than 570 frames";
}

TEST_F(ObjectTest, DropsOfNothing) {
    CGameControler* c = With({});
    float x = 500, y = 40;
    c->CreateItem(x, y, 6, 5);  // kind 5
    EXPECT_TRUE(c->m_vItems.empty());
    for (int item : {27, 31, 35, 100}) {  // kinds 26 and up: no such drop (30 + w are not map values)
        c->CreateItem(x, y, item, 5);
        EXPECT_TRUE(c->m_vItems.empty()) << "box item " << item;
    }
    // A box item naming kind 10 (energy) is the picture of kind 11; item 20 is hero piece 0.
    c->CreateItem(x, y, 11, 5);
    c->CreateItem(x, y, 20, 5);
    ASSERT_EQ(c->m_vItems.size(), 2u);
    EXPECT_EQ(c->m_vItems[0]->kind, 11);
    EXPECT_EQ(c->m_vItems[1]->kind, 20);
    c->m_vItems.clear();
    // Rounds with no gun owned among ids 0..16: no drop rather than an endless search.
    for (int w = 0; w < GameApp::kWeaponCount; ++w) GameApp::s_WeaponOwn[w] = 0;
    c->CreateItem(x, y, 1, 5);
    EXPECT_TRUE(c->m_vItems.empty());
    // A hero piece has the pictures' kind-20 look.
    c->CreateItem(x, y, 22, 5);
    ASSERT_EQ(c->m_vItems.size(), 1u);
    EXPECT_EQ(c->m_vItems[0]->kind, 21);
    EXPECT_NE(c->m_vItems[0]->picture, nullptr);
    EXPECT_EQ(c->m_vItems[0]->twin, nullptr);
}

TEST_F(ObjectTest, EnergyFliesToTheSkillButtonAndChargesTheSkillUpTo99) {
    CGameControler* c = With({});
    struct Case {
        int kind, before, after;
    } cases[] = {{5, 0, 10}, {10, 0, 5}, {10, 90, 95}, {5, 95, 0}, {5, 100, 100}};
    for (const Case& k : cases) {
        c->m_iSkillEnergy[0] = k.before;
        c->CreateEnergyItem(c->m_fHeroX + 100, c->m_fHeroY, k.kind);
        ASSERT_EQ(c->m_vItems.size(), 1u);
        c->ItemCheck();
        ASSERT_EQ(c->m_vItems.size(), 1u) << "100 away: still on the ground";
        c->m_vItems[0]->x = c->m_fHeroX;
        c->ItemCheck();
        EXPECT_TRUE(c->m_vItems.empty());
        engine::Node* particles = c->getChildByTag(k.kind);
        ASSERT_NE(particles, nullptr) << "kind " << k.kind << ": its particles fly";
        EXPECT_EQ(c->m_iSkillEnergy[0], k.before) << "the charge comes when they arrive";
        h.step(40);
        EXPECT_EQ(c->getChildByTag(k.kind), nullptr) << "arrived and gone";
        EXPECT_EQ(c->m_iSkillEnergy[0], k.after) << "kind " << k.kind << " from " << k.before;
    }
    c->CreateEnergyItem(0, 0, 6);
    EXPECT_TRUE(c->m_vItems.empty()) << "only the two energy kinds";
}

// ---------------------------------------------------------------------------------------------------
// Objects.
// ---------------------------------------------------------------------------------------------------

TEST_F(ObjectTest, AGrenadeBlastBreaksABoxOnlyWithin200OfItsCornerAndTheBoxDrops) {
    CGameControler* c = With({Object(1, 200, 100, {{"type", "0"}, {"item", "3"}}),
                              Object(1, 900, 100, {{"type", "0"}, {"item", "3"}})});
    std::vector<MapObject>& o = Objects();
    c->m_fHeroX = 500;
    c->ObjectRun();  // wake
    ASSERT_NE(o[0].state1, nullptr);
    ASSERT_NE(o[1].state1, nullptr);
    // 199.9 from the first box's corner breaks it; 200 from the second's does not, though its
    // centre is nearer than that.
    Blast(c, o[0].x + 199.9f, o[0].y);
    Blast(c, o[1].x - 200, o[1].y);
    Blast(c, o[1].x + o[1].width / 2, o[1].y + 200 + o[1].height / 2 - 1);
    const float dy = 200 + o[1].height / 2 - 1;
    ASSERT_GE(o[1].width * o[1].width / 4 + dy * dy, 40000.0f)
        << "the third blast is beyond 200 of the corner";
    c->ObjectRun();
    EXPECT_EQ(o[0].state1, nullptr) << "broken";
    EXPECT_NE(o[1].state1, nullptr) << "whole";
    ASSERT_EQ(c->m_vItems.size(), 1u);
    EXPECT_EQ(c->m_vItems[0]->kind, 2) << "the box's own item";
    nlohmann::json brief = c->ToJson()["mapObjects"];
    EXPECT_EQ(brief[0]["state"], "gone");
    EXPECT_EQ(brief[1]["state"], "awake");
    EXPECT_EQ(brief[1]["kind"], 1);
}

TEST_F(ObjectTest, SpecialWeapons2And6And13BreakNoBox) {
    for (int special : {2, 6, 13, 14}) {
        CGameControler* c = With({Object(1, 300, 100, {{"type", "0"}, {"item", "3"}})});
        c->m_iSpecialWeapon = special;
        c->m_iSlot = 0;
        c->ObjectRun();
        Blast(c, Objects()[0].x, Objects()[0].y);
        c->ObjectRun();
        EXPECT_EQ(Objects()[0].state1 == nullptr, special == 14) << "special weapon " << special;
    }
}

TEST_F(ObjectTest, AWallTakesDamageOnlyFromGunShotsAndABlastLeftOfItBreaksIt) {
    CGameControler* c = With({Object(10, 300, 40, {{"type", "1"}})});
    MapObject& wall = Objects()[0];
    c->ObjectRun();
    ASSERT_NE(wall.state1, nullptr);
    // A swing in its face is stopped without harm.
    auto swing = std::make_unique<AttackingObject>();
    swing->type = kAttackSwing;
    swing->width = 300;
    swing->height = 60;
    swing->life = 10;
    swing->damage = 500;
    c->m_fHeroX = 250;
    c->AddAttack(std::move(swing));
    c->ObjectRun();
    EXPECT_EQ(wall.amount, 249);
    EXPECT_TRUE(c->m_vAttacks.empty()) << "consumed";
    // Shots wear it down; the bar stays full down to 200.
    auto barPercent = [&]() -> float {
        for (const auto& child : wall.state1->children())
            for (const auto& inner : child->children())
                if (auto* bar = dynamic_cast<engine::ProgressBar*>(inner.get())) return bar->percentage();
        return -1;
    };
    Shot(c, wall.x + 10, wall.y + 50, 40);
    c->ObjectRun();
    EXPECT_EQ(wall.amount, 209);
    EXPECT_FLOAT_EQ(barPercent(), 100);
    Shot(c, wall.x + 10, wall.y + 50, 60);
    c->ObjectRun();
    EXPECT_EQ(wall.amount, 149);
    EXPECT_FLOAT_EQ(barPercent(), 74);
    EXPECT_TRUE(wall.solid);
    // Any blast left of x + 200, however far, breaks it.
    Blast(c, wall.x + 199, wall.y + 2000);
    c->ObjectRun();
    EXPECT_EQ(wall.state1, nullptr);
    EXPECT_FALSE(wall.solid);
    EXPECT_EQ(c->ToJson()["mapObjects"][0]["hp"], 0);
}

TEST_F(ObjectTest, OilCansGoOffOneAfterAnother2Point4SecondsApart) {
    CGameControler* c = With({Object(14, 300, 40), Object(14, 450, 40), Object(14, 850, 40)});
    std::vector<MapObject>& o = Objects();
    c->m_fHeroX = 400;
    c->ObjectRun();
    Blast(c, o[0].x - 150, o[0].y);
    c->ObjectRun();
    c->ClearAttacks();
    EXPECT_FALSE(o[0].flag2) << "lit";
    EXPECT_TRUE(o[1].flag2);
    // Frame by frame: the objects' step, then the blasts go (as the hit step takes them).
    std::vector<int64_t> lit = {h.frame(), -1, -1};
    int64_t firstBlast = -1;
    for (int i = 0; i < 400; ++i) {
        h.step();
        if (firstBlast < 0 && !c->m_vAttacks.empty()) firstBlast = h.frame();
        c->ObjectRun();
        c->ClearAttacks();
        for (int k : {1, 2})
            if (lit[k] < 0 && !o[k].flag2) lit[k] = h.frame();
    }
    ASSERT_GT(firstBlast, 0) << "the first can went off";
    EXPECT_NEAR(static_cast<double>(firstBlast - lit[0]), 144, 2) << "2.4 s burning";
    EXPECT_EQ(lit[1], firstBlast) << "its blast lights the next can in the next object step";
    EXPECT_EQ(lit[2], -1) << "a can 450 away stays";
}

TEST_F(ObjectTest, SpikesHurtOncePer50FramesAndSlowTheHero) {
    CGameControler* c = With({Object(5, 80, 40)});
    MapObject& spikes = Objects()[0];
    c->ObjectRun();
    c->m_fHeroX = spikes.x + spikes.width / 2;
    c->m_fHeroY = spikes.y + spikes.height / 2 - 1;
    for (int i = 0; i < 101; ++i) c->ObjectRun();
    EXPECT_EQ(c->m_iHp, CGameControler::kMaxHp - 30) << "frames 0, 50 and 100";
    EXPECT_EQ(c->m_iSpeedDiv, 2);
}

TEST_F(ObjectTest, TheDoorOpensOnlyWithExactlyThreeKeys) {
    // Level 49 draws three of the key numbers 1..5; the keys lie far right, asleep.
    std::vector<Props> objects = {Object(16, 150, 40)};
    for (int k = 1; k <= 5; ++k)
        objects.push_back(Object(15, 1500 + 60.0f * k, 40, {{"index", std::to_string(k)}}));
    CGameControler* c = With(objects, 49);
    c->m_iLevel = 49;
    c->DrawKeyNumbers();
    MapObject& door = Objects()[0];
    c->ObjectRun();
    ASSERT_TRUE(door.solid);
    c->m_fHeroX = door.x;
    c->m_fHeroY = door.y;
    for (int keys : {0, 2, 4}) {
        c->m_iKeys = keys;
        c->ObjectRun();
        EXPECT_TRUE(door.solid) << keys << " keys";
    }
    EXPECT_NE(c->m_pKeyTip, nullptr) << "the hint";
    c->m_iKeys = 3;
    c->ObjectRun();
    EXPECT_FALSE(door.solid);
    EXPECT_EQ(c->ToJson()["mapObjects"][0]["state"], "open");
}

TEST_F(ObjectTest, ADoorWhoseThreeKeysCannotBeFoundStaysOpenWithOneLogLine) {
    struct Case {
        int level;
        int keysOnMap;  // keys 1..n
        bool shut;
    } cases[] = {{0, 3, false} /* no key numbers below level 49 */, {49, 2, false}, {49, 5, true}};
    for (const Case& k : cases) {
        std::vector<Props> objects = {Object(16, 150, 40)};
        for (int n = 1; n <= k.keysOnMap; ++n)
            objects.push_back(Object(15, 1500 + 60.0f * n, 40, {{"index", std::to_string(n)}}));
        CGameControler* c = With(objects, k.level);
        c->m_iLevel = k.level;
        c->DrawKeyNumbers();
        // Level 49 with keys 1 and 2 only: at most two of the three drawn numbers lie here.
        if (k.level == 49 && k.keysOnMap == 2) {
            c->m_iKeyNumbers[0] = 1;
            c->m_iKeyNumbers[1] = 3;
            c->m_iKeyNumbers[2] = 4;
        }
        const size_t logged = h.logLines().size();
        for (int i = 0; i < 3; ++i) c->ObjectRun();
        const MapObject& door = Objects()[0];
        EXPECT_EQ(door.solid, k.shut) << "level " << k.level << ", " << k.keysOnMap << " keys";
        EXPECT_EQ(door.state1 != nullptr, k.shut);
        int lines = 0;
        for (size_t i = logged; i < h.logLines().size(); ++i)
            lines += h.logLines()[i].find("objects.tmx") != std::string::npos &&
                     h.logLines()[i].find("door") != std::string::npos;
        EXPECT_EQ(lines, k.shut ? 0 : 1);
    }
}

TEST_F(ObjectTest, KeysShowOnlyForTheThreeDrawnNumbersAndCount) {
    CGameControler* c = With({Object(15, 150, 40, {{"index", "1"}}), Object(15, 200, 40, {{"index", "2"}}),
                              Object(15, 250, 40, {{"index", "3"}}), Object(15, 300, 40, {{"index", "4"}}),
                              Object(15, 350, 40, {{"index", "5"}})},
                             49);
    c->m_iLevel = 49;
    c->DrawKeyNumbers();
    std::vector<int> drawn(c->m_iKeyNumbers, c->m_iKeyNumbers + 3);
    std::sort(drawn.begin(), drawn.end());
    EXPECT_TRUE(std::adjacent_find(drawn.begin(), drawn.end()) == drawn.end()) << "three different numbers";
    EXPECT_GE(drawn.front(), 1);
    EXPECT_LE(drawn.back(), 5);
    c->ObjectRun();
    int shown = 0;
    for (MapObject& k : Objects()) shown += k.state1 != nullptr;
    EXPECT_EQ(shown, 3);
    for (MapObject& k : Objects()) {
        if (!k.state1) continue;
        c->m_fHeroX = k.x + 40;
        c->m_fHeroY = k.y;
        c->ObjectRun();
    }
    EXPECT_EQ(c->m_iKeys, 3);
}

TEST_F(ObjectTest, AreaGatesStayShutUntilTheKillCountReachesZero) {
    CGameControler* c = With({Object(0, 200, 40, {{"index", "0"}, {"add", "1"}, {"num", "4"}}),
                              Object(0, 600, 40, {{"index", "1"}, {"add", "0"}})});
    std::vector<MapObject>& o = Objects();
    c->m_iArea = 0;
    c->m_iNeedKill = 0;
    c->ObjectRun();  // wake both
    c->ObjectRun();  // the trigger is within 300 of the hero: area 1, four to kill
    EXPECT_EQ(c->m_iArea, 1);
    EXPECT_EQ(c->m_iNeedKill, 4);
    for (int left : {4, 1}) {
        c->m_iNeedKill = left;
        c->ObjectRun();
        EXPECT_TRUE(o[0].solid) << left << " left to kill: the hero is shut in";
        EXPECT_TRUE(o[1].solid) << left << " left to kill";
    }
    EXPECT_EQ(c->m_iArea, 1) << "the trigger of area 0 fires once";
    c->m_iNeedKill = 0;
    c->ObjectRun();
    for (const MapObject& gate : o) {
        EXPECT_FALSE(gate.solid);
        EXPECT_EQ(gate.state1, nullptr);
    }
    EXPECT_EQ(c->ToJson()["mapObjects"][1]["state"], "open");
}

TEST_F(ObjectTest, UnknownKindsAndNonGunPickupsStayInertWithOneLogLine) {
    CGameControler* c = With({Object(25, 200, 40), Object(20, 300, 40, {{"type", "6"}})});
    for (int i = 0; i < 3; ++i) c->ObjectRun();
    int unknown = 0, noGun = 0;
    for (const std::string& line : h.logLines()) {
        unknown += line.find("objects.tmx") != std::string::npos &&
                   line.find("unknown kind 25") != std::string::npos;
        noGun += line.find("objects.tmx") != std::string::npos &&
                 line.find("weapon 6, which is no gun") != std::string::npos;
    }
    EXPECT_EQ(unknown, 1);
    EXPECT_EQ(noGun, 1);
    EXPECT_EQ(Objects()[1].state1, nullptr);
    GameApp::s_WeaponUse[1] = 3;
    c->m_fHeroX = 300;
    c->ObjectRun();
    EXPECT_EQ(GameApp::s_WeaponUse[1], 3) << "the special weapon 6 never reaches the gun slot";
    nlohmann::json brief = c->ToJson()["mapObjects"];
    EXPECT_EQ(brief[0]["state"], "inert");
}

// ---------------------------------------------------------------------------------------------------
// The escort companion.
// ---------------------------------------------------------------------------------------------------

TEST_F(BattleTest, TheEscortCompanionsBarIndicatorsAndLoss) {
    CGameControler* c = Start(7);
    ASSERT_EQ(c->m_iLevelType, 2);
    ASSERT_NE(c->m_pVip, nullptr);
    const float cx = c->m_iMapWidth * 0.5f * 800;
    EXPECT_FLOAT_EQ(c->m_pVip->position().x, cx);
    nlohmann::json escort = c->ToJson()["escort"];
    EXPECT_EQ(escort["hp"], CGameControler::kEscortHp);
    EXPECT_EQ(escort["barShown"], false) << "hidden until the first hit";

    // Monsters 1000 to the right and 401 to the left of the hero: the right indicator at its top
    // height 290, the left one just shown.
    c->m_vMonsters.clear();
    ASSERT_NE(c->SummonMonster(0, c->m_fHeroX + 1000, c->m_fHeroY), nullptr);
    ASSERT_NE(c->SummonMonster(0, c->m_fHeroX - 401, c->m_fHeroY), nullptr);
    c->m_iVipHp = 100;
    c->VIPCheck();
    escort = c->ToJson()["escort"];
    EXPECT_EQ(escort["barShown"], true);
    EXPECT_NEAR(escort["rightTip"].get<float>(), 290, 0.01);
    EXPECT_NEAR(escort["leftTip"].get<float>(), 140.25, 0.01);
    EXPECT_FLOAT_EQ(c->m_pVipBar->percentage(), 100.0f * 100 / 150);
    c->m_vMonsters.clear();
    c->VIPCheck();
    escort = c->ToJson()["escort"];
    EXPECT_EQ(escort["rightTip"], 0.0f) << "no monster: hidden";

    // Losing the companion loses the battle.
    c->m_iVipHp = 0;
    h.step(3);
    EXPECT_TRUE(c->m_bBattleEnded);
    EXPECT_EQ(c->m_iLoseCalls, 1);
    EXPECT_EQ(c->m_iWinCalls, 0);
}

TEST_F(ObjectTest, TheSinkingTrapHoldsTheHeroAndCostsOneHealthEvery10Frames) {
    CGameControler* c = With({Object(13, 100, 40)});
    MapObject& trap = Objects()[0];
    c->ObjectRun();
    const float top = trap.y + trap.height;
    c->m_fHeroX = trap.x + trap.width / 2;
    c->m_fHeroY = top + 1;
    int hpAt[2] = {};
    for (int frame = 1; frame <= 66; ++frame) {
        c->ObjectRun();
        if (frame == 26) hpAt[0] = c->m_iHp;
        if (frame == 25) EXPECT_EQ(c->m_iHp, CGameControler::kMaxHp) << "not yet held at 25 points";
    }
    hpAt[1] = c->m_iHp;
    EXPECT_FLOAT_EQ(trap.value1, 40) << "sunk 40 points at most";
    EXPECT_FLOAT_EQ(c->m_fHeroY, top + 1 - 40) << "the hero sank with it";
    EXPECT_EQ(hpAt[0], CGameControler::kMaxHp - 1) << "held from 26 points: the first point at once";
    EXPECT_EQ(hpAt[0] - hpAt[1], 4) << "then one every 10 frames";
    EXPECT_NE(c->m_pPrisonEffect, nullptr);
    // Off it, the trap rises back a point a frame.
    c->m_fHeroX = 1000;
    for (int i = 0; i < 40; ++i) c->ObjectRun();
    EXPECT_FLOAT_EQ(trap.value1, 0);
}

TEST_F(ObjectTest, ThePoisonVentHurtsOncePerPuff) {
    CGameControler* c = With({Object(8, 100, 40)});
    MapObject& vent = Objects()[0];
    c->m_fHeroX = vent.x;
    c->m_fHeroY = vent.y;
    // A puff comes after 151 frames near the vent and lasts 0.6 s; run two of them.
    int puffs = 0;
    bool inPuff = false;
    for (int i = 0; i < 2 * (151 + 40); ++i) {
        h.step();
        c->ObjectRun();
        if (vent.flag1 && !inPuff) ++puffs;
        inPuff = vent.flag1;
    }
    ASSERT_EQ(puffs, 2);
    EXPECT_EQ(c->m_iHp, CGameControler::kMaxHp - 20);
}

TEST_F(ObjectTest, TheFishWaits100FramesThen300AfterEachJumpAnd1000AfterAStun) {
    CGameControler* c = With({Object(18, 400, 10)});
    MapObject& fish = Objects()[0];
    c->m_fHeroX = 100;
    c->ObjectRun();  // wakes: 100 frames to wait
    ASSERT_NE(fish.state3, nullptr);
    const float startX = fish.x;
    int firstMove = 0;
    for (int frame = 1; frame <= 400 && !firstMove; ++frame) {
        c->ObjectRun();
        if (fish.x != startX) firstMove = frame;
    }
    EXPECT_EQ(firstMove, 101);
    // The jump ends below the water line: back to the start, 300 frames to wait.
    for (int i = 0; i < 200 && fish.index == 0; ++i) c->ObjectRun();
    EXPECT_EQ(fish.index, 300);
    EXPECT_FLOAT_EQ(fish.x, startX);
    // Stunned in the air by a blast: 20 frames, then 1000 to wait.
    fish.index = 0;
    c->ObjectRun();
    Blast(c, fish.x, fish.y);
    c->ObjectRun();
    c->ClearAttacks();
    ASSERT_TRUE(fish.flag3);
    for (int i = 0; i < 20; ++i) c->ObjectRun();
    EXPECT_FALSE(fish.flag3);
    EXPECT_EQ(fish.index, 1000);
}

// A puff or a splash ends by an action callback some frames later. It must find its own record
// then, though the list may have grown (boxes landing move the records) or been read again.
TEST_F(ObjectTest, PuffsAndSplashesEndOnTheirOwnRecordsWhateverHappensToTheList) {
    CGameControler* c = With({Object(8, 100, 40), Object(7, 400, 300, {{"max", "40"}})});
    auto vent = [&]() -> MapObject& { return Objects()[0]; };
    auto drip = [&]() -> MapObject& { return Objects()[1]; };
    auto runUntil = [&](auto done) {
        for (int i = 0; i < 600 && !done(); ++i) {
            h.step();
            c->ObjectRun();
        }
        ASSERT_TRUE(done());
    };
    auto growTheList = [&] {
        MapObject box;
        box.id = 1;
        box.x = 5000;
        for (int i = 0; i < 64; ++i) Objects().push_back(box);  // far away: they stay asleep
    };
    // The puff runs while the list grows; it ends on the vent, which sleeps until the next one.
    runUntil([&] { return vent().state1 != nullptr; });
    growTheList();
    runUntil([&] { return !vent().flag1; });
    EXPECT_EQ(vent().state1, nullptr);
    EXPECT_LT(vent().amount, 10) << "counting to the next puff";
    // The same for the drip's splash on its floor: back to its start height.
    runUntil([&] { return drip().flag2; });
    growTheList();
    runUntil([&] { return !drip().flag2; });
    EXPECT_FLOAT_EQ(drip().y, 300);
    EXPECT_EQ(drip().state1, nullptr);

    // Read again while a puff runs: the old puff leaves the map with its records, and its end
    // never touches the new vent.
    runUntil([&] { return vent().state1 != nullptr; });
    engine::RefPtr<engine::Node> puff = vent().state1;
    m_layer->GetMapInfo();
    ASSERT_EQ(Objects().size(), 2u);
    EXPECT_EQ(puff->parent(), nullptr) << "no picture left behind on the map";
    EXPECT_EQ(puff->numberOfRunningActions(), 0);
    for (int i = 0; i < 60; ++i) {
        h.step();
        c->ObjectRun();
    }
    EXPECT_EQ(vent().amount, 60) << "the new vent counts on undisturbed";

    // A switch to another map while a puff runs: the pictures go with the old map, the records
    // are the new map's, and the frames after it run clean.
    runUntil([&] { return vent().state1 != nullptr; });
    ASSERT_TRUE(m_layer->ChangeMap("Tile/0_1.tmx"));
    ASSERT_FALSE(Objects().empty());
    for (const MapObject& o : Objects()) EXPECT_FALSE(o.state1 || o.state2 || o.state3);
    for (int i = 0; i < 60; ++i) {
        h.step();
        c->ObjectRun();
    }
}

// The tutorial (level -2) and indices past the tables have no entry in them: the collectible
// and the gun pickup show there and read or write no table.
TEST_F(ObjectTest, TheCollectibleAndTheGunPickupOutsideTheLevelTables) {
    for (int level : {-2, 40}) {
        CGameControler* c = With({Object(17, 150, 40), Object(20, 300, 40, {{"type", "7"}})}, level);
        c->m_iLevel = level;
        GameApp::s_WeaponOwn[7] = 0;
        c->ObjectRun();
        ASSERT_NE(Objects()[0].state1, nullptr) << "level " << level;
        ASSERT_NE(Objects()[1].state1, nullptr) << "level " << level;
        c->m_fHeroX = 150;
        c->ObjectRun();
        c->m_fHeroX = 300;
        c->ObjectRun();
        EXPECT_EQ(Objects()[0].state1, nullptr) << "found";
        EXPECT_EQ(GameApp::s_WeaponUse[1], 7) << "the gun in hand";
        for (int i = 0; i < GameApp::kLevelSlots; ++i) EXPECT_EQ(GameApp::s_LevelKey[i], 0) << i;
    }
}
