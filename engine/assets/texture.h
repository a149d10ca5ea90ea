#pragma once
// A texture: one image known by its asset name, with its pixel size always available and its
// RGBA pixels decoded only when a renderer asks for them (headless logic needs sizes only).
// Textures are reference counted; the TextureCache holds one reference to each cached texture,
// sprites and frames hold their own.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/assets/image_info.h"
#include "engine/core/ref.h"

namespace engine {

/// An image with a name, a pixel size, a sampling flag and lazily decoded RGBA pixels.
class Texture : public Ref {
  public:
    /// A texture backed by a PNG file at `path` whose header said `size`; pixels decode on demand.
    Texture(std::string name, std::string path, ImageSize size);
    /// A texture made from RGBA pixels in memory (4 bytes per pixel, rows top to bottom).
    /// Pixels of the wrong length are dropped (logged) and the texture has none.
    Texture(std::string name, ImageSize size, std::vector<uint8_t> rgba);

    /// Loads the header of an image file by full path; null (one log line) when it is not a PNG.
    static RefPtr<Texture> fromFile(const std::string& name, const std::string& path);

    /// The asset name the texture was requested by ("tu4/img_zdxt.png").
    const std::string& name() const { return name_; }
    /// The resolved file path ("" for textures made in memory).
    const std::string& path() const { return path_; }
    /// The size in pixels.
    ImageSize size() const { return size_; }
    /// Width in pixels.
    int width() const { return size_.width; }
    /// Height in pixels.
    int height() const { return size_.height; }

    /// True when drawn with smooth (linear) sampling; false for nearest-pixel sampling.
    bool isSmooth() const { return smooth_; }
    /// Chooses smooth (linear) or nearest-pixel sampling (tile map layers switch it off).
    void setSmooth(bool smooth) { smooth_ = smooth; }

    /// The RGBA pixels (width × height × 4 bytes, rows top to bottom), decoded from the file on
    /// the first call; null when they cannot be decoded (logged once per texture).
    const std::vector<uint8_t>* pixels() const;
    /// True when the pixels have been decoded (or were given) and are held in memory.
    bool hasDecodedPixels() const { return decoded_; }
    /// Frees decoded pixels of a file-backed texture; the next pixels() call decodes again.
    void releasePixels();

  private:
    std::string name_;
    std::string path_;
    ImageSize size_;
    bool smooth_ = true;
    mutable std::vector<uint8_t> rgba_;
    mutable bool decoded_ = false;
    mutable bool failed_ = false;
};

/// Decodes a whole PNG held in memory into RGBA (8 bits per channel, rows top to bottom).
/// False (one log line naming `what`) for invalid data and for images of more than kMaxImagePixels;
/// `size` and `rgba` are set on success.
bool decodePng(const uint8_t* data, size_t length, const std::string& what, ImageSize& size,
               std::vector<uint8_t>& rgba);

}  // namespace engine
