/*
 * Connects the armature registry to the sprite-frame cache through one replaceable pointer, which
 * sheetLoader() reads afresh on every call.
 */
#include "engine/armature/sheet_loader.h"

#include "engine/assets/sprite_frame_cache.h"

namespace engine {

namespace {

// Sheets go into the process-wide sprite-frame cache, where bones find their frames.
class FrameCacheSheetLoader : public SheetLoader {
  public:
    bool isLoaded(const std::string& plist) const override { return spriteFrames().isSheetLoaded(plist); }
    bool load(const std::string& plist, const std::string& image) override {
        // With no image given, the one-argument overload leaves the choice of texture to the
        // cache.
        return image.empty() ? spriteFrames().addSpriteFramesWithFile(plist)
                             : spriteFrames().addSpriteFramesWithFile(plist, image);
    }
    void unload(const std::string& plist) override { spriteFrames().removeSpriteFramesFromFile(plist); }
};

FrameCacheSheetLoader defaultLoader;
SheetLoader* current = &defaultLoader;

}  // namespace

SheetLoader& sheetLoader() {
    return *current;
}

void setSheetLoader(SheetLoader* loader) {
    // The registry asks for the loader at each use, so a sheet loaded before a swap is unloaded
    // through the new loader.
    current = loader ? loader : &defaultLoader;
}

}  // namespace engine
