// Digit labels and frame animations.

#include "game/ui/common.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "engine/assets/texture_cache.h"
#include "engine/platform/log.h"

namespace common {

// The precision in "%.2d" is a minimum, not a limit: 7 gives "07", 123 stays "123", and -5 is
// clamped to "00". The longest int has 10 digits, so 16 bytes are enough.
std::string DigitText(int value, bool twoDigits) {
    char text[16];
    std::snprintf(text, sizeof text, twoDigits ? "%.2d" : "%d", std::max(value, 0));
    return text;
}

// The tag is the label's identity: a second call with the same tag moves and rewrites the first
// label. In that case digitImage, the cell size and z are ignored, since they matter just at
// creation.
engine::AtlasLabel* ShowNumberOn(engine::Node* parent, int value, int charWidth, int charHeight, float x,
                                 float y, const std::string& digitImage, int tag, int z, float scale,
                                 bool twoDigits) {
    if (!parent) return nullptr;
    engine::AtlasLabel* label = nullptr;
    if (engine::Node* child = parent->getChildByTag(tag)) {
        label = dynamic_cast<engine::AtlasLabel*>(child);
        // The tag is taken by another kind of node. Adding a label with the same tag would make
        // later lookups ambiguous, so nothing is changed.
        if (!label) {
            engine::logWarning("ShowNumber: child %d of the parent is not a digit label", tag);
            return nullptr;
        }
    } else {
        engine::RefPtr<engine::AtlasLabel> made =
            engine::AtlasLabel::create("", digitImage, charWidth, charHeight, '0');
        if (!made) return nullptr;
        parent->addChild(made, z, tag);
        // The parent holds the label from here on, so the raw pointer outlives made.
        label = made.get();
    }
    label->setPosition(x, y);
    label->setScale(scale);
    label->setText(DigitText(value, twoDigits));
    return label;
}

engine::AtlasLabel* ShowNumberUpdateOn(engine::Node* parent, int value, int tag, float scale,
                                       bool twoDigits) {
    if (!parent) return nullptr;
    // A dynamic_cast of null gives null, so a missing child and a child of another type both end
    // at the next line.
    auto* label = dynamic_cast<engine::AtlasLabel*>(parent->getChildByTag(tag));
    if (!label) return nullptr;
    label->setText(DigitText(value, twoDigits));
    // Zero stands for "keep the present scale". Position and z are left alone too.
    if (scale != 0) label->setScale(scale);
    return label;
}

std::string NumberedFile(const std::string& prefix, int k) {
    return prefix + std::to_string(k) + ".png";
}

engine::RefPtr<engine::Animation> CreateAnimationFrame(const std::string& prefix, int count,
                                                       const engine::Rect& rect, float delay, bool reverse) {
    std::vector<std::string> files;
    // With count 3 and reverse, k = 1, 2, 3 picks files 3, 2, 1. A count of 0 or less gives an
    // empty list.
    for (int k = 1; k <= count; ++k) files.push_back(NumberedFile(prefix, reverse ? count - k + 1 : k));
    engine::RefPtr<engine::Animation> animation = engine::animation::fromFiles(files, delay, rect);
    if (!animation)
        engine::logWarning("animation %s: no frame of 1..%d could be loaded", prefix.c_str(), count);
    return animation;
}

engine::RefPtr<engine::Animation> CreateAnimationFrame(const engine::RefArray<engine::Texture>& textures,
                                                       int count, float delay) {
    // Negative counts are raised to 0 before the cast, which would otherwise turn them into a huge
    // size_t. A count of 8 with 5 textures uses 5; -1 uses none.
    size_t n = std::min(static_cast<size_t>(std::max(count, 0)), textures.size());
    engine::RefArray<engine::Texture> used(textures.begin(), textures.begin() + static_cast<ptrdiff_t>(n));
    return engine::animation::fromTextures(used, delay);
}

// Wraps the animation step by step: callback first, then the loop around both.
engine::Action* RunAnimation(engine::Sprite* sprite, const engine::RefPtr<engine::Animation>& animation,
                             bool loop, const AnimationCallback& callback) {
    if (!sprite) return nullptr;
    if (!animation) {
        // Nothing to play: the callback still comes, once, so whatever waits for the end goes on.
        if (!callback) return nullptr;
        return sprite->runAction(engine::callFuncN(callback));
    }
    engine::RefPtr<engine::Action> action = engine::animate(animation);
    // This must come before the repeat: an endless action inside a sequence never finishes, so a
    // callback placed after it would not run. In this order a looping animation calls back once
    // per round.
    if (callback) action = engine::sequence(action, engine::callFuncN(callback));
    if (loop) action = engine::repeatForever(action);
    return sprite->runAction(action);
}

engine::Action* RunNewAnimation(engine::Sprite* sprite, const std::string& prefix, int count,
                                const engine::Rect& rect, bool loop, bool reverse, float delay,
                                const AnimationCallback& callback) {
    // Checked here as well as in RunAnimation, so that no frames are loaded for a missing sprite.
    if (!sprite) return nullptr;
    return RunAnimation(sprite, CreateAnimationFrame(prefix, count, rect, delay, reverse), loop, callback);
}

engine::Action* RunNewAnimation(engine::Sprite* sprite, const engine::RefArray<engine::Texture>& textures,
                                int count, bool loop, float delay, const AnimationCallback& callback) {
    if (!sprite) return nullptr;
    return RunAnimation(sprite, CreateAnimationFrame(textures, count, delay), loop, callback);
}

// The result of RunNewAnimation is dropped on purpose of the return value: the caller gets the
// sprite even when no frame could be loaded.
engine::RefPtr<engine::Sprite> CreateAnimation(const std::string& image, engine::Vec2 position,
                                               engine::Vec2 anchor, const std::string& prefix, int count,
                                               const engine::Rect& rect, bool loop, bool reverse, float delay,
                                               const AnimationCallback& callback) {
    engine::RefPtr<engine::Sprite> sprite = image.empty() ? nullptr : engine::Sprite::create(image);
    if (!sprite) sprite = engine::Sprite::create();
    sprite->setPosition(position);
    sprite->setAnchorPoint(anchor);
    RunNewAnimation(sprite.get(), prefix, count, rect, loop, reverse, delay, callback);
    return sprite;
}

// Appends to what the array already holds, and a missing file leaves no gap. If file 2 of 3 fails,
// files 1 and 3 become neighbours and the result is 2, so an index need not match a file number.
int AddTextureCacheArray(engine::RefArray<engine::Texture>& textures, const std::string& prefix, int count) {
    int added = 0;
    for (int k = 1; k <= count; ++k) {
        if (engine::RefPtr<engine::Texture> texture = engine::textures().addImage(NumberedFile(prefix, k))) {
            textures.push_back(texture);
            ++added;
        }
    }
    return added;
}

engine::RefPtr<engine::ProgressBar> CreateFillBar(const std::string& image) {
    engine::RefPtr<engine::Sprite> fill = engine::Sprite::create(image);
    if (!fill) return nullptr;
    engine::RefPtr<engine::ProgressBar> bar = engine::ProgressBar::create(fill);
    bar->setType(engine::ProgressType::Bar);
    // The midpoint fixes the left edge and the change rate lets just the width vary. At 40 percent
    // the left 40 percent of the image shows, at full height.
    bar->setMidpoint({0, 0.5f});
    bar->setBarChangeRate({1, 0});
    bar->setPercentage(100);
    return bar;
}

}  // namespace common
