// Loading the shipped configuration: all twelve files, as the first-login screen does, and the
// biggest single file on its own. Files come from the source tree's assets/.
#include <benchmark/benchmark.h>

#include "engine/assets/file_system.h"
#include "engine/platform/log.h"
#include "game/data/items_configs.h"

namespace {

void useShippedAssets() {
    engine::files().setSearchPaths({OUTBREAK_ASSETS});
    engine::setLogSettings({.echo = false, .capture = false});
}

void BM_LoadAllTwelveFiles(benchmark::State& state) {
    useShippedAssets();
    for (auto _ : state) {
        ItemsConfigs configs;
        const int loaded = configs.initAll();
        if (loaded != kConfigTableCount) state.SkipWithError("a configuration file did not load");
        benchmark::DoNotOptimize(configs.Count(ConfigTable::Ranking));
    }
}
BENCHMARK(BM_LoadAllTwelveFiles)->Unit(benchmark::kMillisecond);

void BM_LoadRanking(benchmark::State& state) {
    useShippedAssets();
    for (auto _ : state) {
        ItemsConfigs configs;
        benchmark::DoNotOptimize(configs.initRanking());
    }
}
BENCHMARK(BM_LoadRanking)->Unit(benchmark::kMillisecond);

void BM_FindItems(benchmark::State& state) {
    useShippedAssets();
    ItemsConfigs configs;
    configs.initItems();
    uint32_t id = 1001;
    for (auto _ : state) {
        benchmark::DoNotOptimize(configs.FindItems(id));
        id = id == 1023 ? 1001 : id + 1;
    }
}
BENCHMARK(BM_FindItems);

}  // namespace
