// One frame of the battle's main loop over the controller as it stands: a started battle on the
// fixture map, the loop's stages run in order every frame.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/assets/file_system.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/testing/harness.h"
#include "game/app/game_app.h"
#include "game/battle/game_controler.h"
#include "game/battle/hero.h"

namespace {

// One director frame of a running battle (Timer, the joystick sampling, actions).
void BM_BattleFrame(benchmark::State& state) {
    engine::Harness h;
    engine::files().setSearchPaths({std::string(OUTBREAK_SOURCE_DIR) + "/tests/game/battle/fixtures",
                                    std::string(OUTBREAK_SOURCE_DIR) + "/assets"});
    GameApp::ResetProfile();
    engine::RefPtr<engine::Scene> scene = engine::Scene::create();
    h.run(scene);
    CGameControler* c = CGameControler::NewGameControler(scene.get(), 2, 0);
    c->GameLoadingSecond();
    c->GameStart();
    h.step();
    for (auto _ : state) {
        engine::director().stepFrame();
        c->m_iMinutes = 0;  // keep the battle far from its time limit
    }
    state.counters["frames"] = static_cast<double>(c->m_iFrames);
}
BENCHMARK(BM_BattleFrame);

// Timer alone, called directly (the loop's own cost without the director).
void BM_BattleTimer(benchmark::State& state) {
    engine::Harness h;
    engine::files().setSearchPaths({std::string(OUTBREAK_SOURCE_DIR) + "/tests/game/battle/fixtures",
                                    std::string(OUTBREAK_SOURCE_DIR) + "/assets"});
    GameApp::ResetProfile();
    engine::RefPtr<engine::Scene> scene = engine::Scene::create();
    h.run(scene);
    CGameControler* c = CGameControler::NewGameControler(scene.get(), 2, 0);
    c->GameLoadingSecond();
    c->GameStart();
    h.step();
    for (auto _ : state) {
        c->Timer(0);
        c->m_iMinutes = 0;
    }
}
BENCHMARK(BM_BattleTimer);

// The hero's aim alone: both armatures' 18 bones turned and the muzzle fire placed.
void BM_HeroAim(benchmark::State& state) {
    engine::Harness h;
    engine::files().setSearchPaths({std::string(OUTBREAK_SOURCE_DIR) + "/tests/game/battle/fixtures",
                                    std::string(OUTBREAK_SOURCE_DIR) + "/assets"});
    GameApp::ResetProfile();
    engine::RefPtr<engine::Scene> scene = engine::Scene::create();
    h.run(scene);
    CGameControler* c = CGameControler::NewGameControler(scene.get(), 2, 0);
    c->GameLoadingSecond();
    c->GameStart();
    h.step();
    float angle = 0;
    for (auto _ : state) {
        c->m_pHero->HeroAim(angle, 1);
        angle = angle > 40 ? -40 : angle + 1;
    }
}
BENCHMARK(BM_HeroAim);

}  // namespace

BENCHMARK_MAIN();
