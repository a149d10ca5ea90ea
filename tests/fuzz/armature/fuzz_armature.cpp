// Fuzz target: an armature data file. Whatever parses must also build armatures that play every
// movement (once and looping, stretched and blended) without fault, and dump as JSON.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/armature/armature.h"
#include "engine/armature/armature_data.h"
#include "engine/platform/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        engine::setLogSettings({/*echo=*/false, /*capture=*/false});
        return true;
    }();
    (void)quiet;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto file = engine::parseArmatureFile(text, "fuzz.json");
    if (!file) return 0;
    int budget = 20000;  // bounds the work per input
    for (const auto& armatureData : file->armatures) {
        auto armature = engine::Armature::create(armatureData);
        auto& player = armature->animation();
        int events = 0;
        player.setFrameEventCallback(
            [&](engine::Armature& a, const std::string& bone, const std::string&, int, int) {
                ++events;
                if (!bone.empty() && !a.bone(bone)) __builtin_trap();  // event bones always exist
            });
        for (int m = 0; m < player.movementCount() && budget > 0; ++m) {
            const int frames = armatureData->movements[static_cast<size_t>(m)].frames;
            for (int loop : {engine::kLoopOnce, engine::kLoopForever, engine::kLoopFromFile}) {
                if (!player.playByIndex(m, m % 3, loop == engine::kLoopFromFile ? frames * 2 : -1, loop))
                    __builtin_trap();
                // Cover the movement (and one more pass) in at most ~40 steps.
                const engine::Ticks step = std::max<engine::Ticks>(1000, int64_t{frames} * 1000 / 20);
                for (int i = 0; i < 41 && budget > 0; ++i, --budget) {
                    player.update(step);
                    if (player.currentFrame() < 0 || player.currentFrame() > frames) __builtin_trap();
                }
                for (auto& bone : armature->bones()) {
                    bone->changeDisplay(bone->displayCount() - 1);
                    (void)bone->boneToNodeTransform();
                }
            }
        }
        nlohmann::json out;
        armature->describe(out);
        (void)out.dump();
        (void)events;
    }
    return 0;
}
