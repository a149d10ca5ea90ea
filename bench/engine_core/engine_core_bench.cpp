// Cost of one frame of the engine core with many nodes running actions or timers.
#include <benchmark/benchmark.h>

#include "engine/core/actions.h"
#include "engine/core/director.h"
#include "engine/testing/harness.h"

namespace engine {
namespace {

// One frame with 10,000 nodes in the running scene, each running one endless action.
void BM_FrameWith10000Actions(benchmark::State& state) {
    Harness h;
    h.run(Scene::create());
    for (int i = 0; i < 10000; ++i) {
        auto node = makeRef<Node>();
        node->runAction(repeatForever(sequence(moveBy(0.5f, {10, 0}), moveBy(0.5f, {-10, 0}))));
        h.scene()->addChild(node, 0, i);
    }
    for (auto _ : state) director().stepFrame();
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_FrameWith10000Actions)->Unit(benchmark::kMicrosecond);

// One frame with 10,000 interval timers on 10,000 nodes, one in six firing each frame.
void BM_FrameWith10000Timers(benchmark::State& state) {
    Harness h;
    h.run(Scene::create());
    int64_t fired = 0;
    for (int i = 0; i < 10000; ++i) {
        auto node = makeRef<Node>();
        h.scene()->addChild(node, 0, i);
        node->schedule(
            "tick", [&fired](float) { ++fired; }, 0.1f, kRepeatForever, (i % 6) / 60.0f);
    }
    for (auto _ : state) director().stepFrame();
    benchmark::DoNotOptimize(fired);
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_FrameWith10000Timers)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace engine

BENCHMARK_MAIN();
