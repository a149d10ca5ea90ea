// Creating particle systems from the generated placeholder files, as the battle does for every box
// broken and every item picked up: the description of each file is read once, then reused.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/assets/file_system.h"
#include "engine/nodes/particle_system.h"
#include "engine/testing/harness.h"

namespace {

using namespace engine;

void BM_ParticleCreate(benchmark::State& state) {
    Harness h;
    files().setSearchPaths({OUTBREAK_GENERATED_ASSETS});
    const char* names[] = {"Tile/boxBroken.plist", "Tile/a5_1.plist", "Tile/a5_2.plist", "tu4/rain.plist"};
    size_t i = 0;
    for (auto _ : state) {
        auto p = ParticleSystem::create(names[i++ % 4]);
        benchmark::DoNotOptimize(p.get());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParticleCreate)->Unit(benchmark::kMicrosecond);

// A file that is not there: the log line is written once, the later attempts stay quiet and cheap.
void BM_ParticleCreateMissing(benchmark::State& state) {
    Harness h;
    files().setSearchPaths({OUTBREAK_GENERATED_ASSETS});
    for (auto _ : state) benchmark::DoNotOptimize(ParticleSystem::create("Tile/none.plist").get());
}
BENCHMARK(BM_ParticleCreateMissing)->Iterations(20000)->Unit(benchmark::kMicrosecond);

}  // namespace
