#pragma once
// Digit labels drawn from a digit-strip image and frame animations built from numbered image files,
// shared by every screen.

#include <functional>
#include <string>

#include "engine/assets/texture.h"
#include "engine/core/action.h"
#include "engine/core/actions.h"
#include "engine/core/node.h"
#include "engine/nodes/atlas_label.h"
#include "engine/nodes/progress_bar.h"
#include "engine/nodes/sprite.h"

namespace common {

/// What an animation runs after its frames: called with the sprite that played them.
using AnimationCallback = std::function<void(engine::Node* sprite)>;

/// The text of a digit label: "%.2d" when twoDigits (at least two digits, zero-padded), else "%d".
/// The digit strips start at "0" and hold no minus sign, so a negative value is shown as 0.
std::string DigitText(int value, bool twoDigits);

/// ShowNumber on a plain node (the template forms below forward here).
engine::AtlasLabel* ShowNumberOn(engine::Node* parent, int value, int charWidth, int charHeight, float x,
                                 float y, const std::string& digitImage, int tag, int z, float scale,
                                 bool twoDigits);
/// ShowNumberUpdate on a plain node.
engine::AtlasLabel* ShowNumberUpdateOn(engine::Node* parent, int value, int tag, float scale, bool twoDigits);

/// The digit label `tag` of `parent`, created on first use as a character-atlas label over
/// `digitImage` (cells of charWidth × charHeight, first character "0") and added with `z` and `tag`;
/// then placed at (x, y), scaled and given the value's text (DigitText). Returns the label, or null
/// when parent is null, the image cannot be loaded or the child `tag` is not a digit label.
template <class Parent>
engine::AtlasLabel* ShowNumber(Parent* parent, int value, int charWidth, int charHeight, float x, float y,
                               const std::string& digitImage, int tag, int z, float scale = 1,
                               bool twoDigits = false) {
    return ShowNumberOn(parent, value, charWidth, charHeight, x, y, digitImage, tag, z, scale, twoDigits);
}

/// Sets the text of the existing digit label `tag` of `parent` as ShowNumber does, and its scale
/// when `scale` is not 0. Returns the label, or null (nothing changed) when there is none.
template <class Parent>
engine::AtlasLabel* ShowNumberUpdate(Parent* parent, int value, int tag, float scale = 0,
                                     bool twoDigits = false) {
    return ShowNumberUpdateOn(parent, value, tag, scale, twoDigits);
}

/// The file of frame k of a numbered animation: prefix + k + ".png".
std::string NumberedFile(const std::string& prefix, int k);

/// An animation of `count` frames: frame k (1..count) is the image prefix + n + ".png" cut to `rect`
/// (pixels from the image's top-left; a zero rect keeps the whole image), n = k, or count − k + 1
/// when `reverse`; `delay` seconds per frame. Missing files are skipped (logged); null when no
/// frame is left.
engine::RefPtr<engine::Animation> CreateAnimationFrame(const std::string& prefix, int count,
                                                       const engine::Rect& rect, float delay,
                                                       bool reverse = false);
/// An animation whose frames are the whole textures of the first `count` entries of `textures`, in
/// order; every frame takes the size of the first texture. Null entries are skipped; null when none
/// is left.
engine::RefPtr<engine::Animation> CreateAnimationFrame(const engine::RefArray<engine::Texture>& textures,
                                                       int count, float delay);

/// Runs an animation on `sprite`, followed by `callback` when given; with `loop` the whole
/// (animation + callback) repeats forever. With no animation (no frame could be loaded) only the
/// callback runs, once, in the sprite's next frame. Returns the action started, or null.
engine::Action* RunAnimation(engine::Sprite* sprite, const engine::RefPtr<engine::Animation>& animation,
                             bool loop, const AnimationCallback& callback);
/// Builds CreateAnimationFrame(prefix, count, rect, delay, reverse) and runs it on `sprite`
/// (RunAnimation). Returns the action started, or null.
engine::Action* RunNewAnimation(engine::Sprite* sprite, const std::string& prefix, int count,
                                const engine::Rect& rect, bool loop, bool reverse, float delay,
                                const AnimationCallback& callback = nullptr);
/// The texture-array form of RunNewAnimation.
engine::Action* RunNewAnimation(engine::Sprite* sprite, const engine::RefArray<engine::Texture>& textures,
                                int count, bool loop, float delay,
                                const AnimationCallback& callback = nullptr);

/// A sprite of `image` ("" or a missing image: an empty sprite, which the first frame fills) at
/// `position` with `anchor`, running RunNewAnimation; the caller adds it to a parent.
engine::RefPtr<engine::Sprite> CreateAnimation(const std::string& image, engine::Vec2 position,
                                               engine::Vec2 anchor, const std::string& prefix, int count,
                                               const engine::Rect& rect, bool loop, bool reverse, float delay,
                                               const AnimationCallback& callback = nullptr);

/// Loads prefix + "1.png" … prefix + count + ".png" into the texture cache and appends them, held,
/// to `textures` in this order; images that cannot be loaded are skipped (logged by the cache).
/// Returns the number appended. The caller clears the array when done.
int AddTextureCacheArray(engine::RefArray<engine::Texture>& textures, const std::string& prefix, int count);

/// A full horizontal bar of `image` that empties towards its left end (health and boss bars), or
/// null when the image cannot be loaded. The caller places and keeps it.
engine::RefPtr<engine::ProgressBar> CreateFillBar(const std::string& image);

}  // namespace common
