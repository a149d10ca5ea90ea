#pragma once
// A motion streak: a fading ribbon behind a moving node. It samples its own position each frame
// (in its parent's space) and keeps the recent points; each point ages with scaled time and is
// dropped once older than the fade time. Headless this is state; a renderer draws a strip of the
// given width through the points, fading along its age.

#include <string>
#include <vector>

#include "engine/core/node.h"

namespace engine {

/// A trail of recent positions fading over `fade` scaled seconds.
class MotionStreak : public Node {
  public:
    /// One remembered point: where (parent space) and how old (scaled ticks).
    struct Point {
        Vec2 position;
        Ticks age = 0;
    };

    MotionStreak();
    /// A streak fading over `fadeSeconds`, a new point every `minSegment` points of travel, drawn
    /// `strokeWidth` wide in `color` with the texture file (the name is kept; "" for none).
    static RefPtr<MotionStreak> create(float fadeSeconds, float minSegment, float strokeWidth, Color3B color,
                                       const std::string& textureFile);
    const char* kind() const override { return "MotionStreak"; }
    void describe(nlohmann::json& out) const override;

    float fadeSeconds() const { return fade_; }
    float strokeWidth() const { return stroke_; }
    float minSegment() const { return minSeg_; }
    const std::string& textureFile() const { return texture_; }
    /// The points, oldest first.
    const std::vector<Point>& points() const { return points_; }
    /// Forgets every point.
    void reset() { points_.clear(); }

    void advance(float scaledSeconds, Ticks scaledTicks) override;

    /// Most points kept; older ones go first.
    static constexpr size_t kMaxPoints = 256;

  private:
    float fade_ = 0.5f, minSeg_ = 1, stroke_ = 8;
    Ticks fadeTicks_ = secondsToTicks(0.5);
    std::string texture_;
    std::vector<Point> points_;
};

}  // namespace engine
