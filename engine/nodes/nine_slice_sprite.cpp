/*
 * Cuts a texture into a three by three grid and works out where each cell lands in the content
 * size. The insets are clamped against the loaded texture, so create stores the texture before
 * setting them. The pieces are computed afresh on each call from the insets and the current
 * content size, so nothing has to be refreshed after a resize.
 */
#include "engine/nodes/nine_slice_sprite.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/assets/texture_cache.h"
#include "engine/platform/log.h"

namespace engine {

NineSliceSprite::NineSliceSprite() {
    setAnchorPoint({0.5f, 0.5f});
}

RefPtr<NineSliceSprite> NineSliceSprite::create(const std::string& file) {
    RefPtr<Texture> tex = textures().addImage(file);
    if (!tex) {
        logWarning("nine-slice sprite: cannot load image %s", file.c_str());
        return nullptr;
    }
    float w = static_cast<float>(tex->width()), h = static_cast<float>(tex->height());
    return create(file, w / 3, h / 3, w / 3, h / 3);
}

RefPtr<NineSliceSprite> NineSliceSprite::create(const std::string& file, float left, float top, float right,
                                                float bottom) {
    RefPtr<Texture> tex = textures().addImage(file);
    if (!tex) {
        logWarning("nine-slice sprite: cannot load image %s", file.c_str());
        return nullptr;
    }
    auto s = makeRef<NineSliceSprite>();
    s->texture_ = tex;
    s->file_ = file;
    s->setInsets(left, top, right, bottom);
    s->setContentSize({static_cast<float>(tex->width()), static_cast<float>(tex->height())});
    return s;
}

void NineSliceSprite::setInsets(float left, float top, float right, float bottom) {
    float w = texture_ ? static_cast<float>(texture_->width()) : 0;
    float h = texture_ ? static_cast<float>(texture_->height()) : 0;
    // Left and top are clamped first, and right and bottom get only what remains, so the middle
    // cell never has a negative source size. In an image 30 wide, insets of 20 and 20 become 20
    // and 10. NaN and infinity become 0, as does everything without a texture.
    auto fix = [](float v, float limit) { return std::isfinite(v) ? std::clamp(v, 0.0f, limit) : 0.0f; };
    left_ = fix(left, w);
    right_ = fix(right, w - left_);
    top_ = fix(top, h);
    bottom_ = fix(bottom, h - top_);
}

std::array<NineSliceSprite::Piece, 9> NineSliceSprite::pieces() const {
    std::array<Piece, 9> out{};
    if (!texture_) return out;
    const float tw = static_cast<float>(texture_->width()), th = static_cast<float>(texture_->height());
    const Size size = contentSize();
    // Source columns and rows (pixels, y down from the top).
    const float sx[4] = {0, left_, tw - right_, tw};
    const float sy[4] = {0, top_, th - bottom_, th};
    // Destination: caps keep their size unless the content is smaller than both caps together.
    float kx = left_ + right_ > size.width && left_ + right_ > 0 ? size.width / (left_ + right_) : 1;
    // Caps of 20 and 20 in a height of 20 give a factor of 0.5, so each is 10 high and the middle
    // row is 0. The second test prevents a division by zero.
    float ky = top_ + bottom_ > size.height && top_ + bottom_ > 0 ? size.height / (top_ + bottom_) : 1;
    const float dx[4] = {0, left_ * kx, size.width - right_ * kx, size.width};
    // Rows go top to bottom in the source; content space is y up.
    const float dyTop[4] = {size.height, size.height - top_ * ky, bottom_ * ky, 0};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            // Pieces are stored row by row from the top left, so index 4 is the centre.
            Piece& p = out[static_cast<size_t>(r * 3 + c)];
            p.srcX = sx[c];
            p.srcY = sy[r];
            p.srcW = sx[c + 1] - sx[c];
            p.srcH = sy[r + 1] - sy[r];
            // The rectangle starts at its lower edge, which is the next entry in dyTop. With caps
            // of 30 in a height of 200, the edges are 200, 170, 30 and 0, so the top row starts at
            // 170 and is 30 high. The max stops rounding from giving a slightly negative size
            // where scaled caps meet.
            p.dest = {dx[c], dyTop[r + 1], std::max(0.0f, dx[c + 1] - dx[c]),
                      std::max(0.0f, dyTop[r] - dyTop[r + 1])};
        }
    }
    return out;
}

void NineSliceSprite::describe(nlohmann::json& out) const {
    Node::describe(out);
    out["image"] = file_;
    out["insets"] = {left_, top_, right_, bottom_};
}

}  // namespace engine
