#pragma once
// Progress bars: a sprite shown in part, by a percentage. A bar shows a rectangle of the sprite that
// grows from the midpoint along the change-rate axes (midpoint (0, 0.5) with rate (1, 0) fills from
// the left); a radial bar shows a pie slice around the midpoint, clockwise from twelve o'clock.
// Headless this is state only; a renderer draws the sprite clipped to visibleRect() or the slice.

#include "engine/core/node.h"
#include "engine/nodes/sprite.h"

namespace engine {

/// How a progress bar shows its percentage.
enum class ProgressType { Bar, Radial };

/// A node showing part of a sprite by a percentage 0..100 (ProgressFromTo drives it).
class ProgressBar : public Node {
  public:
    ProgressBar();
    /// A bar over the sprite (radial, midpoint (0.5, 0.5), rate (1, 1), 0 %); null for null.
    static RefPtr<ProgressBar> create(const RefPtr<Sprite>& sprite);
    const char* kind() const override { return "ProgressBar"; }
    void describe(nlohmann::json& out) const override;

    /// The sprite shown (not a child; drawn by the bar); replacing it takes its size.
    void setSprite(const RefPtr<Sprite>& sprite);
    Sprite* sprite() const { return sprite_.get(); }
    void setType(ProgressType type) { type_ = type; }
    ProgressType type() const { return type_; }
    /// The point the fill grows from (bar) or turns about (radial), normalised to the content.
    void setMidpoint(Vec2 m);
    Vec2 midpoint() const { return midpoint_; }
    /// For bars: how much each axis changes with the percentage (0 = always full, 1 = follows it).
    void setBarChangeRate(Vec2 r);
    Vec2 barChangeRate() const { return rate_; }
    /// Runs the fill the other way.
    void setReverseDirection(bool on) { reverse_ = on; }
    bool isReverseDirection() const { return reverse_; }

    /// The percentage, clamped to 0..100 (non-finite values are ignored).
    void setPercentage(float percent) override;
    float percentage() const override { return percent_; }
    bool hasPercentage() const override { return true; }

    /// For bars: the part of the content shown, in content space (points).
    Rect visibleRect() const;
    /// For radial bars: the swept angle in degrees clockwise from twelve o'clock (0..360).
    float sweepDegrees() const { return percent_ * 3.6f; }

    /// Opacity and colour reach the sprite.
    void setOpacity(uint8_t o) override;
    void setColor(Color3B c) override;

  private:
    RefPtr<Sprite> sprite_;
    ProgressType type_ = ProgressType::Radial;
    Vec2 midpoint_{0.5f, 0.5f};
    Vec2 rate_{1, 1};
    bool reverse_ = false;
    float percent_ = 0;
};

}  // namespace engine
