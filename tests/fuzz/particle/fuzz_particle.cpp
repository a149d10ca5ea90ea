// Fuzz target of the particle-description reader: any bytes as a particle ".plist".
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/assets/particle_description.h"
#include "engine/platform/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        engine::setLogSettings(engine::LogSettings{false, false});
        return true;
    }();
    (void)quiet;
    auto d =
        engine::parseParticleDescription(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz");
    if (d) {
        // What the particle node relies on: a bounded count, no negative life or size, finite rates.
        if (d->maxParticles < 0 || d->maxParticles > engine::kMaxParticles) __builtin_trap();
        if (d->lifespan < 0 || d->startSize < 0 || !std::isfinite(d->emissionRate) || d->emissionRate < 0)
            __builtin_trap();
        if (d->startColor.r < 0 || d->startColor.r > 1 || d->finishColor.a < 0 || d->finishColor.a > 1)
            __builtin_trap();
    }
    return 0;
}
