// Cost of one frame of the engine core with many nodes running actions or timers.
#include <benchmark/benchmark.h>

#include "engine/core/actions.h"
#include "engine/core/director.h"
#include "engine/testing/harness.h"

namespace engine {
namespace {

// One frame with N nodes (10,000 is the target case) in the running scene, each running one move
// that lasts longer than the benchmark.
void BM_FrameWithActions(benchmark::State& state) {
    Harness h;
    h.run(Scene::create());
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        auto node = makeRef<Node>();
        node->runAction(moveBy(1e6f, {10, 0}));
        h.scene()->addChild(node, 0, i);
    }
    for (auto _ : state) director().stepFrame();
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FrameWithActions)->Arg(10000)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The same with one composite per node: a sequence of two moves repeated forever, four actions deep.
void BM_FrameWithCompositeActions(benchmark::State& state) {
    Harness h;
    h.run(Scene::create());
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        auto node = makeRef<Node>();
        node->runAction(repeatForever(sequence(moveBy(0.5f, {10, 0}), moveBy(0.5f, {-10, 0}))));
        h.scene()->addChild(node, 0, i);
    }
    for (auto _ : state) director().stepFrame();
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FrameWithCompositeActions)->Arg(10000)->Arg(1000)->Unit(benchmark::kMicrosecond);

// One frame with N interval timers (10,000 is the target case) on N nodes, one in six firing each
// frame.
void BM_FrameWithTimers(benchmark::State& state) {
    Harness h;
    h.run(Scene::create());
    int64_t fired = 0;
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        auto node = makeRef<Node>();
        h.scene()->addChild(node, 0, i);
        node->schedule(
            "tick", [&fired](float) { ++fired; }, 0.1f, kRepeatForever, (i % 6) / 60.0f);
    }
    for (auto _ : state) director().stepFrame();
    benchmark::DoNotOptimize(fired);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FrameWithTimers)->Arg(10000)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace engine

BENCHMARK_MAIN();
