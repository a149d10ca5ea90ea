/*
 * Keeps a short, ageing list of the node's positions. Each advance ages the points, drops the
 * expired ones and then samples the current position, so a new point starts at age 0; create
 * replaces unusable settings with defaults.
 */
#include "engine/nodes/motion_streak.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

namespace engine {

MotionStreak::MotionStreak() {
    setSelfAdvancing(true);
}

RefPtr<MotionStreak> MotionStreak::create(float fadeSeconds, float minSegment, float strokeWidth,
                                          Color3B color, const std::string& textureFile) {
    auto s = makeRef<MotionStreak>();
    s->fade_ = std::isfinite(fadeSeconds) && fadeSeconds > 0 ? fadeSeconds : 0.5f;
    s->minSeg_ = std::isfinite(minSegment) && minSegment >= 0 ? minSegment : 1;
    s->fadeTicks_ = secondsToTicks(s->fade_);
    s->stroke_ = std::isfinite(strokeWidth) && strokeWidth > 0 ? strokeWidth : 1;
    s->setColor(color);
    s->texture_ = textureFile;
    return s;
}

void MotionStreak::advance(float, Ticks scaledTicks) {
    for (auto& p : points_) p.age += scaledTicks;
    points_.erase(
        std::remove_if(points_.begin(), points_.end(), [&](const Point& p) { return p.age >= fadeTicks_; }),
        points_.end());
    Vec2 here = position();
    // The small floor matters when the minimum segment is 0: a resting node has moved a distance
    // of 0, which would otherwise pass and add a point every frame.
    if (points_.empty() || points_.back().position.distance(here) >= std::max(minSeg_, 0.0001f)) {
        points_.push_back({here, 0});
        // At most one point is added per call, so erasing one is enough to keep the limit.
        if (points_.size() > kMaxPoints) points_.erase(points_.begin());
    }
}

void MotionStreak::describe(nlohmann::json& out) const {
    Node::describe(out);
    out["texture"] = texture_;
    out["fade"] = fade_;
    out["stroke"] = stroke_;
    out["points"] = points_.size();
}

}  // namespace engine
