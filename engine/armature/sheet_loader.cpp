#include "engine/armature/sheet_loader.h"

#include "engine/assets/sprite_frame_cache.h"

namespace engine {

namespace {

// Placeholder until the sprite-frame cache is wired in: loads nothing.
class FrameCacheSheetLoader : public SheetLoader {
  public:
    bool isLoaded(const std::string&) const override { return false; }
    bool load(const std::string&, const std::string&) override { return false; }
    void unload(const std::string&) override {}
};

FrameCacheSheetLoader defaultLoader;
SheetLoader* current = &defaultLoader;

}  // namespace

SheetLoader& sheetLoader() {
    return *current;
}

void setSheetLoader(SheetLoader* loader) {
    current = loader ? loader : &defaultLoader;
}

}  // namespace engine
