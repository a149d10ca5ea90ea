/*
 * Builds frames from a texture and a rectangle and works out which texture pixels they cover.
 */
#include "engine/assets/sprite_frame.h"

namespace engine {

SpriteFrame::SpriteFrame(std::string name, RefPtr<Texture> texture, PixelRect rect, bool rotated,
                         PixelPoint offset, PixelSize originalSize)
    : name_(std::move(name)),
      texture_(std::move(texture)),
      rect_(rect),
      rotated_(rotated),
      offset_(offset),
      originalSize_(originalSize.width > 0 || originalSize.height > 0 ? originalSize
                                                                      : PixelSize{rect.width, rect.height}) {}

RefPtr<SpriteFrame> SpriteFrame::fromTexture(const RefPtr<Texture>& texture, PixelRect rect) {
    if (!texture) return nullptr;
    // An empty rectangle is replaced whole, position included, so {5, 5, 0, 0} also means the full
    // texture.
    if (rect.width <= 0 || rect.height <= 0) rect = {0, 0, float(texture->width()), float(texture->height())};
    return makeRef<SpriteFrame>(texture->name(), texture, rect);
}

PixelRect SpriteFrame::textureArea() const {
    if (!rotated_) return rect_;
    // A 50x20 image turned by 90° fills 20x50 texture pixels from the same corner.
    return {rect_.x, rect_.y, rect_.height, rect_.width};
}

}  // namespace engine
