#include "hosts/headless/tutorial_walk.h"

#include <algorithm>

namespace hosts {
namespace {

// A step without a highlighted control is touched away here.
constexpr engine::Vec2 kAnywhere{400, 240};
// Where a story dialogue is tapped.
constexpr engine::Vec2 kDialogueTap{400, 300};
// The shop's step 23 goes on when its list is dragged: this far, over this many frames.
constexpr float kDragDistance = 60;
constexpr int kDragFrames = 6;

float Num(const nlohmann::json& j, const char* key, float fallback = 0) {
    auto it = j.find(key);
    return it != j.end() && it->is_number() ? it->get<float>() : fallback;
}

}  // namespace

void TutorialWalk::Note(const nlohmann::json& tutorial) {
    newStep_ = 0;
    if (!tutorial.is_object()) return;
    const nlohmann::json& overlay = tutorial.contains("overlay") ? tutorial["overlay"] : nlohmann::json();
    if (overlay.is_object()) {
        const int step = static_cast<int>(Num(overlay, "step"));
        if (step > 0 && seen_.insert(step).second) {
            newStep_ = step;
            justShown_ = true;
        }
    }
    furthest_ = std::max(furthest_, static_cast<int>(Num(tutorial, "s_FirstLogin")));
}

std::optional<WalkTouch> TutorialWalk::Think(int frame, const nlohmann::json& tutorial,
                                             const nlohmann::json& battle) {
    if (justShown_) {
        justShown_ = false;
        touchAt_ = frame;  // a step that has just shown is read first
    }
    if (fingerDown_) {
        fingerDown_ = false;
        return WalkTouch{WalkTouch::Kind::Up, fingerAt_};
    }
    if (dragFrom_ >= 0) {
        const int f = frame - dragFrom_;
        if (f < kDragFrames) {
            dragAt_.y += kDragDistance / kDragFrames;
            return WalkTouch{WalkTouch::Kind::Move, dragAt_};
        }
        dragFrom_ = -1;
        return WalkTouch{WalkTouch::Kind::Up, dragAt_};
    }
    if (!tutorial.is_object()) return std::nullopt;
    const nlohmann::json& overlay = tutorial.contains("overlay") ? tutorial["overlay"] : nlohmann::json();
    if (frame - touchAt_ < kTouchGap) return std::nullopt;
    // A story dialogue over the battle: tapped line by line.
    if (battle.is_object() && battle.contains("plot") && battle["plot"].is_object() &&
        battle["plot"].value("open", false)) {
        touchAt_ = frame - kTouchGap + 4;
        fingerDown_ = true;
        fingerAt_ = kDialogueTap;
        return WalkTouch{WalkTouch::Kind::Down, kDialogueTap};
    }
    if (!overlay.is_object()) return std::nullopt;
    touchAt_ = frame;
    const nlohmann::json& hole = overlay["hole"];
    engine::Vec2 at = kAnywhere;
    if (hole.is_object())
        at = {Num(hole, "x") + Num(hole, "width") / 2, Num(hole, "y") + Num(hole, "height") / 2};
    if (Num(tutorial, "currentNewPlayerIndex") == 23) {
        // The weapon frame lets the touch through to the list: a drag of the list goes on.
        dragFrom_ = frame;
        dragAt_ = at;
        return WalkTouch{WalkTouch::Kind::Down, at};
    }
    fingerDown_ = true;
    fingerAt_ = at;
    return WalkTouch{WalkTouch::Kind::Down, at};
}

}  // namespace hosts
