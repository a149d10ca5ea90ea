/*
 * Shows images by turning each source, be it a file, a texture or a sheet frame name, into a
 * SpriteFrame and passing it to setFrame(), where the frame and the content size change together.
 * Lookups come first, so a failed one leaves the sprite as it was. The animation helpers collect
 * the same kind of frames into an Animation, and setDisplayFrame() accepts them one by one during
 * playback. Numbered sequences get their names from numbers() and formatNumbered().
 */
#include "engine/nodes/sprite.h"

#include <cstdio>

#include <nlohmann/json.hpp>

#include "engine/assets/sprite_frame_cache.h"
#include "engine/assets/texture_cache.h"
#include "engine/platform/log.h"

namespace engine {

namespace {

PixelRect toPixels(const Rect& r) {
    return {r.origin.x, r.origin.y, r.size.width, r.size.height};
}

// One side of zero or less is enough: a rect of 50 by 0 counts as unset, and callers then pass an
// empty PixelRect to ask for the whole texture.
bool isZero(const Rect& r) {
    return r.size.width <= 0 || r.size.height <= 0;
}

// A file (whole, or cut to rect) as a frame named after the file; null (logged) when unloadable.
RefPtr<SpriteFrame> frameOfFile(const std::string& file, const Rect& rect) {
    RefPtr<Texture> tex = textures().addImage(file);
    if (!tex) {
        logWarning("sprite: cannot load image %s", file.c_str());
        return nullptr;
    }
    return SpriteFrame::fromTexture(tex, isZero(rect) ? PixelRect{} : toPixels(rect));
}

}  // namespace

Sprite::Sprite() {
    setAnchorPoint({0.5f, 0.5f});
}

RefPtr<Sprite> Sprite::create() {
    return makeRef<Sprite>();
}

RefPtr<Sprite> Sprite::create(const std::string& file) {
    return create(file, Rect{});
}

RefPtr<Sprite> Sprite::create(const std::string& file, const Rect& rect) {
    RefPtr<SpriteFrame> frame = frameOfFile(file, rect);
    if (!frame) return nullptr;
    return createWithFrame(frame);
}

RefPtr<Sprite> Sprite::createWithTexture(const RefPtr<Texture>& texture, const Rect& rect) {
    if (!texture) return nullptr;
    auto s = makeRef<Sprite>();
    s->setTexture(texture, rect);
    return s;
}

RefPtr<Sprite> Sprite::createWithFrameName(const std::string& frameName) {
    RefPtr<SpriteFrame> frame = spriteFrames().spriteFrameByName(frameName);
    if (!frame) {
        logWarning("sprite: no sprite frame named %s", frameName.c_str());
        return nullptr;
    }
    return createWithFrame(frame);
}

RefPtr<Sprite> Sprite::createWithFrame(const RefPtr<SpriteFrame>& frame) {
    if (!frame) return nullptr;
    auto s = makeRef<Sprite>();
    s->setFrame(frame);
    return s;
}

bool Sprite::setImage(const std::string& file) {
    return setImage(file, Rect{});
}

bool Sprite::setImage(const std::string& file, const Rect& rect) {
    RefPtr<SpriteFrame> frame = frameOfFile(file, rect);
    if (!frame) return false;
    setFrame(frame);
    return true;
}

void Sprite::setTexture(const RefPtr<Texture>& texture, const Rect& rect) {
    if (!texture) {
        setFrame(nullptr);
        return;
    }
    setFrame(SpriteFrame::fromTexture(texture, isZero(rect) ? PixelRect{} : toPixels(rect)));
}

bool Sprite::setFrameName(const std::string& frameName) {
    RefPtr<SpriteFrame> frame = spriteFrames().spriteFrameByName(frameName);
    if (!frame) {
        logWarning("sprite: no sprite frame named %s", frameName.c_str());
        return false;
    }
    setFrame(frame);
    return true;
}

// Calls the base setContentSize() directly, as the size follows from the frame; a null frame makes
// it zero.
void Sprite::setFrame(const RefPtr<SpriteFrame>& frame) {
    frame_ = frame;
    if (!frame_) {
        Node::setContentSize({});
        return;
    }
    PixelSize original = frame_->originalSize();
    PixelRect rect = frame_->rect();
    // The original size wins over the rectangle, so a frame cut smaller in its sheet keeps its
    // full layout size: original 100 by 80 with a rect of 60 by 50 gives 100 by 80. If either
    // original side is not positive, the rect's 60 by 50 is used.
    Size size = original.width > 0 && original.height > 0 ? Size{original.width, original.height}
                                                          : Size{rect.width, rect.height};
    Node::setContentSize(size);
}

// Animations hold plain Refs, so the type is found at run time. Null or an object of another type
// leaves the current image in place.
void Sprite::setDisplayFrame(Ref* frame) {
    if (auto* f = dynamic_cast<SpriteFrame*>(frame)) {
        setFrame(RefPtr<SpriteFrame>(f));
    } else if (auto* t = dynamic_cast<Texture*>(frame)) {
        setTexture(RefPtr<Texture>(t));
    }
}

void Sprite::describe(nlohmann::json& out) const {
    Node::describe(out);
    out["image"] = imageName();
    if (frame_) {
        PixelRect r = frame_->rect();
        // The rectangle is written only when it differs from the whole texture, which keeps dumps
        // of plain images short.
        if (frame_->texture() && (r.x != 0 || r.y != 0 || r.width != frame_->texture()->width() ||
                                  r.height != frame_->texture()->height()))
            out["rect"] = {r.x, r.y, r.width, r.height};
    }
    if (flipX_) out["flipX"] = true;
    if (flipY_) out["flipY"] = true;
    if (!(color() == Color3B{})) out["color"] = {color().r, color().g, color().b};
}

// --- frame-animation helpers -----------------------------------------------------------------------

namespace animation {

// The pattern is checked in full before it reaches snprintf, because a conversion such as %s would
// make it read an argument that was not passed. "a%02d.png" with 7 gives "a07.png"; "%s", "%d_%d"
// and a pattern without a number give "".
std::string formatNumbered(const std::string& pattern, int n) {
    // Exactly one integer conversion (%d, %i, %u, with flags / width such as %02d); "%%" is literal.
    int conversions = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') continue;
        // Skips both characters of "%%", so the second is not taken for the start of a conversion:
        // "50%%_%d" counts one.
        if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
            ++i;
            continue;
        }
        size_t k = i + 1;
        while (k < pattern.size() &&
               (pattern[k] == '0' || pattern[k] == '-' || pattern[k] == '+' || pattern[k] == ' '))
            ++k;
        // At most two width digits are taken, so "%123d" stops at the 3 and is rejected below, as
        // are precisions and length modifiers such as "%.2d" and "%ld".
        size_t digits = 0;
        while (k < pattern.size() && pattern[k] >= '0' && pattern[k] <= '9' && digits < 2) ++k, ++digits;
        if (k >= pattern.size() || (pattern[k] != 'd' && pattern[k] != 'i' && pattern[k] != 'u')) return "";
        ++conversions;
        // Continues the scan after the conversion letter.
        i = k;
    }
    if (conversions != 1) return "";
    char buf[512];
    int len = std::snprintf(buf, sizeof buf, pattern.c_str(), n);
    // snprintf returns the length the full text needs, so a value of 512 or more means the name
    // was cut; it is refused instead of being used shortened.
    if (len < 0 || static_cast<size_t>(len) >= sizeof buf) return "";
    return std::string(buf, static_cast<size_t>(len));
}

namespace {
// Both ends are included: 1 to 3 gives 1, 2, 3, while 3 to 1 gives 3, 2, 1, which plays a sequence
// backwards. Equal ends give one number.
std::vector<int> numbers(int first, int last) {
    std::vector<int> out;
    if (first <= last)
        for (int i = first; i <= last; ++i) out.push_back(i);
    else
        for (int i = first; i >= last; --i) out.push_back(i);
    return out;
}
}  // namespace

RefPtr<Animation> fromNumberedFiles(const std::string& pattern, int first, int last, float delay,
                                    const Rect& rect, int loops) {
    std::vector<std::string> files;
    for (int n : numbers(first, last)) {
        std::string name = formatNumbered(pattern, n);
        // An empty name means the pattern was refused, so the whole animation is given up instead
        // of skipping this number as a missing file would be.
        if (name.empty()) {
            logWarning("animation: bad numbered file pattern %s", pattern.c_str());
            return nullptr;
        }
        files.push_back(name);
    }
    return fromFiles(files, delay, rect, loops);
}

// frameOfFile() logs each file it cannot load; the rest close up in order, so a missing file
// shortens the sequence and leaves no blank frame.
RefPtr<Animation> fromFiles(const std::vector<std::string>& files, float delay, const Rect& rect, int loops) {
    RefArray<Ref> frames;
    for (const auto& f : files)
        if (RefPtr<SpriteFrame> frame = frameOfFile(f, rect)) frames.push_back(frame);
    if (frames.empty()) return nullptr;
    return makeRef<Animation>(std::move(frames), delay, loops);
}

RefPtr<Animation> fromTextures(const RefArray<Texture>& list, float delay, int loops) {
    RefArray<Ref> frames;
    PixelRect first{};
    for (const auto& t : list) {
        if (!t) continue;
        // The size comes from the first texture that is not null, as frames is still empty then.
        // If that is 64 by 64, a later 128 by 128 texture shows only its top-left 64 by 64 part.
        if (frames.empty()) first = {0, 0, static_cast<float>(t->width()), static_cast<float>(t->height())};
        frames.push_back(SpriteFrame::fromTexture(t, first));
    }
    if (frames.empty()) return nullptr;
    return makeRef<Animation>(std::move(frames), delay, loops);
}

RefPtr<Animation> fromFrameNames(const std::vector<std::string>& names, float delay, int loops) {
    RefArray<Ref> frames;
    for (const auto& n : names) {
        if (RefPtr<SpriteFrame> f = spriteFrames().spriteFrameByName(n))
            frames.push_back(f);
        else
            logWarning("animation: no sprite frame named %s", n.c_str());
    }
    if (frames.empty()) return nullptr;
    return makeRef<Animation>(std::move(frames), delay, loops);
}

// Absent names are not logged here, since a caller may give a generous range and let the sheet
// decide where it ends. With frames 1, 2 and 4 loaded and a range of 1 to 5, stopAtGap yields 1
// and 2; without it the result is 1, 2 and 4.
RefPtr<Animation> fromNumberedFrameNames(const std::string& pattern, int first, int last, float delay,
                                         int loops, bool stopAtGap) {
    RefArray<Ref> frames;
    for (int n : numbers(first, last)) {
        std::string name = formatNumbered(pattern, n);
        if (name.empty()) {
            logWarning("animation: bad numbered frame pattern %s", pattern.c_str());
            return nullptr;
        }
        RefPtr<SpriteFrame> f = spriteFrames().spriteFrameByName(name);
        if (!f) {
            if (stopAtGap) break;
            continue;
        }
        frames.push_back(f);
    }
    // A gap at the very first number with stopAtGap set also ends here, with null.
    if (frames.empty()) return nullptr;
    return makeRef<Animation>(std::move(frames), delay, loops);
}

}  // namespace animation

}  // namespace engine
