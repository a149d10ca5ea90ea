#include "engine/platform/random.h"

#include <atomic>

namespace engine {
namespace {

std::atomic<unsigned> g_runSeed{0};

}  // namespace

void setRunSeed(unsigned seed) {
    g_runSeed = seed;
}

unsigned runSeed() {
    return g_runSeed;
}

unsigned mixedSeed(unsigned value) {
    // Multiplying by an odd constant is one-to-one on 32 bits, so two different run seeds never
    // give the same srand() argument for one clock reading; run seed 0 adds nothing.
    return value ^ (static_cast<unsigned>(g_runSeed) * 0x9E3779B1u);
}

}  // namespace engine
