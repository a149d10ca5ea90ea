// Monsters on small fixture maps: "Tile/6_0.tmx" is ground of top 40 over three screens with a
// 20-point step at x 1000..1100, 30 points more at x 1100..1200 and a 200-point wall at x
// 1800..1840, and no spawn records of its own (the tests put them in); "Tile/8_0.tmx" holds spawn
// records with values out of range. Strength multipliers are set to 1 unless a test says otherwise.
#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "../monster_fixture.h"
#include "engine/armature/armature.h"
#include "engine/armature/armature_data_manager.h"
#include "game/battle/hero.h"
#include "game/battle/map_layers.h"
#include "game/battle/monsters.h"
#include "game/data/resource_catalogue.h"

namespace {

class MonsterTest : public MonsterFixtureTest {
  protected:
    /// A spawn record appended to the map's spawn list.
    static MonsterObject& AddSpawn(CGameControler* c, int kind, float x, int count = 0, int delay = 0) {
        auto s = std::make_unique<MonsterObject>();
        s->kind = kind;
        s->x = x;
        s->y = kGround;
        s->count = count;
        s->delay = delay;
        auto& list = c->m_pFrontground->GetSpawnList();
        s->id = static_cast<int>(list.size());
        list.push_back(std::move(s));
        return *list.back();
    }
    /// Runs frames with the hero kept in place (no input) and counts the damage he took.
    int HurtOver(CGameControler* c, int frames) {
        const int before = c->m_iHp;
        h.step(frames);
        return before - c->m_iHp;
    }
};

// The movement indices the code plays, per kind (the highest one + 1), and the walk movements
// that must loop by the file's own setting.
TEST_F(MonsterTest, EveryKindsArmatureHasTheMovementsTheCodePlays) {
    const int needed[kMonsterKinds] = {6, 6, 6, 11, 11, 9, 5, 5, 4, 6, 5, 5, 13, 13, 11, 7, 5, 12};
    const int walk[kMonsterKinds] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 1, 0, 0, 1, 1};
    std::set<std::string> sizes;
    for (int kind = 0; kind < kMonsterKinds; ++kind) {
        const catalogue::MonsterKindFiles& f = catalogue::MonsterFiles(kind);
        ASSERT_TRUE(engine::armatureData().addFile(f.texture, f.sheet, f.animation)) << kind;
        EXPECT_STREQ(MonsterCatalogue(kind).armature, f.armature) << kind;
        engine::RefPtr<engine::Armature> a = engine::Armature::create(MonsterCatalogue(kind).armature);
        ASSERT_TRUE(a) << kind;
        EXPECT_GE(a->animation().movementCount(), needed[kind]) << "kind " << kind;
        a->animation().playByIndex(walk[kind]);
        EXPECT_TRUE(a->animation().loops()) << "kind " << kind << " walk/idle movement " << walk[kind];
        // The body box is the catalogue's, so kinds differ in size where their boxes do.
        EXPECT_EQ(a->contentSize().width, 2 * MonsterCatalogue(kind).halfWidth) << kind;
        EXPECT_EQ(a->contentSize().height, MonsterCatalogue(kind).height) << kind;
    }
}

TEST_F(MonsterTest, CountNSpawnsNPlusOneAndMinusOneNeverRunsOut) {
    CGameControler* c = StartOnFloor();
    AddSpawn(c, 0, 300, 0);   // once
    AddSpawn(c, 2, 400, 2);   // three times
    AddSpawn(c, 9, 500, -1);  // for ever
    h.step(20);
    int perKind[kMonsterKinds] = {};
    for (auto& m : c->m_vMonsters) ++perKind[m->kind];
    EXPECT_EQ(perKind[0], 1);
    EXPECT_EQ(perKind[2], 3);
    EXPECT_EQ(perKind[9], 16);
    ASSERT_EQ(c->m_pFrontground->GetSpawnList().size(), 1u);
    EXPECT_EQ(c->m_pFrontground->GetSpawnList()[0]->count, -1);
}

TEST_F(MonsterTest, RepeatDelaysFollowTheBoundsAndEqualBoundsDoNotDivideByZero) {
    CGameControler* c = StartOnFloor();
    MonsterObject& equal = AddSpawn(c, 0, 400, 3);
    equal.timeMax = equal.timeMin = 2;
    h.step();
    ASSERT_EQ(c->m_vMonsters.size(), 1u);
    EXPECT_EQ(equal.delay, 100);  // timeMin x 50
    equal.timeMin = 1;
    equal.timeMax = 3;
    h.step(101);
    ASSERT_EQ(c->m_vMonsters.size(), 2u);
    EXPECT_GE(equal.delay, 50);
    EXPECT_LT(equal.delay, 150);
}

TEST_F(MonsterTest, ReadyRecordsSpawnOnConsecutiveFramesInListOrder) {
    CGameControler* c = StartOnFloor();
    AddSpawn(c, 2, 500);
    AddSpawn(c, 9, 300);
    h.step();
    ASSERT_EQ(c->m_vMonsters.size(), 1u);
    EXPECT_EQ(c->m_vMonsters[0]->kind, 2);
    h.step();
    ASSERT_EQ(c->m_vMonsters.size(), 2u);
    EXPECT_EQ(c->m_vMonsters[1]->kind, 9);
}

TEST_F(MonsterTest, RecordsWaitForTheScreenTheirAreaAndABossForTheMapsEnd) {
    CGameControler* c = StartOnFloor();
    AddSpawn(c, 0, 2300);                       // right of the screen, also once the camera moved
    AddSpawn(c, 0, 300).area = 1;               // another area
    MonsterObject& boss = AddSpawn(c, 5, 400);  // a boss early in the map
    h.step(5);
    EXPECT_TRUE(c->m_vMonsters.empty());
    EXPECT_EQ(boss.delay, 0);
    // Within 1.4 screens of the end (map 3 screens: camera left from 1280) the boss comes.
    c->m_fHeroX = 1700;
    c->m_fScreenX = 400;
    boss.x = 1500;
    c->MonsterRun();
    ASSERT_FALSE(c->m_vMonsters.empty());
    EXPECT_EQ(c->m_vMonsters.back()->kind, 5);
    EXPECT_NE(c->getChildByTag(19), nullptr);  // the boss bar
}

TEST_F(MonsterTest, BossesStartWithTheirTimersAndExtraBodies) {
    CGameControler* c = StartOnFloor();
    const int before = c->m_pHero->MonsterCount();
    MonsterInfomation* two = Put(c, 8, 600);
    EXPECT_EQ(two->hp, 1);  // its health lives in its three parts
    EXPECT_EQ(two->partHp1, two->maxHp);
    EXPECT_EQ(two->bossTimer4, 510);
    for (engine::Armature* part :
         {two->partArmature1.get(), two->partArmature2.get(), two->partArmature3.get()}) {
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->parent(), two->armature->parent());
    }
    EXPECT_EQ(c->m_pHero->MonsterCount(), before + 4);
    MonsterInfomation* six = Put(c, 17, 700);
    ASSERT_NE(six->partArmature2, nullptr);
    EXPECT_FALSE(six->partArmature1->isVisible());
    EXPECT_EQ(six->partArmature2->opacity(), 128);
    EXPECT_FLOAT_EQ(six->partArmature2->scaleX(), -0.8f);
    EXPECT_EQ(six->bossTimer1, 1000);
    // Gone with the record: bodies off the map and out of the set.
    two->alive = six->alive = 0;
    two->deathCountdown = six->deathCountdown = 1;
    c->MonsterRun();
    c->MonsterRun();
    EXPECT_TRUE(c->m_vMonsters.empty());
    EXPECT_EQ(c->m_pHero->MonsterCount(), before);
}

TEST_F(MonsterTest, TheLevelMultiplierIsFixedWithinASecondAndHealthStaysAtLeastOne) {
    CGameControler* c = StartOnFloor();
    const float first = c->CreateNum(5, 15);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(c->CreateNum(5, 15), first);
    EXPECT_GE(first, 0.5f);
    EXPECT_LE(first, 1.5f);
    // Out-of-order and negative bounds give the lower bound, never a division by zero.
    EXPECT_EQ(c->CreateNum(12, 3), 1.2f);
    EXPECT_EQ(c->CreateNum(-4, -9), 0.0f);
    for (int& v : c->m_iMonsterAdd) v = 0;
    MonsterInfomation* m = Put(c, 0, 400);
    EXPECT_EQ(m->hp, 1);
    EXPECT_EQ(m->maxHp, 1);
    EXPECT_EQ(c->HeroDamage(*m), 0);
    c->m_iMonsterAdd[2] = c->m_iMonsterAdd[3] = 10;
    m->skillState = 13;
    EXPECT_EQ(c->HeroDamage(*m), 4);  // half of 8
}

TEST_F(MonsterTest, BadSpawnRecordsAreSkippedOrClampedWithALogLine) {
    CGameControler* c = Create(8);
    auto& list = c->m_pFrontground->GetSpawnList();
    ASSERT_EQ(list.size(), 3u);  // id 150 is no kind
    EXPECT_TRUE(h.logContains("Tile/8_0.tmx: spawn record 1 with id 150"));
    EXPECT_TRUE(h.logContains("Tile/8_0.tmx: spawn record 2 (id 102)"));
    EXPECT_TRUE(h.logContains("Tile/8_0.tmx: spawn record 0 (id 101)"));
    EXPECT_EQ(list[0]->delay, 0);
    EXPECT_EQ(list[1]->range, 0);
    EXPECT_EQ(list[1]->timeMax, 0);
    // Everything spawns and repeats without a crash (equal bounds included).
    c->GameLoadingSecond();
    c->GameStart();
    h.step(600);
    EXPECT_GE(c->m_vMonsters.size(), 5u);
}

TEST_F(MonsterTest, AWalkerHitsOnceAnAttack11FramesInWhileTheHeroIsInReach) {
    CGameControler* c = StartOnFloor();
    MonsterInfomation* m = Put(c, 0, c->m_fHeroX + 30);
    h.step();  // contact: the attack starts
    ASSERT_EQ(m->attackTimer, -2);
    EXPECT_EQ(m->anim, 1);
    EXPECT_EQ(HurtOver(c, 10), 0);
    EXPECT_EQ(HurtOver(c, 1), 8);   // the 11th frame after the start
    EXPECT_EQ(HurtOver(c, 19), 0);  // the rest of the attack
    EXPECT_EQ(m->attackTimer, 64);  // then the cool-down
    // The next attack: the hero steps out of reach before the blow.
    while (m->attackTimer != -2) h.step();
    c->m_fHeroX = m->x - 45;
    EXPECT_EQ(HurtOver(c, 11), 0);
}

TEST_F(MonsterTest, APatrollingWalkerTurnsBackAtTwoHundredAndPassesItsSpawn) {
    CGameControler* c = StartOnFloor();
    MonsterInfomation* m = Put(c, 2, 600);  // far from the hero at 80: patrols
    m->dir = 1;
    float farthest = 600;
    bool backPast = false;
    for (int i = 0; i < 400; ++i) {
        c->MonsterRun();
        farthest = std::max(farthest, m->x);
        if (farthest > 800 && m->x < 600) backPast = true;
        ASSERT_LE(m->x, 802.0f + 1.5f);
    }
    EXPECT_GT(farthest, 800.0f);
    EXPECT_TRUE(backPast);
}

TEST_F(MonsterTest, GroundIsFollowedUpToTwentyFivePointsAndHigherIsAWall) {
    CGameControler* c = StartOnFloor();
    struct Case {
        float x, y;
        bool ok;
        float snapped;
    };
    // Up 20: snapped onto it; up 30 or 200: a wall; down 20: found, the walker drops onto it.
    for (const Case& k : {Case{1050, kGround, true, 60.8f}, Case{1150, 60.8f, false, 60.8f},
                          Case{950, 60.8f, true, 60.8f}, Case{1820, kGround, false, kGround}}) {
        float y = k.y;
        EXPECT_EQ(c->MonsterMoveCheck1(k.x, y), k.ok) << k.x;
        EXPECT_FLOAT_EQ(y, k.snapped) << k.x;
    }
    // Walking right from 950: up the 20-point step, then the 30-point one turns it round.
    MonsterInfomation* m = Put(c, 2, 950);
    m->dir = 1;
    m->spawnX = 1100;  // keep the patrol range out of it
    for (int i = 0; i < 200 && m->dir == 1; ++i) c->MonsterMove(*m, 0, false);
    EXPECT_EQ(m->dir, -1);
    EXPECT_FLOAT_EQ(m->y, 60.8f);
    EXPECT_LE(m->x, 1100.0f);
}

TEST_F(MonsterTest, AFrozenFarMonsterEndsThePass) {
    CGameControler* c = StartOnFloor();
    MonsterInfomation* frozen = Put(c, 0, 700);
    frozen->skillState = 2;
    MonsterInfomation* after = Put(c, 2, 600);
    const float x = after->x;
    c->MonsterRun();
    EXPECT_EQ(after->x, x);
    frozen->skillState = 0;
    c->MonsterRun();
    EXPECT_NE(after->x, x);
}

TEST_F(MonsterTest, ACleaverLobsOverAHeroStandingHigher) {
    CGameControler* c = StartOnFloor();
    Put(c, 1, c->m_fHeroX + 250);
    c->m_fHeroY = kGround + 100;
    c->MonsterRun();
    ASSERT_EQ(c->m_vChoppers.size(), 1u);
    Chopper& p = *c->m_vChoppers[0];
    EXPECT_EQ(p.thrower, 1);
    const float release = p.y;
    float top = release;
    for (int i = 0; i < 14; ++i) c->MonsterAttackRun();  // the wind-up
    ASSERT_TRUE(p.launched);
    EXPECT_LT(p.vx, 0);
    for (int i = 0; i < 200 && !c->m_vChoppers.empty(); ++i) {
        top = std::max(top, c->m_vChoppers[0]->y);
        c->MonsterAttackRun();
    }
    EXPECT_GE(top - release, 100.0f);
}

TEST_F(MonsterTest, AGrenadeThatLandsRestsThenExplodesHarmlesslyOneThatHitsExplodesAtOnce) {
    CGameControler* c = StartOnFloor();
    // Dropped beside the hero: it lands, rests 100 frames, explodes, hurts nobody.
    auto drop = [c](float x, float y) {
        auto p = std::make_unique<Chopper>();
        p->thrower = 6;
        p->power = 11;
        p->x = x;
        p->y = y;
        p->width = 12;
        p->height = 20;
        c->m_vChoppers.push_back(std::move(p));
        return c->m_vChoppers.back().get();
    };
    Chopper* g = drop(c->m_fHeroX + 200, 200);
    const int hp = c->m_iHp;
    int frames = 0;
    while (!g->resting && frames < 300) c->MonsterAttackRun(), ++frames;
    ASSERT_TRUE(g->resting);
    for (int i = 0; i < 99; ++i) c->MonsterAttackRun();
    EXPECT_FALSE(g->armed);
    c->MonsterAttackRun();  // the 100th frame on the ground
    EXPECT_TRUE(g->armed);
    for (int i = 0; i < 60 && !c->m_vChoppers.empty(); ++i) c->MonsterAttackRun();
    EXPECT_TRUE(c->m_vChoppers.empty());
    EXPECT_EQ(c->m_iHp, hp);
    // Dropped onto the hero's head: explodes at once, with the damage.
    g = drop(c->m_fHeroX, kGround + 150);
    while (!g->armed && c->m_iHp == hp && frames++ < 600) c->MonsterAttackRun();
    EXPECT_TRUE(g->armed);
    EXPECT_FALSE(g->resting);
    EXPECT_EQ(c->m_iHp, hp - 11);
}

TEST_F(MonsterTest, TheGunnerFiresFourBulletsPerCycleOnlyWithinSixHundred) {
    CGameControler* c = StartOnFloor();
    MonsterInfomation* m = Put(c, 10, c->m_fHeroX + 500);
    m->bossTimer1 = 1;
    int fired = 0;
    for (int i = 0; i < 150; ++i) {
        const size_t before = c->m_vChoppers.size();
        c->MonsterRun();
        fired += static_cast<int>(c->m_vChoppers.size() - before);
        c->m_vChoppers.clear();
    }
    EXPECT_EQ(fired, 4);
    EXPECT_EQ(m->bossTimer1, -149);
    // Out of range: nothing fires, the counter still runs.
    m->bossTimer1 = 0;
    m->x = c->m_fHeroX + 700;
    for (int i = 0; i < 200; ++i) c->MonsterRun();
    EXPECT_TRUE(c->m_vChoppers.empty());
    EXPECT_EQ(m->bossTimer1, -200);
    // Back within range: the cycle starts again with a chase.
    m->x = c->m_fHeroX + 500;
    c->MonsterRun();
    EXPECT_EQ(m->bossTimer1, 150);
}

TEST_F(MonsterTest, BulletsGoAfter160FramesOrFarFromTheHero) {
    CGameControler* c = StartOnFloor();
    auto shoot = [c](float vx, float vy) {
        auto p = std::make_unique<Chopper>();
        p->thrower = 10;
        p->x = c->m_fHeroX + 100;
        p->y = kGround + 300;
        p->vx = vx;
        p->vy = vy;
        p->width = p->height = 10;
        p->timer = 0;
        c->m_vChoppers.push_back(std::move(p));
    };
    shoot(0, 0);  // hangs in the air: the timer takes it
    for (int i = 0; i < 160; ++i) c->MonsterAttackRun();
    ASSERT_EQ(c->m_vChoppers.size(), 1u);
    c->MonsterAttackRun();
    EXPECT_TRUE(c->m_vChoppers.empty());
    shoot(-50, 0);  // more than 900 away in x in the 21st frame
    for (int i = 0; i < 20; ++i) c->MonsterAttackRun();
    ASSERT_EQ(c->m_vChoppers.size(), 1u);
    c->MonsterAttackRun();
    EXPECT_TRUE(c->m_vChoppers.empty());
}

TEST_F(MonsterTest, ARockLandingInTheGroundWalksOnAndOneMeetingTheHeroHurtsAndGoes) {
    CGameControler* c = StartOnFloor();
    c->m_iSummonRequest = 5;
    c->m_iMapWidth = 2;  // the rain falls over the second screen
    c->MonsterRun();
    const size_t rocks = c->m_vMonsters.size();
    ASSERT_GE(rocks, 3u);
    for (auto& m : c->m_vMonsters) {
        EXPECT_TRUE(m->falling);
        EXPECT_EQ(m->hp, 150);
        EXPECT_EQ(m->armature, nullptr);
    }
    c->m_bNohurt = true;
    for (int i = 0; i < 200; ++i) c->MonsterRun();
    ASSERT_EQ(c->m_vMonsters.size(), rocks);
    for (auto& m : c->m_vMonsters) {
        EXPECT_FALSE(m->falling);
        EXPECT_NE(m->armature, nullptr);
        EXPECT_EQ(m->kind, 4);
        EXPECT_FALSE(c->CheckInWall(m->x, m->y, 5, 10));  // on the ground, not in it
        EXPECT_TRUE(c->CheckInWall(m->x, m->y - 3, 5, 10));
    }
    // One over the hero's head hurts him and is gone.
    c->m_bNohurt = false;
    c->m_vMonsters.clear();
    c->m_iMapWidth = 3;
    c->m_vChoppers.clear();
    MonsterObject s;
    s.kind = 4;
    s.x = c->m_fHeroX;
    s.y = kGround + 200;
    MonsterInfomation* rock = c->CreateMonster(s);
    rock->x = c->m_fHeroX + 40;
    const int hp = c->m_iHp;
    for (int i = 0; i < 140 && !c->m_vMonsters.empty(); ++i) c->MonsterRun();
    EXPECT_TRUE(c->m_vMonsters.empty());
    EXPECT_EQ(c->m_iHp, hp - 14);
}

TEST_F(MonsterTest, DeathBurstsAGetUpOnceAndOneRemovalPerFrame) {
    CGameControler* c = StartOnFloor();
    MonsterInfomation* a = Put(c, 0, 400);
    MonsterInfomation* b = Put(c, 9, 500);
    a->alive = b->alive = 0;
    a->deathCountdown = b->deathCountdown = -1;
    c->MonsterRun();
    EXPECT_EQ(c->m_vMonsters.size(), 1u);  // only one goes in a frame
    ASSERT_EQ(c->m_vChoppers.size(), 6u);  // the head and five different body parts
    c->MonsterRun();
    EXPECT_TRUE(c->m_vMonsters.empty());
    // Body parts fall, rest and go.
    for (int i = 0; i < 300 && !c->m_vChoppers.empty(); ++i) c->MonsterAttackRun();
    EXPECT_TRUE(c->m_vChoppers.empty());
    // A kind 3 that is to get up: after its death movement it stands with half its health, once.
    MonsterInfomation* r = Put(c, 3, 400);
    r->alive = 0;
    r->reviving = 1;
    r->canRevive = 0;
    r->deathCountdown = 30;
    for (int i = 0; i < 30; ++i) c->MonsterRun();
    ASSERT_EQ(c->m_vMonsters.size(), 1u);
    EXPECT_TRUE(r->alive);
    EXPECT_TRUE(r->revived);
    EXPECT_EQ(r->hp, 100);
    EXPECT_EQ(r->deathCountdown, 100);
    r->alive = 0;
    for (int i = 0; i < 100; ++i) c->MonsterRun();
    EXPECT_TRUE(c->m_vMonsters.empty());
}

TEST_F(MonsterTest, FarMonstersAreHiddenAndIdleAndTheMonsterSetFollowsTheList) {
    CGameControler* c = StartOnFloor();
    MonsterInfomation* near = Put(c, 2, 500);
    MonsterInfomation* hidden = Put(c, 2, 950);  // off screen, within a screen: acts unseen
    MonsterInfomation* far = Put(c, 2, 2300);
    const float x = far->x;
    c->MonsterRun();
    EXPECT_TRUE(near->armature->isVisible());
    EXPECT_FALSE(hidden->armature->isVisible());
    EXPECT_TRUE(hidden->active);
    EXPECT_FALSE(far->active);
    EXPECT_EQ(far->x, x);
    EXPECT_EQ(c->m_pHero->MonsterCount(), 3);
    // Pausing the battle pauses their bodies.
    c->PauseAllGame();
    EXPECT_TRUE(near->armature->isPaused());
    c->ResumeGame();
    EXPECT_FALSE(near->armature->isPaused());
    // A map switch marks every monster dead; they leave the set as they go.
    ASSERT_TRUE(c->SwitchMapStart());
    for (auto& m : c->m_vMonsters) EXPECT_FALSE(m->alive);
}

TEST_F(MonsterTest, TheDumpListsMonstersThrowsAndSpawnRecords) {
    CGameControler* c = StartOnFloor();
    AddSpawn(c, 7, 2000, 4, 120);
    MonsterInfomation* m = Put(c, 1, c->m_fHeroX + 250);
    h.step();
    nlohmann::json j = c->ToJson();
    ASSERT_TRUE(j["m_vMonsters"].is_array());
    const nlohmann::json& d = j["m_vMonsters"][0];
    for (const char* key : {"kind", "x", "y", "hp", "maxHp", "action", "facing", "dead"})
        EXPECT_TRUE(d.contains(key)) << key;
    EXPECT_EQ(d["kind"], 1);
    EXPECT_EQ(d["hp"], m->hp);
    EXPECT_EQ(d["facing"], -1);
    EXPECT_EQ(d["dead"], false);
    ASSERT_EQ(j["m_vChoppers"].size(), 1u);
    for (const char* key : {"kind", "x", "y", "vx", "vy"})
        EXPECT_TRUE(j["m_vChoppers"][0].contains(key)) << key;
    ASSERT_EQ(j["mapSpawns"].size(), 1u);
    EXPECT_EQ(j["mapSpawns"][0]["count"], 4);
    EXPECT_EQ(j["mapSpawns"][0]["delay"], 120);  // off screen: it does not count down
    EXPECT_TRUE(j["mapSpawns"][0].contains("nextSpawnFrame"));
}

// "Tile/7_0.tmx" (an escort mission): wave 1 holds two walkers from each side, wave 2 one walker
// and an entry with a bad id and count.
TEST_F(MonsterTest, EscortWavesComeFromBothSidesAndTheNextStarts250FramesAfterTheLast) {
    CGameControler* c = StartOnFloor(7);
    c->m_bNohurt = true;
    auto frame = [c] {
        c->MonsterFresh();
        c->MonsterRun();
    };
    auto& spawns = c->m_pFrontground->GetSpawnList();
    int waited = 0;
    while (spawns.empty() && waited < 400) frame(), ++waited;
    EXPECT_GT(waited, 0);  // the start already ran part of the first pause
    EXPECT_EQ(c->m_iWave, 1);
    ASSERT_EQ(spawns.size(), 4u);
    for (int i = 0; i < 800 && !spawns.empty(); ++i) frame();
    ASSERT_EQ(c->m_vMonsters.size(), 4u);
    int left = 0;
    for (auto& m : c->m_vMonsters) {
        if (m->spawnX < 0) ++left;
        EXPECT_TRUE(m->spawnX == -40 || m->spawnX == 1640) << m->spawnX;
        EXPECT_EQ(m->dir, m->x < 800 ? 1 : -1);  // towards the companion
    }
    EXPECT_EQ(left, 2);
    // The wave is beaten: the records go one a frame, then the pause before wave 2.
    for (auto& m : c->m_vMonsters) m->alive = 0, m->deathCountdown = 1;
    while (!c->m_vMonsters.empty()) frame();
    waited = 0;
    while (spawns.empty() && waited < 400) frame(), ++waited;
    EXPECT_EQ(waited, 252);  // a frame that sees the wave beaten, 250 of pause, one that reads the next
    EXPECT_EQ(c->m_iWave, 2);
    EXPECT_EQ(spawns.size(), 1u);
    EXPECT_TRUE(h.logContains("wave object 4 has id 199"));
}

TEST_F(MonsterTest, TheHeroTakesNoHurtWhileInvulnerableAndTheTutorialRefillsHim) {
    CGameControler* c = StartOnFloor();
    c->m_bNohurt = true;
    c->BeAttack(30, 0);
    EXPECT_EQ(c->m_iHp, 250);
    EXPECT_TRUE(c->m_bUnhurt);
    c->m_bNohurt = false;
    c->BeAttack(-30, 0);  // never heals
    EXPECT_EQ(c->m_iHp, 250);
    c->BeAttack(30, 0);
    EXPECT_EQ(c->m_iHp, 220);
    EXPECT_FALSE(c->m_bUnhurt);
    c->m_iLevelType = 10;
    c->BeAttack(500, 0);
    EXPECT_EQ(c->m_iHp, 250);
}

}  // namespace

// A walker chasing the hero stops at the face of a shut area gate, a standing destructible wall
// or a locked door: inside one the hero's shots (which end in walls) could not reach it while it
// hit him. Once the way opens it walks on to him; lower solid objects (a sinking trap) it crosses.
TEST_F(MonsterTest, AWalkerStopsAtAShutGateOrWallAndWalksOnOnceItOpens) {
    struct Case {
        int kind;
        float width, height;
        bool stops;
    };
    for (const Case& k : {Case{0, 170, 800, true}, Case{10, 500, 800, true}, Case{16, 100, 200, true},
                          Case{13, 117, 63, false}}) {
        CGameControler* c = StartOnFloor();
        c->m_fHeroX = 150;
        MapObject wall;
        wall.id = k.kind;
        wall.x = 300;
        wall.y = 40;
        wall.width = k.width;
        wall.height = k.height;
        wall.solid = true;
        wall.flag1 = true;  // awake, with no picture: the object step leaves it alone
        c->m_pFrontground->GetMapObjects().push_back(wall);
        c->m_bAllAggro = true;  // it chases the hero from wherever it is
        MonsterInfomation* m = Put(c, 0, 300 + k.width + 150);
        bool entered = false;
        for (int i = 0; i < 600; ++i) {
            c->MonsterRun();
            if (m->x - m->halfWidth < 300 + k.width && m->x + m->halfWidth > 300) entered = true;
        }
        EXPECT_EQ(entered, !k.stops) << "kind " << k.kind;
        if (!k.stops) continue;
        EXPECT_GT(m->x - m->halfWidth, 300 + k.width - 3) << "kind " << k.kind << ": waits at the face";
        c->m_pFrontground->GetMapObjects().back().solid = false;  // the gate opens, the wall breaks
        for (int i = 0; i < 2000 && std::fabs(m->x - c->m_fHeroX) > 40; ++i) c->MonsterRun();
        EXPECT_LE(std::fabs(m->x - c->m_fHeroX), 40.0f) << "kind " << k.kind << ": on to the hero";
    }
}
