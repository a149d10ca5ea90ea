// One battle frame with 300 live monsters of mixed kinds on the monster fixture map (ground over
// three screens with a step and a wall), all near enough to the camera to act: walkers patrolling
// and chasing, cleaver throwers, grenade flyers, gunners and brutes, with their throws in the air.
// The hero is invulnerable so the battle never ends; nothing kills the monsters.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "bench/battle_start.h"
#include "engine/assets/file_system.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/testing/harness.h"
#include "game/app/game_app.h"
#include "game/battle/game_controler.h"
#include "game/battle/map_layers.h"
#include "game/battle/monsters.h"

namespace {

constexpr int kMonsters = 300;
// The kinds the maps put in ordinary levels, walkers most often.
constexpr int kMix[] = {0, 2, 3, 4, 9, 11, 7, 0, 2, 9, 1, 6, 10, 15};

struct Battle {
    engine::Harness h;
    CGameControler* c = nullptr;

    Battle() {
        c = bench::StartBattle(h, 6, "tests/game/battle/monsters/fixtures");
        h.step(60);
        c->m_bNohurt = true;
        for (int i = 0; i < kMonsters; ++i) {
            MonsterObject s;
            s.kind = kMix[i % (sizeof kMix / sizeof kMix[0])];
            s.x = 60 + static_cast<float>((i * 37) % 940);
            s.y = s.kind == 6 ? 260.0f : 40.8f;
            MonsterInfomation* m = c->CreateMonster(s);
            m->x = m->spawnX = s.x;
            m->falling = 0;
            m->appearDelay = 0;
        }
        // Past the first attacks, throws and the rocks' landing: the steady state.
        for (int i = 0; i < 300; ++i) Keep();
    }
    void Keep() {
        c->m_iMinutes = 0;  // far from any time limit
        c->m_iHp = CGameControler::kMaxHp;
        engine::director().stepFrame();
    }
};

// One director frame: the whole main loop plus the monsters' armatures advancing.
void BM_BattleFrame300Monsters(benchmark::State& state) {
    Battle b;
    double moved = 0;
    for (auto _ : state) {
        const float x = b.c->m_vMonsters[7]->x + b.c->m_vMonsters[100]->x;
        b.Keep();
        moved += std::fabs(b.c->m_vMonsters[7]->x + b.c->m_vMonsters[100]->x - x);
    }
    int active = 0;
    for (auto& m : b.c->m_vMonsters) active += m->active;
    state.counters["monsters"] = static_cast<double>(b.c->m_vMonsters.size());
    state.counters["active"] = active;
    state.counters["pieces"] = static_cast<double>(b.c->m_vChoppers.size());
    // How far two of them walk per frame on average: they do move.
    state.counters["walked"] = moved / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BattleFrame300Monsters)->Unit(benchmark::kMicrosecond);

// The monster stages alone: spawning, culling, behaviour and the flying pieces.
void BM_MonsterStages300(benchmark::State& state) {
    Battle b;
    for (auto _ : state) {
        b.c->MonsterFresh();
        b.c->MonsterRun();
        b.c->MonsterAttackRun();
    }
    state.counters["monsters"] = static_cast<double>(b.c->m_vMonsters.size());
}
BENCHMARK(BM_MonsterStages300)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
