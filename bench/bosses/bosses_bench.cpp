// The boss stages at their stress size: every boss kind alive at once on the monster fixture map
// (the siege boss with its three parts, the leaping boss, the gunner, the fortress, the final boss
// with its two ghosts firing), ten planes cruising and firing, a hundred walkers around them, and
// the bosses' shots, throws and eruptions in the air. The hero is invulnerable and fires nothing,
// so nobody dies and the frame stays in its steady state.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/battle_start.h"
#include "engine/assets/file_system.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/testing/harness.h"
#include "game/app/game_app.h"
#include "game/battle/bosses.h"
#include "game/battle/game_controler.h"
#include "game/battle/map_layers.h"
#include "game/battle/monsters.h"

namespace {

constexpr int kBossKinds[] = {5, 8, 12, 13, 14, 17};
constexpr int kPlanes = 10;
constexpr int kWalkers = 100;

struct Battle {
    engine::Harness h;
    CGameControler* c = nullptr;

    Battle() {
        c = bench::StartBattle(h, 6, "tests/game/battle/monsters/fixtures");
        h.step(60);
        c->m_bNohurt = true;
        auto put = [this](int kind, float x, float y) {
            MonsterObject s;
            s.kind = kind;
            s.x = x;
            s.y = y;
            MonsterInfomation* m = c->CreateMonster(s);
            m->x = m->spawnX = x;
            m->falling = 0;
            m->appearDelay = 0;
            return m;
        };
        float x = 250;
        for (int kind : kBossKinds) {
            put(kind, x, 40.8f);
            x += 110;
        }
        c->m_fRightLimit = 0;  // the siege boss and the fortress would hold the hero back
        for (int i = 0; i < kPlanes; ++i) c->SummonMonster(16, 100 + 70.0f * i, 150 + 10.0f * i);
        for (int i = 0; i < kWalkers; ++i) put(i % 2 ? 0 : 2, 60 + static_cast<float>((i * 37) % 900), 40.8f);
        for (int i = 0; i < 600; ++i) Keep();
    }
    // One frame, with the few things that would end the steady state held off: the clock, the
    // hero's health, the brute's rock rain (its rocks would pile up as walkers) and the end of
    // the final boss's ghosts.
    void Keep() {
        Hold();
        engine::director().stepFrame();
    }
    void Hold() {
        c->m_iMinutes = 0;
        c->m_iHp = CGameControler::kMaxHp;
        for (auto& m : c->m_vMonsters) {
            if (m->kind == 5 && m->bossTimer3 < -15) m->bossTimer3 = 100;
            if (m->kind == 17 && m->bossTimer6 < 200) m->bossTimer6 = 990;
        }
    }
};

// One director frame: the whole main loop with the bosses, their parts, ghosts and shots.
void BM_BattleFrameEveryBoss(benchmark::State& state) {
    Battle b;
    for (auto _ : state) b.Keep();
    state.counters["monsters"] = static_cast<double>(b.c->m_vMonsters.size());
    state.counters["pieces"] = static_cast<double>(b.c->m_vChoppers.size());
}
BENCHMARK(BM_BattleFrameEveryBoss)->Unit(benchmark::kMicrosecond);

// The boss behaviour steps alone (every boss and plane once), then the flying pieces.
void BM_BossSteps(benchmark::State& state) {
    Battle b;
    std::vector<MonsterInfomation*> bosses;
    for (auto& m : b.c->m_vMonsters)
        if (m->kind == 16 || IsGatedBossKind(m->kind)) bosses.push_back(m.get());
    for (auto _ : state) {
        b.Hold();
        for (MonsterInfomation* m : bosses) bosses::Behave(*b.c, *m);
        b.c->MonsterAttackRun();
        if (b.c->m_vChoppers.size() > 400) b.c->m_vChoppers.clear();  // shots that never meet the hero
    }
    state.counters["bosses"] = static_cast<double>(bosses.size());
    state.counters["pieces"] = static_cast<double>(b.c->m_vChoppers.size());
}
BENCHMARK(BM_BossSteps)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
