// Fuzz target of the sprite-sheet reader: any bytes as a ".plist" sheet, read and then bound to a
// small in-memory texture, so that the frame bounds checks are exercised too.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/assets/sprite_frame_cache.h"
#include "engine/platform/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        engine::setLogSettings(engine::LogSettings{false, false});
        return true;
    }();
    (void)quiet;
    static const engine::RefPtr<engine::Texture> texture = engine::makeRef<engine::Texture>(
        "fuzz.png", engine::ImageSize{64, 64}, std::vector<uint8_t>(64 * 64 * 4));
    std::string_view text(reinterpret_cast<const char*>(data), size);
    engine::SpriteFrameCache cache;
    if (cache.addSpriteFrames("fuzz.plist", text, texture)) {
        // Every frame kept lies inside the texture, rotated or not.
        for (const auto& name : {"a.png", "b.png", "f.png"}) {
            auto frame = cache.spriteFrameByName(name);
            if (!frame) continue;
            engine::PixelRect area = frame->textureArea();
            if (area.x < 0 || area.y < 0 || area.x + area.width > 64 || area.y + area.height > 64)
                __builtin_trap();
        }
        cache.removeSpriteFramesFromFile("fuzz.plist");
        if (cache.frameCount() != 0) __builtin_trap();
    }
    return 0;
}
