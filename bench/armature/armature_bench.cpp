// Armature cost: creating 500 armatures of the shipped data, and one director frame that advances
// 500 playing armatures (the target is well under 1 ms per frame in a Release build).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/armature/armature.h"
#include "engine/armature/armature_data_manager.h"
#include "engine/armature/sheet_loader.h"
#include "engine/assets/file_system.h"
#include "engine/core/scene.h"
#include "engine/testing/harness.h"

namespace {

using namespace engine;

// The art is not measured here.
struct NoSheets : SheetLoader {
    bool isLoaded(const std::string&) const override { return false; }
    bool load(const std::string&, const std::string&) override { return true; }
    void unload(const std::string&) override {}
};

// A battle-like mix: the hero and its fire, and monsters of several kinds.
const char* kFiles[] = {"zhujiao.ExportJson",  "qianghuo.ExportJson",    "Monster/js1dz.json",
                        "Monster/js5dz.json",  "Monster/jsboss1dz.json", "Monster/js8dz.json",
                        "Monster/jsboss3.json"};
const char* kNames[] = {"zhujiao", "qianghuo", "js1dz", "js5dz", "jsboss1dz", "js8dz", "jsboss3"};

struct Loaded {
    NoSheets sheets;
    Loaded() {
        setSheetLoader(&sheets);
        files().setSearchPaths({OUTBREAK_ASSETS});
        for (const char* f : kFiles) armatureData().addFile(f);
    }
    ~Loaded() {
        armatureData().clear();
        setSheetLoader(nullptr);
    }
};

void BM_Create500(benchmark::State& state) {
    Harness h;
    Loaded loaded;
    for (auto _ : state) {
        std::vector<RefPtr<Armature>> made;
        made.reserve(500);
        for (int i = 0; i < 500; ++i) made.push_back(Armature::create(kNames[i % 7]));
        benchmark::DoNotOptimize(made.data());
    }
    state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_Create500)->Unit(benchmark::kMicrosecond);

void BM_Step500(benchmark::State& state) {
    Harness h;
    Loaded loaded;
    auto scene = Scene::create();
    h.run(scene);
    for (int i = 0; i < 500; ++i) {
        auto a = Armature::create(kNames[i % 7]);
        scene->addChild(a);
        // Looping movements with a tracked body bone and, for the fire, 3 tracked bones.
        a->animation().playByIndex(i % a->animation().movementCount(), 10, -1, kLoopForever);
        a->animation().setFrameEventCallback(
            [](Armature&, const std::string&, const std::string&, int, int) {});
        a->setColor({255, 200, 200});
    }
    for (auto _ : state) h.step(1);
    state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_Step500)->Unit(benchmark::kMicrosecond);

// Looking up bones by name: the 18 names the hero's aim turns every frame ("shou1" and "tou" on
// the body, the 16 fire bones) and one name that is not there.
void BM_BoneByName(benchmark::State& state) {
    Harness h;
    Loaded loaded;
    auto body = Armature::create("zhujiao");
    auto fire = Armature::create("qianghuo");
    const std::vector<std::string> bodyBones = {"shou1", "tou"};
    std::vector<std::string> fireBones;
    for (auto& b : fire->bones()) fireBones.push_back(b->name());
    for (auto _ : state) {
        for (auto& n : bodyBones) benchmark::DoNotOptimize(body->bone(n));
        for (auto& n : fireBones) benchmark::DoNotOptimize(fire->bone(n));
        benchmark::DoNotOptimize(fire->bone("no such bone"));
    }
    state.SetItemsProcessed(state.iterations() * 19);
}
BENCHMARK(BM_BoneByName);

// Every bone of a made-up armature of N bones looked up by name (the cost per lookup should not
// grow with N).
void BM_BoneByNameManyBones(benchmark::State& state) {
    Harness h;
    auto data = std::make_shared<ArmatureData>();
    data->name = "many";
    const int count = static_cast<int>(state.range(0));
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        BoneData b;
        b.name = "bone_" + std::to_string(i);
        b.parent = i > 0 ? (i - 1) / 2 : -1;
        data->bones.push_back(b);
        names.push_back(b.name);
    }
    MovementData m;
    m.name = "idle";
    data->movements.push_back(m);
    auto a = Armature::create(std::shared_ptr<const ArmatureData>(data));
    for (auto _ : state)
        for (auto& n : names) benchmark::DoNotOptimize(a->bone(n));
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_BoneByNameManyBones)->Arg(16)->Arg(64)->Arg(256);

}  // namespace
