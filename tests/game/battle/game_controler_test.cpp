// The battle controller: mission types, creation, the main loop's time limit, pause, leaving,
// the static's life, the level report and the dump section.
#include <algorithm>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "battle_fixture.h"
#include "engine/app/dump_sections.h"
#include "engine/assets/texture_cache.h"
#include "engine/nodes/sprite.h"
#include "engine/tilemap/tile_map.h"
#include "game/app/loading_screens.h"
#include "game/app/menu_scene.h"
#include "game/battle/hero.h"
#include "game/battle/hud.h"
#include "game/battle/map_layers.h"
#include "game/battle/results.h"
#include "game/menus/store_and_gifts.h"

TEST(MissionType, EveryLevelIndex) {
    // Index -> type for -2..30 (the tutorial is any negative index).
    const int expected[] = {10, 10, 0, 1, 0, 3, 0, 5, 0, 2, 0, 8, 0, 5, 0, 1, 0,
                            2,  0,  5, 0, 2, 0, 8, 0, 5, 0, 8, 0, 8, 0, 5, 0};
    for (int level = -2; level <= 30; ++level)
        EXPECT_EQ(CGameControler::MissionType(level), expected[level + 2]) << "level " << level;
}

TEST_F(BattleTest, CreationSetsDefaultsAndCopiesTheProfile) {
    GameApp::m_Sell2 = 3;
    GameApp::s_Nohurt = 4;
    GameApp::s_Money = 1234;
    GameApp::s_GrenadeNum = 6;
    GameApp::s_Healbox = 7;
    GameApp::s_SkillEnergy[0] = 40;
    CGameControler::UseNum[5] = 9;  // left over from an earlier battle

    CGameControler* c = Create(2, 0);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(CGameControler::GetGameControler(), c);
    EXPECT_EQ(h.scene()->getChildByTag(kControlerTag), c);
    EXPECT_EQ(c->zOrder(), 1);
    EXPECT_EQ(c->m_iHp, 250);
    EXPECT_EQ(c->m_fHeroY, 420);
    EXPECT_EQ(c->m_fFacing, 1);
    EXPECT_EQ(c->m_iSlot, 1);
    EXPECT_EQ(g_pHero->m_iSlot, 1);
    EXPECT_FLOAT_EQ(c->m_fWalkSpeed, 4.3f);
    EXPECT_EQ(c->m_iLevelType, 0);
    EXPECT_EQ(c->m_iSections, 3);
    EXPECT_EQ(c->m_iSkillItems, 3);
    EXPECT_EQ(c->m_iNohurtItems, 4);
    EXPECT_EQ(c->m_iMoney, 1234);
    EXPECT_EQ(c->m_iGrenades, 6);
    EXPECT_EQ(c->m_iHealBoxes, 7);
    EXPECT_EQ(c->m_iSkillEnergy[0], 40);
    EXPECT_TRUE(c->m_bSpecialReady);
    EXPECT_EQ(CGameControler::UseNum[5], 0) << "a new battle starts with full clips";
    // The fixture map is two screens wide; the hero stands on it.
    ASSERT_NE(c->m_pFrontground, nullptr);
    ASSERT_NE(c->m_pFrontground->GetTileMap(), nullptr);
    EXPECT_EQ(c->m_iMapWidth, 2);
    EXPECT_EQ(c->m_iMapHeight, 1);
    ASSERT_NE(c->m_pHero, nullptr);
    EXPECT_EQ(c->m_pHero->parent(), c->m_pFrontground->GetTileMap());
    EXPECT_EQ(c->m_pHero->zOrder(), 4);
    EXPECT_EQ(g_pHero->GetHero(), c->m_pHero);
}

TEST_F(BattleTest, TheTutorialBattleUsesTheTutorialMapAndSlot) {
    CGameControler* c = Create(-2, -1);
    EXPECT_EQ(c->m_iLevelType, 10);
    EXPECT_EQ(c->m_iSlot, 0);
    EXPECT_EQ(g_pHero->m_iSlot, 0);
    EXPECT_EQ(c->m_iSections, 3);
    // The shipped tutorial map, five screens wide. (A missing map is covered by the map tests.)
    ASSERT_NE(c->m_pFrontground->GetTileMap(), nullptr);
    EXPECT_EQ(c->m_iMapWidth, 5);
}

TEST_F(BattleTest, TheTutorialStartKeepsTheCameraAtTheLeftEdge) {
    // The tutorial starts the hero at x 200; the camera's left edge stays where every level
    // starts it (hero x 80 at screen x 70), so the map's left end can be walked to.
    CGameControler* level = Start(0);
    const float camera = level->m_fHeroX - level->m_fScreenX;
    CGameControler* c = Start(-2);
    EXPECT_FLOAT_EQ(c->m_fHeroX, 200);
    EXPECT_FLOAT_EQ(c->m_fHeroX - c->m_fScreenX, camera);
}

TEST_F(BattleTest, LoadingAddsTheLayoutLayersAtTheirTagsAndDepths) {
    CGameControler* c = Create(2);
    c->GameLoadingSecond();
    struct Case {
        int tag, z;
        const char* kind;
        bool visible;
    };
    for (const Case& k : {Case{50, 4, "ccbControlMenu", true}, Case{51, 21, "ccbPauseMenu", false},
                          Case{52, 22, "StoreLayer", false}, Case{53, 23, "ccbGameoverBtnMenu", false},
                          Case{100, 1000, "GiftLayer", false}, Case{55, 18, "ccbGameStart", false}}) {
        engine::Node* layer = c->getChildByTag(k.tag);
        ASSERT_NE(layer, nullptr) << k.kind;
        EXPECT_STREQ(layer->kind(), k.kind);
        EXPECT_EQ(layer->zOrder(), k.z) << k.kind;
        if (!k.visible) {
            EXPECT_FALSE(layer->isVisible()) << k.kind;
        }
    }
    EXPECT_EQ(c->m_fHeroX, 80);
    EXPECT_EQ(c->m_fScreenX, 70);
    // Level 2's targets: time 900, kills 35, winning.
    EXPECT_EQ(c->m_iTargetKind[0], 1);
    EXPECT_EQ(c->m_iTargetKind[1], 3);
    EXPECT_EQ(c->m_iTargetKind[2], 4);
    EXPECT_EQ(c->m_iTargetNeed[1], 900);
    EXPECT_EQ(c->m_iTargetNeed[3], 35);
    EXPECT_EQ(c->m_bTargetOn[4], 1);
    EXPECT_EQ(c->m_bTargetOn[5], 0);
    // Music of chapter 1, level 2: (2 mod 6) mod 2 + 1 = 1.
    bool played = false;
    for (const auto& call : h.audio().calls())
        if (call.find("MS/Music/level1/1.mp3") != std::string::npos) played = true;
    EXPECT_TRUE(played);
}

TEST_F(BattleTest, CountdownMissionSetsItsFramesFromTheTimeLimit) {
    CGameControler* c = Create(9);  // type 8, time limit 90 s
    c->GameLoadingSecond();
    EXPECT_EQ(c->m_iCountdown, 91 * 60);
    c->GameStart();
    h.step(3);
    EXPECT_EQ(c->m_iCountdown, 91 * 60 - 3);
}

TEST_F(BattleTest, TheClockCountsFramesIntoMinutes) {
    CGameControler* c = Start(2);
    int before = c->m_iFrames;
    h.step(5);
    EXPECT_EQ(c->m_iFrames, before + 5);
    c->m_iFrames = 3599;
    h.step();
    EXPECT_EQ(c->m_iFrames, 0);
    EXPECT_EQ(c->m_iMinutes, 1);
}

TEST_F(BattleTest, TimeLimitLosesOnceAndStopsTheLoopInThatFrame) {
    CGameControler* c = Start(9);  // time limit 90 s
    c->m_iMinutes = 1;
    c->m_iFrames = 29 * 60 + 59;  // 89 whole seconds
    h.step();                     // the clock reaches 90 s in this frame
    EXPECT_EQ(c->m_iFrames, 30 * 60);
    EXPECT_EQ(c->m_iLoseCalls, 0);
    h.step();  // the limit is seen: the loop stops at once, the clock no longer runs
    EXPECT_FALSE(c->isScheduled("Timer"));
    EXPECT_EQ(c->m_iFrames, 30 * 60);
    EXPECT_TRUE(c->m_bHeroFrozen);
    h.step(120);
    EXPECT_EQ(c->m_iLoseCalls, 1);
    EXPECT_EQ(c->m_iWinCalls, 0);
    EXPECT_EQ(c->m_iFrames, 30 * 60);
    std::vector<std::string> commands = Commands();
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "CommandID=300;Level=10,1"), 1);
    EXPECT_EQ(CountTag(*c, kResultCoverTag), 1);
    // A later Win (a story tap, a boss box) cannot turn the lost battle into a second result.
    c->Win(0);
    EXPECT_EQ(c->m_iWinCalls, 0);
}

TEST_F(BattleTest, PausingTwiceKeepsOneDarkCover) {
    CGameControler* c = Start(2);
    ASSERT_TRUE(c->m_bStarted);
    c->m_pControlMenu->OnPause(nullptr);
    EXPECT_TRUE(c->m_bPaused);
    EXPECT_TRUE(c->m_pPauseMenu->IsShown());
    EXPECT_EQ(CountTag(*c, kPauseCoverTag), 1);
    c->PauseGame();  // already paused: refused
    EXPECT_EQ(CountTag(*c, kPauseCoverTag), 1);
    // Unpaused while the cover is still there (an overlay resumed the battle): a new pause reuses it.
    c->ResumeGame();
    c->PauseGame();
    EXPECT_TRUE(c->m_bPaused);
    EXPECT_EQ(CountTag(*c, kPauseCoverTag), 1);
}

TEST_F(BattleTest, TheStorePausesTheBattleAndClosingItResumes) {
    CGameControler* c = Start(2);
    c->m_pControlMenu->OnStore(nullptr);
    ASSERT_TRUE(c->m_bPaused);
    ASSERT_TRUE(c->m_pStoreLayer->isVisible());
    int frames = c->m_iFrames;
    h.step(10);
    EXPECT_EQ(c->m_iFrames, frames) << "the clock stands while the store is open";
    c->m_pStoreLayer->OnBack(nullptr);
    EXPECT_FALSE(c->m_bPaused);
    h.step(30);  // the store slides away
    EXPECT_FALSE(c->m_pStoreLayer->isVisible());
    EXPECT_GT(c->m_iFrames, frames);
}

TEST_F(BattleTest, PauseStopsTheClockAndTheMenuResumesIt) {
    CGameControler* c = Start(2);
    c->PauseGame();
    int frames = c->m_iFrames;
    h.step(30);
    EXPECT_EQ(c->m_iFrames, frames);
    c->m_pPauseMenu->OnBack(nullptr);
    h.step(78);  // 1.3 s
    EXPECT_FALSE(c->m_bPaused);
    EXPECT_EQ(CountTag(*c, kPauseCoverTag), 0);
    h.step(10);
    EXPECT_GT(c->m_iFrames, frames);
}

TEST_F(BattleTest, NoPauseInTimeLimitAndDistanceMissions) {
    for (int level : {1, 3, 13}) {
        CGameControler* c = Start(level);
        EXPECT_FALSE(c->m_bStarted) << "level " << level;
        c->m_pControlMenu->OnPause(nullptr);
        c->PauseGame();
        EXPECT_FALSE(c->m_bPaused) << "level " << level;
        EXPECT_EQ(CountTag(*c, kPauseCoverTag), 0) << "level " << level;
    }
}

TEST_F(BattleTest, TheBackKeyDoesNothingInABattle) {
    CGameControler* c = Start(2);
    EXPECT_TRUE(c->isBackKeyEnabled());
    engine::Scene* scene = h.scene();
    int frames = c->m_iFrames;
    h.backKey();
    h.step(3);
    EXPECT_EQ(h.scene(), scene);
    EXPECT_EQ(CGameControler::GetGameControler(), c);
    EXPECT_FALSE(c->m_bPaused);
    EXPECT_EQ(c->m_iFrames, frames + 3);
    EXPECT_EQ(CountTag(*c, kPauseCoverTag), 0);
}

TEST_F(BattleTest, GameOverGoesToTheMenuWithTheChapter) {
    struct Case {
        int level, difficulty, chapter, menuDifficulty;
    };
    for (const Case& k : {Case{8, 1, 1, 1}, Case{2, 0, 0, 0}, Case{30, 0, -1, -1}, Case{31, 1, -1, -1}}) {
        CGameControler* c = Start(k.level, k.difficulty);
        // A last-kill slow motion still running when the player quits must not outlive the battle.
        engine::director().setTimeScale(0.1f);
        h.scene()->setScale(1.1f);
        engine::Scene* battle = h.scene();
        c->GameOver(0);
        EXPECT_EQ(engine::director().timeScale(), 1);
        EXPECT_EQ(battle->scale(), 1);
        h.step();
        auto* loading = dynamic_cast<CMenuLoading*>(h.find({kLoadingLayerTag}));
        ASSERT_NE(loading, nullptr) << "level " << k.level;
        EXPECT_EQ(loading->chapter, k.chapter) << "level " << k.level;
        EXPECT_EQ(loading->difficulty, k.menuDifficulty) << "level " << k.level;
        EXPECT_FALSE(loading->openShop);
        EXPECT_EQ(CGameControler::GetGameControler(), nullptr) << "the battle scene is gone";
    }
}

TEST_F(BattleTest, AnOlderControllerDyingLeavesTheLiveOneAlone) {
    engine::RefPtr<engine::Scene> first = engine::Scene::create();
    engine::RefPtr<engine::Scene> second = engine::Scene::create();
    CGameControler* old = CGameControler::NewGameControler(first.get(), 2, 0);
    ASSERT_NE(old, nullptr);
    CGameControler* live = CGameControler::NewGameControler(second.get(), 4, 0);
    CGameControler::UseNum[3] = 5;  // the live battle has fired from its clip
    first = nullptr;                // the old scene and its controller go
    EXPECT_EQ(CGameControler::GetGameControler(), live);
    EXPECT_EQ(CGameControler::UseNum[3], 5);
    second = nullptr;
    EXPECT_EQ(CGameControler::GetGameControler(), nullptr);
    EXPECT_EQ(CGameControler::UseNum[3], 0);
    EXPECT_EQ(g_pHero->GetHero(), nullptr) << "the factory forgets a hero that died with its battle";
}

TEST_F(BattleTest, TheDestructorDropsCachedTexturesButNotOnesInUse) {
    auto texture =
        engine::makeRef<engine::Texture>("probe.png", engine::ImageSize{2, 2}, std::vector<uint8_t>(16, 255));
    engine::textures().addTexture("probe.png", texture);
    engine::RefPtr<engine::Sprite> sprite = engine::Sprite::createWithTexture(texture);
    texture = nullptr;  // only the cache and the sprite hold it now
    {
        engine::RefPtr<engine::Scene> scene = engine::Scene::create();
        CGameControler::NewGameControler(scene.get(), 2, 0);
    }
    EXPECT_FALSE(engine::textures().contains("probe.png"));
    ASSERT_NE(sprite->texture(), nullptr);
    EXPECT_EQ(sprite->texture()->name(), "probe.png");
    EXPECT_EQ(sprite->texture()->width(), 2);
    ASSERT_NE(sprite->texture()->pixels(), nullptr);
    EXPECT_EQ(sprite->texture()->pixels()->size(), 16u);
}

TEST_F(BattleTest, TheDestructorPutsTheTimeScaleBack) {
    {
        engine::RefPtr<engine::Scene> scene = engine::Scene::create();
        CGameControler::NewGameControler(scene.get(), 2, 0);
        engine::director().setTimeScale(0.1f);
    }
    EXPECT_EQ(engine::director().timeScale(), 1);
}

TEST_F(BattleTest, LayersOutsideABattleDoNothing) {
    // The battle's layers built alone (as when a menu scene holds them) find no controller.
    auto control = engine::makeRef<ccbControlMenu>();
    auto pause = engine::makeRef<ccbPauseMenu>();
    auto result = engine::makeRef<ccbGameoverBtnMenu>();
    ASSERT_EQ(CGameControler::GetGameControler(), nullptr);
    control->OnPause(nullptr);
    control->OnStore(nullptr);
    pause->Appear();
    pause->OnBack(nullptr);
    pause->OnReturn(nullptr);
    h.step(100);  // BackTime finds no battle
    result->OnWinContinue(nullptr);
    result->OnReplay(nullptr);
    result->OnReturn(nullptr);
    h.step();
    EXPECT_EQ(h.scene(), nullptr) << "nothing changed the scene";

    // A layer still holding a controller that is no longer the live one leaves the new battle alone.
    CGameControler* first = Start(2);
    control->SetGame(first);
    CGameControler* second = Start(4);
    ASSERT_NE(first, second);
    control->OnPause(nullptr);
    EXPECT_FALSE(second->m_bPaused);
}

TEST_F(BattleTest, TheLevelStartReport) {
    struct Case {
        int level, difficulty, hell;
        const char* command;
    };
    for (const Case& k :
         {Case{4, 1, 1, "CommandID=300;Level=55,0"}, Case{4, 0, 0, "CommandID=300;Level=5,0"},
          Case{-2, -1, 0, "CommandID=300;Level=31,0"}, Case{0, 0, 0, "CommandID=300;Level=1,0"}}) {
        GameApp::levels_state = k.hell;
        h.host().clear();
        Start(k.level, k.difficulty);
        std::vector<std::string> commands = Commands();
        ASSERT_FALSE(commands.empty()) << k.command;
        EXPECT_EQ(commands.front(), k.command);
    }
}

TEST_F(BattleTest, TheIntroDropShakesTheScreenForTenFrames) {
    std::srand(7);                 // the offsets are random draws 0..9; this seed gives non-zero ones
    CGameControler* c = Start(0);  // the shipped level 0: ground under the start
    engine::TileMap* map = c->m_pFrontground->GetTileMap();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(c->m_iShake, 0) << "nothing shakes while the hero drops";
    for (int i = 0; i < 120 && c->m_bIntroDrop; ++i) h.step();
    ASSERT_FALSE(c->m_bIntroDrop) << "the hero lands";
    EXPECT_EQ(c->m_iShake, 10);
    bool moved = false;
    float previous = 0;
    for (int i = 0; i < 10; ++i) {
        h.step();
        const float x = map->positionX();
        EXPECT_LE(std::abs(x), 9.0f);
        EXPECT_EQ(c->m_pScenery->positionX(), x) << "the scenery shakes with the map";
        // Each new offset swings to the other side of the previous one.
        if (x != previous && previous != 0 && x != 0) EXPECT_LT(x * previous, 0) << "frame " << i;
        if (x != 0) {
            moved = true;
            previous = x;
        }
    }
    EXPECT_TRUE(moved) << "the map moved";
    EXPECT_EQ(c->m_iShake, 0);
    EXPECT_EQ(map->positionX(), 0);
    EXPECT_EQ(c->m_fShakeX, 0);
    // Landing from a jump later does not shake.
    h.tap({757, 155}, 2);
    h.step(60);
    EXPECT_EQ(c->m_iJumps, 0);
    EXPECT_EQ(c->m_iShake, 0);
}

TEST_F(BattleTest, TheBattleDumpSection) {
    EXPECT_TRUE(engine::evaluateDumpSections()["battle"].is_null());
    CGameControler* c = Start(9, 1);
    c->m_pMoveKeys[1] = 11;
    nlohmann::json battle = engine::evaluateDumpSections()["battle"];
    EXPECT_EQ(battle["m_iLevel"], 9);
    EXPECT_EQ(battle["m_iLevelType"], 8);
    EXPECT_EQ(battle["m_iDifficult"], 1);
    EXPECT_EQ(battle["m_iHp"], 250);
    EXPECT_EQ(battle["m_fFacing"], 1);
    EXPECT_EQ(battle["m_bPaused"], false);
    EXPECT_EQ(battle["m_iFrames"], c->m_iFrames);
    ASSERT_TRUE(battle["m_pMoveKeys"].is_array());
    EXPECT_EQ(battle["m_pMoveKeys"].size(), 9u);
    EXPECT_EQ(battle["m_pMoveKeys"][1], 11);
    EXPECT_EQ(battle["m_iTargetNeed"][1], 90);
    EXPECT_EQ(battle["UseNum"].size(), 23u);
}

// The live view the bot reads every frame: the battle without what a player cannot see (the spawn
// list still to come, the map objects' inner records), the map objects and the solid ground that
// are on screen, and never a part of the whole dump.
TEST_F(BattleTest, TheLiveViewShowsWhatIsOnScreenAndNothingStillToCome) {
    CGameControler* c = Start(9);
    h.step(240);  // the drop into the level: the hero stands on the first ground
    const nlohmann::json sections = engine::evaluateDumpSections();
    EXPECT_FALSE(sections.contains("battleLive"));
    const nlohmann::json& battle = sections["battle"];
    const nlohmann::json live = engine::evaluateDumpSection("battleLive");
    ASSERT_TRUE(live.is_object());
    EXPECT_EQ(live["m_fHeroX"], battle["m_fHeroX"]);
    EXPECT_EQ(live["hud"], battle["hud"]);
    EXPECT_TRUE(battle.contains("mapSpawns") && battle.contains("m_vMapObjects"));
    EXPECT_FALSE(live.contains("mapSpawns") || live.contains("m_vMapObjects") || live.contains("m_vAttacks"));

    const float left = c->m_fHeroX - c->m_fScreenX;
    ASSERT_GT(battle["mapObjects"].size(), live["mapObjects"].size()) << "the level has objects further on";
    for (const nlohmann::json& o : live["mapObjects"]) EXPECT_LT(o["x"].get<float>(), left + 900) << o;
    // The ground: the floor the hero stands on is there, nothing a screen beyond the camera is.
    bool under = false;
    ASSERT_FALSE(live["solids"].empty());
    for (const nlohmann::json& r : live["solids"]) {
        const float x = r["x"], w = r["width"], top = r["y"].get<float>() + r["height"].get<float>();
        EXPECT_LT(x, left + 900) << r;
        under = under || (x <= c->m_fHeroX && c->m_fHeroX <= x + w && std::abs(top - c->m_fHeroY) < 1);
    }
    EXPECT_TRUE(under) << live["solids"] << " hero at " << c->m_fHeroX << ", " << c->m_fHeroY;
    EXPECT_EQ(battle["solids"], live["solids"]);
}
