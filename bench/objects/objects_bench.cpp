// The scene objects' and the dropped items' per-frame stages at a stress size: 200 awake boxes in
// reach of 300 live shots that hit none of them (each box tests every attack every frame), and 100
// items lying out of the hero's reach (aged, bobbed and blinked every frame).
#include <benchmark/benchmark.h>

#include <string>

#include "engine/assets/file_system.h"
#include "engine/core/scene.h"
#include "engine/testing/harness.h"
#include "game/app/game_app.h"
#include "game/battle/game_controler.h"
#include "game/battle/items.h"
#include "game/battle/map_layers.h"
#include "game/battle/weapons.h"

namespace {

CGameControler* Battle(engine::Harness& h) {
    engine::files().setSearchPaths({std::string(OUTBREAK_SOURCE_DIR) + "/assets", OUTBREAK_GENERATED_ASSETS});
    GameApp::ResetProfile();
    engine::RefPtr<engine::Scene> scene = engine::Scene::create();
    h.run(scene);
    CGameControler* c = CGameControler::NewGameControler(scene.get(), 0, 0);
    c->m_fHeroX = 400;
    c->m_fHeroY = 40;
    c->m_fScreenX = 400;
    return c;
}

void BM_ObjectRunBoxesAndShots(benchmark::State& state) {
    engine::Harness h;
    CGameControler* c = Battle(h);
    std::vector<MapObject>& objects = c->m_pFrontground->GetMapObjects();
    objects.clear();
    for (int i = 0; i < 200; ++i) {
        MapObject box;
        box.id = 1;
        box.x = 100.f + 5.f * static_cast<float>(i);
        box.y = 40;
        box.width = 68;
        box.height = 50;
        objects.push_back(box);
    }
    engine::Node* world = c->m_pFrontground->GetWorld();
    for (int i = 0; i < 300; ++i) c->MakeShot(100.f + 3.f * static_cast<float>(i), 400, 0, world);
    c->ObjectRun();  // wake them all
    for (auto _ : state) c->ObjectRun();
    state.counters["objects"] = static_cast<double>(objects.size());
    state.counters["attacks"] = static_cast<double>(c->m_vAttacks.size());
}
BENCHMARK(BM_ObjectRunBoxesAndShots)->Unit(benchmark::kMicrosecond);

void BM_ItemCheck(benchmark::State& state) {
    engine::Harness h;
    CGameControler* c = Battle(h);
    for (int i = 0; i < 100; ++i) {
        float x = 1000.f + 10.f * static_cast<float>(i), y = 40;
        c->CreateItem(x, y, 3, 5);
    }
    for (auto _ : state) {
        c->ItemCheck();
        for (auto& item : c->m_vItems) item->age %= 400;  // they stay
    }
    state.counters["items"] = static_cast<double>(c->m_vItems.size());
}
BENCHMARK(BM_ItemCheck)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
