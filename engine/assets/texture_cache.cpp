/*
 * Shares one texture per asset name, reading only the PNG header on a first request. Failed
 * requests are not cached: each one tries the file again, but a name is logged just once until
 * removeAllTextures() clears that record.
 */
#include "engine/assets/texture_cache.h"

#include "engine/assets/file_system.h"
#include "engine/platform/log.h"

namespace engine {

RefPtr<Texture> TextureCache::addImage(const std::string& name) {
    auto it = textures_.find(name);
    if (it != textures_.end()) return it->second;
    std::string path = files().fullPath(name);
    if (path.empty()) {
        if (missingLogged_.insert(name).second) logWarning("texture %s: image not found", name.c_str());
        return nullptr;
    }
    auto size = imageSizeOfFile(path);
    if (!size) {
        if (missingLogged_.insert(name).second)
            logWarning("texture %s: %s is not a usable PNG", name.c_str(), path.c_str());
        return nullptr;
    }
    auto texture = makeRef<Texture>(name, path, *size);
    textures_[name] = texture;
    return texture;
}

void TextureCache::addTexture(const std::string& name, RefPtr<Texture> texture) {
    if (!texture) return;
    textures_[name] = std::move(texture);
}

RefPtr<Texture> TextureCache::textureForKey(const std::string& name) const {
    auto it = textures_.find(name);
    return it == textures_.end() ? nullptr : it->second;
}

size_t TextureCache::removeUnusedTextures() {
    size_t removed = 0;
    for (auto it = textures_.begin(); it != textures_.end();) {
        // A count of 1 means only this map holds the texture. Cached sprite frames hold theirs
        // too, so they must be dropped first for their textures to go.
        if (it->second->refCount() == 1) {
            it = textures_.erase(it);
            ++removed;
        } else {
            ++it;
        }
    }
    return removed;
}

// Existing holders keep the old texture; a later addImage creates a separate object for the same
// name.
void TextureCache::removeTexture(const std::string& name) {
    textures_.erase(name);
}

void TextureCache::removeAllTextures() {
    textures_.clear();
    missingLogged_.clear();
}

TextureCache& textures() {
    static TextureCache instance;
    return instance;
}

}  // namespace engine
