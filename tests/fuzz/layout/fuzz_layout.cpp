// Fuzz target of the layout reader: any bytes as a layout file. A file that parses is built into
// nodes (with a registered root class that resolves every name) and each of its timelines is run
// through to its end, so the builder and the player see whatever the parser lets through.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/assets/texture_cache.h"
#include "engine/core/layer.h"
#include "engine/layout/layout_reader.h"
#include "engine/platform/log.h"

namespace {

class FuzzRoot : public engine::Layer, public engine::LayoutOwner {
  public:
    std::function<void(engine::Ref*)> resolveSelector(const std::string& name) override {
        return [this](engine::Ref*) { ++calls; };
    }
    std::function<void()> resolveCallback(const std::string& name) override {
        return [this] { ++calls; };
    }
    int calls = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        engine::setLogSettings(engine::LogSettings{false, false});
        engine::LayoutReader::registerLoader("FuzzRoot", [] { return engine::makeRef<FuzzRoot>(); });
        return true;
    }();
    (void)ready;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto layout = engine::LayoutReader::readFromText(text, "fuzz.ccbi");
    if (!layout) return 0;
    if (!layout.player) __builtin_trap();
    // The root is not in a running scene, so drive the player directly: every timeline to its end.
    layout.root->onEnter();
    for (const auto& name : layout.player->timelineNames()) {
        if (!layout.player->run(name)) __builtin_trap();
        const engine::Ticks length = engine::secondsToTicks(layout.player->duration(name));
        for (int step = 0; step < 64 && layout.player->isRunning(); ++step)
            layout.player->advance(length / 16 + engine::kTicksPerFrame);
        if (layout.player->isRunning()) __builtin_trap();
    }
    layout.root->onExit();
    engine::textures().removeAllTextures();  // forget the missing names, so memory stays flat
    return 0;
}
