// One frame of the battle's main loop: level 10 of the shipped content, started as the loading
// screen starts it, its monsters coming on while the hero stands and aims (his health is topped up
// and the clock kept from its limit, so the battle never ends under the benchmark).
#include <benchmark/benchmark.h>

#include <string>

#include <nlohmann/json.hpp>

#include "engine/assets/file_system.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/testing/harness.h"
#include "game/app/game_app.h"
#include "game/battle/game_controler.h"
#include "game/battle/hero.h"

namespace {

// A started battle of level 10 after `warmUp` frames.
struct Battle {
    engine::Harness h;
    engine::RefPtr<engine::Scene> scene = engine::Scene::create();
    CGameControler* c = nullptr;

    explicit Battle(int warmUp = 600) {
        engine::files().setSearchPaths(
            {std::string(OUTBREAK_SOURCE_DIR) + "/assets", OUTBREAK_GENERATED_ASSETS});
        GameApp::ResetProfile();
        h.run(scene);
        c = CGameControler::NewGameControler(scene.get(), 10, 0);
        c->GameLoadingSecond();
        c->GameStart();
        for (int i = 0; i < warmUp; ++i) frame();
    }
    void frame() {
        engine::director().stepFrame();
        keepGoing();
    }
    void keepGoing() {
        c->m_iMinutes = 0;  // far from the time limit
        c->m_iHp = CGameControler::kMaxHp;
    }
};

// One director frame of a running battle (Timer, the joystick sampling, actions, armatures).
void BM_BattleFrame(benchmark::State& state) {
    Battle b;
    for (auto _ : state) b.frame();
    state.counters["frames"] = static_cast<double>(b.c->m_iFrames);
    state.counters["monsters"] = static_cast<double>(b.c->m_vMonsters.size());
    state.counters["ended"] = b.c->m_bBattleEnded ? 1 : 0;
}
BENCHMARK(BM_BattleFrame);

// Timer alone, called directly (the loop's own cost without the director).
void BM_BattleTimer(benchmark::State& state) {
    Battle b;
    for (auto _ : state) {
        b.c->Timer(0);
        b.keepGoing();
    }
    state.counters["ended"] = b.c->m_bBattleEnded ? 1 : 0;
}
BENCHMARK(BM_BattleTimer);

// The hero's aim alone: both armatures' 18 bones turned and the muzzle fire placed.
void BM_HeroAim(benchmark::State& state) {
    Battle b(1);
    float angle = 0;
    for (auto _ : state) {
        b.c->m_pHero->HeroAim(angle, 1);
        angle = angle > 40 ? -40 : angle + 1;
    }
}
BENCHMARK(BM_HeroAim);

// The battle as the dump holds it, every record (Full), and as the autoplay bot reads it every
// frame (Live: no spawn list, no inner map-object records, no shots of the hero's, only what is
// on screen), on the running battle above.
void BM_BattleDump(benchmark::State& state) {
    Battle b;
    const auto view = state.range(0) == 0 ? CGameControler::DumpView::Full : CGameControler::DumpView::Live;
    size_t keys = 0;
    for (auto _ : state) {
        nlohmann::json j = b.c->ToJson(view);
        keys = j.size();
        benchmark::DoNotOptimize(j);
    }
    state.counters["keys"] = static_cast<double>(keys);
    state.counters["monsters"] = static_cast<double>(b.c->m_vMonsters.size());
}
BENCHMARK(BM_BattleDump)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
