// The stress frame of the hits: 300 monsters spread over a two-screen map and 300 live shots, one
// whole battle frame (every stage, monsters walking, shots flying and tested). The shot list is
// topped up to 300 before every frame. First arg: 1 with the broad phase by x, 0 testing every shot
// against every monster. Second arg: 0 the shots fly just over the monsters' heads (every pair is
// near in x, none hits: the cost of the tests), 1 they fly through the crowd and hit (each hit
// brings its damage number, flash and sound); then at most 20 new shots a frame replace the spent
// ones, a heavy stream of fire (a shot that hits is gone within a frame or two).
#include <benchmark/benchmark.h>

#include <string>

#include "engine/assets/file_system.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/testing/harness.h"
#include "game/app/game_app.h"
#include "game/battle/game_controler.h"
#include "game/battle/map_layers.h"
#include "game/battle/monsters.h"
#include "game/battle/weapons.h"

namespace {

constexpr int kMonsters = 300;
constexpr size_t kShots = 300;

void BM_StressFrameWithShots(benchmark::State& state) {
    engine::Harness h;
    engine::files().setSearchPaths({std::string(OUTBREAK_SOURCE_DIR) + "/tests/game/battle/hero/fixtures",
                                    std::string(OUTBREAK_SOURCE_DIR) + "/assets", OUTBREAK_GENERATED_ASSETS});
    GameApp::ResetProfile();
    const bool hits = state.range(1) != 0;
    GameApp::s_WeaponOwn[4] = 1;
    GameApp::s_WeaponUse[1] = 4;
    engine::RefPtr<engine::Scene> scene = engine::Scene::create();
    h.run(scene);
    CGameControler* c = CGameControler::NewGameControler(scene.get(), 4, 0);
    c->GameLoadingSecond();
    c->GameStart();
    h.step(60);
    c->m_bNohurt = true;  // the monsters crowd the hero: he must not die mid-run
    c->m_iBroadPhaseMin = state.range(0) ? 24 : static_cast<size_t>(-1);
    for (int i = 0; i < kMonsters; ++i) {
        if (MonsterInfomation* m =
                c->SummonMonster(i % 3, 100.f + 5.f * static_cast<float>(i), c->m_fHeroY)) {
            m->hp = m->maxHp = 1 << 30;
        }
    }
    engine::Node* world = c->m_pFrontground->GetWorld();
    unsigned k = 0;
    for (auto _ : state) {
        int added = 0;
        while (c->m_vAttacks.size() < kShots && (!hits || added++ < 20)) {
            const float x = c->m_fHeroX - c->m_fScreenX + 20.f + static_cast<float>(k++ % 760);
            const float y = c->m_fHeroY + (hits ? 20.f + static_cast<float>(k % 60) : 150.f);
            c->MakeShot(x, y, 0, world);
        }
        engine::director().stepFrame();
        c->m_iMinutes = 0;
    }
    state.counters["monsters"] = static_cast<double>(c->m_vMonsters.size());
    state.counters["shots"] = static_cast<double>(c->m_vAttacks.size());
}
BENCHMARK(BM_StressFrameWithShots)
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({0, 1})
    ->Unit(benchmark::kMicrosecond);

// The same battle without the shots: the monsters' own share of the frame.
void BM_StressFrameNoShots(benchmark::State& state) {
    engine::Harness h;
    engine::files().setSearchPaths({std::string(OUTBREAK_SOURCE_DIR) + "/tests/game/battle/hero/fixtures",
                                    std::string(OUTBREAK_SOURCE_DIR) + "/assets", OUTBREAK_GENERATED_ASSETS});
    GameApp::ResetProfile();
    engine::RefPtr<engine::Scene> scene = engine::Scene::create();
    h.run(scene);
    CGameControler* c = CGameControler::NewGameControler(scene.get(), 4, 0);
    c->GameLoadingSecond();
    c->GameStart();
    h.step(60);
    c->m_bNohurt = true;
    for (int i = 0; i < kMonsters; ++i) {
        if (MonsterInfomation* m = c->SummonMonster(i % 3, 100.f + 5.f * static_cast<float>(i), c->m_fHeroY))
            m->hp = m->maxHp = 1 << 30;
    }
    for (auto _ : state) {
        engine::director().stepFrame();
        c->m_iMinutes = 0;
    }
    state.counters["monsters"] = static_cast<double>(c->m_vMonsters.size());
}
BENCHMARK(BM_StressFrameNoShots)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
