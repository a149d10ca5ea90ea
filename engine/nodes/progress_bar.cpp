/*
 * Works out how much of a sprite to show for a percentage. The setters clamp the midpoint, rate
 * and percentage as they store them, so visibleRect() can combine them without checks of its own.
 * The sprite is not a child, so its size is copied when it is set, and opacity and colour are
 * passed on by hand.
 */
#include "engine/nodes/progress_bar.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

namespace engine {

namespace {
float clamp01(float v) {
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}
}  // namespace

ProgressBar::ProgressBar() {
    setAnchorPoint({0.5f, 0.5f});
}

RefPtr<ProgressBar> ProgressBar::create(const RefPtr<Sprite>& sprite) {
    if (!sprite) return nullptr;
    auto bar = makeRef<ProgressBar>();
    bar->setSprite(sprite);
    return bar;
}

// Anchor and position are zeroed so that the sprite's corner sits on the bar's content origin.
// Clearing the sprite keeps the last content size.
void ProgressBar::setSprite(const RefPtr<Sprite>& sprite) {
    sprite_ = sprite;
    if (!sprite_) return;
    sprite_->setAnchorPoint({0, 0});
    sprite_->setPosition(0, 0);
    setContentSize(sprite_->contentSize());
}

void ProgressBar::setMidpoint(Vec2 m) {
    midpoint_ = {clamp01(m.x), clamp01(m.y)};
}

void ProgressBar::setBarChangeRate(Vec2 r) {
    rate_ = {clamp01(r.x), clamp01(r.y)};
}

void ProgressBar::setPercentage(float percent) {
    if (!std::isfinite(percent)) return;
    percent_ = std::clamp(percent, 0.0f, 100.0f);
}

// With midpoint (0, 0.5), rate (1, 0) and 25 %, ax is 0.25 and ay is 1, so the left quarter shows
// at full height; reversed, x0 becomes 0.75 and the right quarter shows.
Rect ProgressBar::visibleRect() const {
    float alpha = percent_ / 100;
    // Each axis shows (1 − rate) of the content always, plus rate × alpha.
    float ax = (1 - rate_.x) + rate_.x * alpha;
    float ay = (1 - rate_.y) + rate_.y * alpha;
    float x0 = midpoint_.x * (1 - ax), y0 = midpoint_.y * (1 - ay);
    if (reverse_) {
        x0 = (1 - midpoint_.x) * (1 - ax);
        y0 = (1 - midpoint_.y) * (1 - ay);
    }
    Size s = contentSize();
    return {x0 * s.width, y0 * s.height, ax * s.width, ay * s.height};
}

void ProgressBar::setOpacity(uint8_t o) {
    Node::setOpacity(o);
    if (sprite_) sprite_->setOpacity(o);
}

void ProgressBar::setColor(Color3B c) {
    Node::setColor(c);
    if (sprite_) sprite_->setColor(c);
}

void ProgressBar::describe(nlohmann::json& out) const {
    Node::describe(out);
    out["type"] = type_ == ProgressType::Bar ? "bar" : "radial";
    out["percentage"] = percent_;
    out["midpoint"] = {midpoint_.x, midpoint_.y};
    out["rate"] = {rate_.x, rate_.y};
    if (sprite_) out["image"] = sprite_->imageName();
}

}  // namespace engine
