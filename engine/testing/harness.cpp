/*
 * Runs the director without a real device, on a virtual clock and on services held as members of
 * the harness. The constructor clears what an earlier session left behind and installs those
 * services; the destructor resets the director first, then unhooks them. In between, step() sets
 * the clock before each frame, so time depends only on the frame count.
 */
#include "engine/testing/harness.h"

#include "engine/core/types.h"

namespace engine {

Harness::Harness(int64_t startMs) : startMs_(startMs), clock_(startMs) {
    clearCapturedLogLines();
    Director::reset();
    setClock(&clock_);
    setStore(&store_);
    setAudio(&audio_);
    setHostBridge(&host_);
    hostMessages().clear();
}

Harness::~Harness() {
    Director::reset();
    hostMessages().clear();
    setHostBridge(nullptr);
    setAudio(nullptr);
    setStore(nullptr);
    setClock(nullptr);
}

void Harness::run(RefPtr<Scene> scene) {
    director().runWithScene(std::move(scene));
}

void Harness::step(int frames) {
    for (int i = 0; i < frames; ++i) {
        // Integer arithmetic from the start: frame n is at exactly n·1000/60 ms, never drifting.
        const int64_t n = director().frameCount() + 1;
        // With a start of 0, frames 1, 2 and 3 fall at 16, 33 and 50 ms.
        clock_.setMs(startMs_ + n * 1000 / kFramesPerSecond);
        director().stepFrame();
    }
}

void Harness::stepSeconds(float seconds) {
    step(static_cast<int>(secondsToTicks(seconds) / kTicksPerFrame));
}

Node* Harness::find(Node* from, std::initializer_list<int> tags) {
    Node* node = from;
    for (int tag : tags) {
        // A missing child ends the search with null; an empty path returns the starting node
        // itself.
        if (!node) return nullptr;
        node = node->getChildByTag(tag);
    }
    return node;
}

Node* Harness::find(std::initializer_list<int> tags) const {
    return find(scene(), tags);
}

nlohmann::json Harness::dump() const {
    Scene* s = scene();
    return s ? dumpTree(*s) : nlohmann::json();
}

}  // namespace engine
