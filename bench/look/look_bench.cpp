// What a player's frame costs to draw: level 0 with the shipped maps and the generated art, the
// hero's armature drawn from its bones, the HUD and the buttons, in the software renderer.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/armature/armature.h"
#include "engine/assets/file_system.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/testing/harness.h"
#include "game/app/game_app.h"
#include "game/battle/game_controler.h"
#include "game/battle/hero.h"
#include "hosts/render/software_renderer.h"

namespace {

// A level-0 battle started and run to `frames`, the hero walking right when `walk`.
struct Level0 {
    engine::Harness h;
    engine::RefPtr<engine::Scene> scene = engine::Scene::create();
    CGameControler* c = nullptr;

    Level0(int frames, bool walk) {
        engine::files().setSearchPaths(
            {std::string(OUTBREAK_SOURCE_DIR) + "/assets", OUTBREAK_GENERATED_ASSETS});
        GameApp::ResetProfile();
        h.run(scene);
        c = CGameControler::NewGameControler(scene.get(), 0, 0);
        c->GameLoadingSecond();
        c->GameStart();
        h.step(60);
        if (walk) {
            h.touchDown({90, 80}, 9);
            h.touchMove({150, 81}, 9);
        }
        h.step(frames);
    }
};

// One draw of the battle as it stands (no logic): framebuffer scale, walking or not, frames run
// (120: the hero alone near the start; 480: walking into the first monsters, which fight him).
void BM_Level0Draw(benchmark::State& state) {
    Level0 battle(static_cast<int>(state.range(2)), state.range(1) != 0);
    const int scale = static_cast<int>(state.range(0));
    hosts::SoftwareRenderer r(800 * scale, 480 * scale);
    for (auto _ : state) {
        r.draw(*battle.scene);
        benchmark::DoNotOptimize(r.framebuffer().rgba.data());
    }
}
BENCHMARK(BM_Level0Draw)
    ->Args({1, 0, 120})
    ->Args({1, 1, 120})
    ->Args({1, 1, 480})
    ->Args({2, 1, 480})
    ->Unit(benchmark::kMillisecond);

// A whole frame as the window runs it: the battle's step with the draw (walking, so the map
// scrolls and the hero's limbs swing).
void BM_Level0FrameWithDraw(benchmark::State& state) {
    Level0 battle(120, true);
    hosts::SoftwareRenderer r(800, 480);
    engine::director().setRenderer(&r);
    for (auto _ : state) engine::director().stepFrame();
    engine::director().setRenderer(nullptr);
}
BENCHMARK(BM_Level0FrameWithDraw)->Unit(benchmark::kMillisecond);

// Only the hero's body: its armature drawn bone by bone (plus the framebuffer's clear).
void BM_HeroArmatureDraw(benchmark::State& state) {
    Level0 battle(120, true);
    engine::Armature* body = battle.c->m_pHero ? battle.c->m_pHero->GetArmature() : nullptr;
    if (!body) {
        state.SkipWithError("no hero armature");
        return;
    }
    hosts::SoftwareRenderer r(800, 480);
    for (auto _ : state) {
        r.draw(*body);
        benchmark::DoNotOptimize(r.framebuffer().rgba.data());
    }
}
BENCHMARK(BM_HeroArmatureDraw)->Unit(benchmark::kMicrosecond);

// The framebuffer's clear alone, to subtract from the above.
void BM_ClearOnly(benchmark::State& state) {
    engine::Harness h;
    engine::RefPtr<engine::Scene> empty = engine::Scene::create();
    hosts::SoftwareRenderer r(800, 480);
    for (auto _ : state) {
        r.draw(*empty);
        benchmark::DoNotOptimize(r.framebuffer().rgba.data());
    }
}
BENCHMARK(BM_ClearOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
