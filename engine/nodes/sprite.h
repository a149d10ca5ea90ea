#pragma once
// Sprites: a node showing an image, a rectangle of an image, or a frame of a sprite sheet. The
// content size is the size of what it shows (the image or the frame rectangle, in pixels = points).
// Sprites are anchored at their centre. An empty sprite shows nothing until an image or a frame
// animation gives it one.

#include <string>
#include <vector>

#include "engine/assets/sprite_frame.h"
#include "engine/assets/texture.h"
#include "engine/core/actions.h"
#include "engine/core/node.h"

namespace engine {

/// A node that draws one image (texture + rectangle), optionally mirrored, tinted and faded.
class Sprite : public Node, public AnimationFrameTarget {
  public:
    Sprite();
    /// An empty sprite (an animation host).
    static RefPtr<Sprite> create();
    /// The whole image of a file; null (logged) when it cannot be loaded.
    static RefPtr<Sprite> create(const std::string& file);
    /// A rectangle of a file (pixels, origin at the image's top-left; content size = the rect's size,
    /// even where it reaches past the image); null when the file cannot be loaded.
    static RefPtr<Sprite> create(const std::string& file, const Rect& rect);
    /// A cached texture, whole or a rectangle of it (a zero rect means whole); null for null.
    static RefPtr<Sprite> createWithTexture(const RefPtr<Texture>& texture, const Rect& rect = {});
    /// A sprite-sheet frame looked up by name; null (logged) when no loaded sheet has it.
    static RefPtr<Sprite> createWithFrameName(const std::string& frameName);
    /// A given frame; null for null.
    static RefPtr<Sprite> createWithFrame(const RefPtr<SpriteFrame>& frame);

    const char* kind() const override { return "Sprite"; }
    void describe(nlohmann::json& out) const override;

    /// Shows the whole image of a file; false (logged, image kept) when it cannot be loaded.
    bool setImage(const std::string& file);
    /// Shows a rectangle of a file.
    bool setImage(const std::string& file, const Rect& rect);
    /// Shows a texture (whole when rect is zero).
    void setTexture(const RefPtr<Texture>& texture, const Rect& rect = {});
    /// Shows a sheet frame by name; false (logged) when absent.
    bool setFrameName(const std::string& frameName);
    /// Shows a frame (null clears the image).
    void setFrame(const RefPtr<SpriteFrame>& frame);
    /// Animate's hook: frames are SpriteFrames or Textures.
    void setDisplayFrame(Ref* frame) override;

    /// The texture shown, or null.
    Texture* texture() const { return frame_ ? frame_->texture() : nullptr; }
    /// The frame shown (files and textures are wrapped as frames named after the image), or null.
    SpriteFrame* frame() const { return frame_.get(); }
    /// The rectangle of the texture shown (pixels, origin top-left); zero when empty.
    PixelRect textureRect() const { return frame_ ? frame_->rect() : PixelRect{}; }
    /// What the sprite shows: the frame name, or the image file name; "" when empty.
    std::string imageName() const { return frame_ ? frame_->name() : std::string(); }

    /// Mirrors the image left-right without touching the scale.
    void setFlipX(bool on) { flipX_ = on; }
    bool isFlipX() const { return flipX_; }
    /// Mirrors the image top-bottom.
    void setFlipY(bool on) { flipY_ = on; }
    bool isFlipY() const { return flipY_; }

  private:
    RefPtr<SpriteFrame> frame_;
    bool flipX_ = false, flipY_ = false;
};

/// Frame-animation helpers building core Animations out of sprite frames.
namespace animation {

/// Frames from numbered files: the pattern holds one printf integer ("dir/%d.png", "a%02d.png"),
/// numbers first..last (descending when first > last). With a non-zero rect every frame is that
/// rectangle of its file. Files that cannot be loaded are skipped (logged); null when none is left.
RefPtr<Animation> fromNumberedFiles(const std::string& pattern, int first, int last, float delay,
                                    const Rect& rect = {}, int loops = 1);
/// Frames from a list of files (in order, each whole or cut to rect); missing files skipped.
RefPtr<Animation> fromFiles(const std::vector<std::string>& files, float delay, const Rect& rect = {},
                            int loops = 1);
/// Frames from textures; every frame takes the size of the first texture (cut from (0, 0)).
RefPtr<Animation> fromTextures(const RefArray<Texture>& textures, float delay, int loops = 1);
/// Frames from sheet frame names; absent names are skipped; null when none is found.
RefPtr<Animation> fromFrameNames(const std::vector<std::string>& names, float delay, int loops = 1);
/// Frames from numbered sheet frame names ("effects_%d.png", 1..5); stops at the first absent
/// number when stopAtGap is set, else skips absent ones.
RefPtr<Animation> fromNumberedFrameNames(const std::string& pattern, int first, int last, float delay,
                                         int loops = 1, bool stopAtGap = false);
/// Formats a pattern holding one printf integer conversion; returns "" for a pattern holding any
/// other or more than one conversion (so outside patterns cannot misuse the format).
std::string formatNumbered(const std::string& pattern, int n);

}  // namespace animation

}  // namespace engine
