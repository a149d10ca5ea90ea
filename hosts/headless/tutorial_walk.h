#pragma once
// The tutorial walk (`--tutorial-walk`): takes a player through the tutorial's menu steps and the
// start of the first real level the way a person follows the overlays, by touching the
// highlighted control of each step where the dump's "tutorial" section puts its hole (anywhere
// for a step without one, a drag where the step asks for one), and by tapping story dialogues
// away. The autoplay bot plays the battles meanwhile; the walk acts only while no battle is
// played by the bot. It can save a picture of each step the first time it shows.

#include <optional>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/types.h"

namespace hosts {

/// One finger's moves for one frame.
struct WalkTouch {
    enum class Kind { Down, Move, Up };
    Kind kind;
    engine::Vec2 at;
};

class TutorialWalk {
  public:
    /// The finger the walk uses.
    static constexpr int kFinger = 5;
    /// Frames between two touches on an overlay: more than its 200 ms debounce.
    static constexpr int kTouchGap = 15;

    /// Reads the dump's "tutorial" section (and "battle", null outside a battle) before frame
    /// `frame`; returns what the finger does in it.
    std::optional<WalkTouch> Think(int frame, const nlohmann::json& tutorial, const nlohmann::json& battle);
    /// Notes the step shown, after each frame (the pictures, and when the walk may touch it).
    void Note(const nlohmann::json& tutorial);
    /// A step shown for the first time in this frame (0: none), for its picture.
    int NewStep() const { return newStep_; }
    /// The highest tutorial step seen set up.
    int FurthestStep() const { return furthest_; }

  private:
    int touchAt_ = -100000;
    int dragFrom_ = -1;        ///< the frame a drag began, or -1
    engine::Vec2 dragAt_;      ///< where the finger is in a drag
    bool fingerDown_ = false;  ///< a tap's finger goes up in the next frame
    engine::Vec2 fingerAt_;
    std::set<int> seen_;
    bool justShown_ = false;
    int newStep_ = 0;
    int furthest_ = 0;
};

}  // namespace hosts
