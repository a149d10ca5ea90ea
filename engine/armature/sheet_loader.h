#pragma once
// How the armature registry loads and unloads the sprite sheets that come with a data file.
// The default loader uses the engine's sprite-frame cache; tests install a recording one.

#include <string>

namespace engine {

/// Loads and unloads sprite sheets on behalf of the armature registry.
class SheetLoader {
  public:
    virtual ~SheetLoader() = default;
    /// True when the sheet is loaded already (then the registry leaves it to whoever loaded it).
    virtual bool isLoaded(const std::string& plist) const = 0;
    /// Loads a sheet (`image` "" = the texture named by the sheet or by the plist's own name);
    /// false (logged by the loader) when it cannot.
    virtual bool load(const std::string& plist, const std::string& image) = 0;
    /// Unloads a sheet loaded by load().
    virtual void unload(const std::string& plist) = 0;
};

/// The loader in use (the sprite-frame cache's, unless replaced).
SheetLoader& sheetLoader();
/// Replaces the loader (non-owning; null restores the default). Tests only.
void setSheetLoader(SheetLoader* loader);

}  // namespace engine
