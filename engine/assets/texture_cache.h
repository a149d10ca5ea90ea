#pragma once
// The process-wide texture cache: textures by asset name, resolved through engine::files(). The
// cache holds one reference to each texture; every sprite, frame or array that uses a texture holds
// its own, so purging or clearing the cache never takes a texture away from a live user.

#include <cstddef>
#include <map>
#include <set>
#include <string>

#include "engine/assets/texture.h"
#include "engine/core/ref.h"

namespace engine {

/// Textures by asset name.
class TextureCache {
  public:
    /// The cached texture of an image name, loading its header on first use; null when the image
    /// is missing or not a PNG (logged once per name; later calls retry silently).
    RefPtr<Texture> addImage(const std::string& name);
    /// Puts a texture made elsewhere into the cache under a name (replacing any previous one).
    void addTexture(const std::string& name, RefPtr<Texture> texture);
    /// The cached texture of a name, or null; never loads.
    RefPtr<Texture> textureForKey(const std::string& name) const;
    /// True when a texture of this name is cached.
    bool contains(const std::string& name) const { return textures_.count(name) != 0; }
    /// Number of cached textures.
    size_t size() const { return textures_.size(); }

    /// Drops every texture whose only holder is the cache; returns how many went.
    size_t removeUnusedTextures();
    /// Drops one texture from the cache (live users keep theirs).
    void removeTexture(const std::string& name);
    /// Empties the cache (live users keep theirs) and forgets which names were missing.
    void removeAllTextures();

  private:
    std::map<std::string, RefPtr<Texture>> textures_;
    std::set<std::string> missingLogged_;
};

/// The process-wide texture cache.
TextureCache& textures();

}  // namespace engine
