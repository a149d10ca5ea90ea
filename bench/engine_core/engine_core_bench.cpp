// Cost of one frame of the engine core with many nodes running actions or timers.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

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

// Removing N children of one parent one at a time, oldest first (a wave of shots or monsters
// leaving the tile map), then adding them back outside the clock. Children of a running parent,
// removed with clean-up, each with a timer and an action to stop.
void BM_RemoveChildrenOneByOne(benchmark::State& state) {
    Harness h;
    h.run(Scene::create());
    auto parent = makeRef<Node>();
    h.scene()->addChild(parent);
    const int count = static_cast<int>(state.range(0));
    std::vector<RefPtr<Node>> kids;
    for (int i = 0; i < count; ++i) {
        kids.push_back(makeRef<Node>());
        kids.back()->schedule(
            "tick", [](float) {}, 0.1f);
    }
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < count; ++i) {
            parent->addChild(kids[static_cast<size_t>(i)], i % 3, i);
            kids[static_cast<size_t>(i)]->runAction(moveBy(10, {1, 0}));
        }
        state.ResumeTiming();
        for (auto& k : kids) k->removeFromParent(true);
        benchmark::DoNotOptimize(parent->childCount());
        state.PauseTiming();
        // Let the frame compact what the removals left behind.
        director().stepFrame();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_RemoveChildrenOneByOne)->Arg(600)->Arg(6000)->Unit(benchmark::kMicrosecond);

// getChildByTag on a parent with N children, looking up 16 tags spread over the list (the battle
// finds its layers and HUD pieces by tag every frame).
void BM_GetChildByTag(benchmark::State& state) {
    Harness h;
    h.run(Scene::create());
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) h.scene()->addChild(makeRef<Node>(), i % 5, 1000 + i);
    std::vector<int> tags;
    for (int i = 0; i < 16; ++i) tags.push_back(1000 + (i * 7919) % count);
    for (auto _ : state)
        for (int tag : tags) benchmark::DoNotOptimize(h.scene()->getChildByTag(tag));
    state.SetItemsProcessed(state.iterations() * 16);
}
BENCHMARK(BM_GetChildByTag)->Arg(16)->Arg(600)->Arg(6000);

// Scheduler keys: one node holding N named one-shot timers (a controller with many pending
// effects); each iteration asks isScheduled for 16 keys and re-schedules one of them.
void BM_SchedulerKeys(benchmark::State& state) {
    Harness h;
    h.run(Scene::create());
    auto node = makeRef<Node>();
    h.scene()->addChild(node);
    const int count = static_cast<int>(state.range(0));
    std::vector<std::string> keys;
    for (int i = 0; i < count; ++i) {
        keys.push_back("effect-timer-" + std::to_string(i));
        node->scheduleOnce(
            keys.back(), [](float) {}, 1000);
    }
    size_t next = 0;
    for (auto _ : state) {
        for (int i = 0; i < 16; ++i)
            benchmark::DoNotOptimize(
                node->isScheduled(keys[(next + static_cast<size_t>(i) * 31) % keys.size()]));
        const std::string& k = keys[next % keys.size()];
        node->scheduleOnce(
            k, [](float) {}, 1000);
        ++next;
    }
    state.SetItemsProcessed(state.iterations() * 17);
}
BENCHMARK(BM_SchedulerKeys)->Arg(4)->Arg(100)->Arg(1000);

}  // namespace
}  // namespace engine

BENCHMARK_MAIN();
