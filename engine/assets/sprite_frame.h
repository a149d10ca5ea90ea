#pragma once
// A sprite frame: a rectangle of a texture, as a texture packer stores it (maybe rotated and
// trimmed). Frames are reference counted; the SpriteFrameCache holds one reference, sprites and
// animations hold their own, and every frame holds its texture.

#include <string>

#include "engine/assets/texture.h"
#include "engine/core/ref.h"

namespace engine {

/// A rectangle in texture pixels: origin at the top-left of the image, y down.
struct PixelRect {
    float x = 0, y = 0, width = 0, height = 0;
    constexpr bool operator==(const PixelRect&) const = default;
};
/// An offset in pixels (x right, y up, as packers write it).
struct PixelPoint {
    float x = 0, y = 0;
    constexpr bool operator==(const PixelPoint&) const = default;
};
/// A size in pixels.
struct PixelSize {
    float width = 0, height = 0;
    constexpr bool operator==(const PixelSize&) const = default;
};

/// One frame of a sprite sheet (or a whole texture wrapped as a frame).
class SpriteFrame : public Ref {
  public:
    /// A frame of `texture`. `rect` is where the trimmed image lies in the texture with its size
    /// as displayed; when `rotated`, the texture holds it turned 90° clockwise, so the pixels
    /// occupy rect.height × rect.width from (rect.x, rect.y). `offset` moves the trimmed image from
    /// the centre of the untrimmed `originalSize` box.
    SpriteFrame(std::string name, RefPtr<Texture> texture, PixelRect rect, bool rotated = false,
                PixelPoint offset = {}, PixelSize originalSize = {});
    /// The whole texture (or a rectangle of it) as a frame named after the texture.
    static RefPtr<SpriteFrame> fromTexture(const RefPtr<Texture>& texture, PixelRect rect = {});

    /// The frame name ("gun_3.png"), or the texture name for a wrapped texture.
    const std::string& name() const { return name_; }
    /// The texture the frame is cut from (never null for a frame built by the cache).
    Texture* texture() const { return texture_.get(); }
    /// The texture, as a holding pointer.
    const RefPtr<Texture>& textureRef() const { return texture_; }
    /// The trimmed image: position in the texture and displayed size (see the constructor).
    PixelRect rect() const { return rect_; }
    /// True when the texture holds the image turned 90° clockwise.
    bool isRotated() const { return rotated_; }
    /// Offset of the trimmed image from the centre of the untrimmed box.
    PixelPoint offset() const { return offset_; }
    /// The untrimmed size: the content size of a sprite showing this frame.
    PixelSize originalSize() const { return originalSize_; }
    /// The area the frame's pixels cover in the texture (width and height swapped when rotated).
    PixelRect textureArea() const;

  private:
    std::string name_;
    RefPtr<Texture> texture_;
    PixelRect rect_;
    bool rotated_;
    PixelPoint offset_;
    PixelSize originalSize_;
};

}  // namespace engine
