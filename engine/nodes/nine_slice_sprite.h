#pragma once
// A nine-slice sprite: an image cut by four insets into corners (kept at their size), edges
// (stretched along one axis) and a centre (stretched both ways), drawn to fill the content size.
// The preferred size is the content size. Its opacity and colour apply to every piece (the pieces
// are drawn from pieces(), they are not child nodes).

#include <array>
#include <string>

#include "engine/assets/texture.h"
#include "engine/core/node.h"

namespace engine {

/// An image stretched by nine pieces to any size.
class NineSliceSprite : public Node {
  public:
    /// One piece: where it comes from in the texture (pixels, origin top-left) and where it goes in
    /// content space (points, origin bottom-left).
    struct Piece {
        float srcX = 0, srcY = 0, srcW = 0, srcH = 0;
        Rect dest;
    };

    NineSliceSprite();
    /// The image of a file at its own size, insets a third of each side; null (logged) when the
    /// file cannot be loaded.
    static RefPtr<NineSliceSprite> create(const std::string& file);
    /// The same with insets given (left, top, right, bottom, pixels).
    static RefPtr<NineSliceSprite> create(const std::string& file, float left, float top, float right,
                                          float bottom);
    const char* kind() const override { return "NineSliceSprite"; }
    void describe(nlohmann::json& out) const override;

    /// Sets the four insets in pixels (negative or too large values are clamped to the image).
    void setInsets(float left, float top, float right, float bottom);
    void setInsetLeft(float v) { setInsets(v, top_, right_, bottom_); }
    void setInsetTop(float v) { setInsets(left_, v, right_, bottom_); }
    void setInsetRight(float v) { setInsets(left_, top_, v, bottom_); }
    void setInsetBottom(float v) { setInsets(left_, top_, right_, v); }
    float insetLeft() const { return left_; }
    float insetTop() const { return top_; }
    float insetRight() const { return right_; }
    float insetBottom() const { return bottom_; }
    /// The size drawn (the content size).
    void setPreferredSize(Size s) { setContentSize(s); }
    Size preferredSize() const { return contentSize(); }
    /// The image.
    Texture* texture() const { return texture_.get(); }
    const std::string& imageName() const { return file_; }
    /// The nine pieces for the current size (corners shrink evenly when the size is below them).
    std::array<Piece, 9> pieces() const;

  private:
    RefPtr<Texture> texture_;
    std::string file_;
    float left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
};

}  // namespace engine
