#pragma once
// The action set. Each kind has a class and a factory function returning a RefPtr
// (moveBy(0.2f, {0, 70}), sequence(a, b, c), repeatForever(x) ...). Durations are scaled seconds.

#include <functional>
#include <initializer_list>
#include <vector>

#include "engine/core/action.h"
#include "engine/core/types.h"

namespace engine {

// --- movement ---------------------------------------------------------------------------------

/// Moves the node to a position.
class MoveTo : public IntervalAction {
  public:
    MoveTo(float seconds, Vec2 to) : IntervalAction(seconds), to_(to) {}
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    Vec2 from_, to_;
};

/// Moves the node by an offset.
class MoveBy : public IntervalAction {
  public:
    MoveBy(float seconds, Vec2 delta) : IntervalAction(seconds), delta_(delta) {}
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RefPtr<Action> reverse() const override;

  private:
    Vec2 from_, delta_;
};

/// Moves the node by an offset along `jumps` parabolic hops of the given height.
class JumpBy : public IntervalAction {
  public:
    JumpBy(float seconds, Vec2 delta, float height, int jumps)
        : IntervalAction(seconds), delta_(delta), height_(height), jumps_(jumps) {}
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RefPtr<Action> reverse() const override;

  private:
    Vec2 from_, delta_;
    float height_;
    int jumps_;
};

/// Moves the node along a cubic Bézier curve from where it is to `end`.
class BezierTo : public IntervalAction {
  public:
    BezierTo(float seconds, Vec2 control1, Vec2 control2, Vec2 end)
        : IntervalAction(seconds), c1_(control1), c2_(control2), end_(end) {}
    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    Vec2 from_, c1_, c2_, end_;
};

// --- scale, rotation ---------------------------------------------------------------------------

/// Scales the node to the given factors.
class ScaleTo : public IntervalAction {
  public:
    ScaleTo(float seconds, float sx, float sy) : IntervalAction(seconds), toX_(sx), toY_(sy) {}
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    float fromX_ = 1, fromY_ = 1, toX_, toY_;
};

/// Multiplies the node's scale by the given factors; reversible.
class ScaleBy : public ScaleTo {
  public:
    ScaleBy(float seconds, float sx, float sy) : ScaleTo(seconds, sx, sy), byX_(sx), byY_(sy) {}
    void startWithTarget(Node* target) override;
    RefPtr<Action> reverse() const override;

  private:
    float byX_, byY_;
};

/// Turns the node to an angle (degrees, clockwise) the short way round.
class RotateTo : public IntervalAction {
  public:
    RotateTo(float seconds, float degrees) : IntervalAction(seconds), to_(degrees) {}
    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    float from_ = 0, to_, delta_ = 0;
};

/// Turns the node by an angle (degrees, clockwise).
class RotateBy : public IntervalAction {
  public:
    RotateBy(float seconds, float degrees) : IntervalAction(seconds), by_(degrees) {}
    void startWithTarget(Node* target) override;
    void update(float t) override;
    RefPtr<Action> reverse() const override;

  private:
    float from_ = 0, by_;
};

/// A 2D stand-in for a turn about the node's vertical axis: scale x = starting scale x · cos(angle).
/// Angles in degrees; the node starts at startDegrees and turns by deltaDegrees.
class OrbitCamera : public IntervalAction {
  public:
    OrbitCamera(float seconds, float startDegrees, float deltaDegrees)
        : IntervalAction(seconds), start_(startDegrees), delta_(deltaDegrees) {}
    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    float start_, delta_, baseScaleX_ = 1;
};

// --- opacity, colour, percentage ---------------------------------------------------------------

/// Fades the node's opacity to a value.
class FadeTo : public IntervalAction {
  public:
    FadeTo(float seconds, uint8_t opacity) : IntervalAction(seconds), to_(opacity) {}
    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    float from_ = 255;
    uint8_t to_;
};

/// Tints the node's colour to an RGB value.
class TintTo : public IntervalAction {
  public:
    TintTo(float seconds, Color3B to) : IntervalAction(seconds), to_(to) {}
    void startWithTarget(Node* target) override;
    void update(float t) override;

  private:
    Color3B from_, to_;
};

/// Drives Node::setPercentage from one value to another (progress bars; others ignore it).
class ProgressFromTo : public IntervalAction {
  public:
    ProgressFromTo(float seconds, float fromPercent, float toPercent)
        : IntervalAction(seconds), from_(fromPercent), to_(toPercent) {}
    void update(float t) override;

  private:
    float from_, to_;
};

// --- frame animation ---------------------------------------------------------------------------

/// A node kind that can show one frame of a frame animation (sprites implement it). Frames are
/// opaque Ref objects to the core; the sprite knows their real type (its sprite frame).
class AnimationFrameTarget {
  public:
    virtual ~AnimationFrameTarget() = default;
    /// Shows the frame (the node's content size becomes the frame's size).
    virtual void setDisplayFrame(Ref* frame) = 0;
};

/// An ordered list of frames, a delay per frame and a loop count. Shared, reference counted.
class Animation : public Ref {
  public:
    Animation(RefArray<Ref> frames, float delayPerFrame, int loops = 1)
        : frames(std::move(frames)), delayPerFrame(delayPerFrame), loops(loops < 1 ? 1 : loops) {}
    RefArray<Ref> frames;  ///< the frames in display order
    float delayPerFrame;   ///< seconds each frame shows
    int loops;             ///< times the list plays (at least 1)
};

/// Plays an Animation on a node implementing AnimationFrameTarget: frame k shows from
/// k · delay on; the last frame stays when the action ends.
class Animate : public IntervalAction {
  public:
    explicit Animate(RefPtr<Animation> animation);
    void startWithTarget(Node* target) override;
    void step(Ticks dt) override;
    void update(float t) override;
    /// The animation played.
    Animation* animation() const { return animation_.get(); }

  private:
    RefPtr<Animation> animation_;
    int shown_ = -1;
    bool stepping_ = false;
};

// --- timing, callbacks, visibility ---------------------------------------------------------

/// Waits.
class DelayTime : public IntervalAction {
  public:
    explicit DelayTime(float seconds) : IntervalAction(seconds) {}
    void update(float t) override {}
    RefPtr<Action> reverse() const override;
};

/// Calls a function (no argument, the node, or the node and an opaque pointer).
class CallFunc : public InstantAction {
  public:
    explicit CallFunc(std::function<void(Node*)> fn) : fn_(std::move(fn)) {}
    void execute() override;

  private:
    std::function<void(Node*)> fn_;
};

/// Removes the node from its parent with clean-up.
class RemoveSelf : public InstantAction {
  public:
    void execute() override;
};

/// Shows or hides the node.
class SetVisible : public InstantAction {
  public:
    explicit SetVisible(bool visible) : visible_(visible) {}
    void execute() override;

  private:
    bool visible_;
};

// --- composites --------------------------------------------------------------------------------

/// Runs actions one after the other. Time left over by one action goes to the next in the same
/// frame; instant actions at a boundary run in the frame the boundary is reached.
class Sequence : public Action {
  public:
    explicit Sequence(RefArray<Action> actions);
    void startWithTarget(Node* target) override;
    void step(Ticks dt) override;
    bool isDone() const override;
    void stop() override;
    RefPtr<Action> reverse() const override;

  private:
    RefArray<Action> actions_;
    size_t current_ = 0;
};

/// Runs actions side by side; ends when the longest ends.
class Spawn : public Action {
  public:
    explicit Spawn(RefArray<Action> actions);
    void startWithTarget(Node* target) override;
    void step(Ticks dt) override;
    bool isDone() const override;
    void stop() override;

  private:
    RefArray<Action> actions_;
};

/// Runs an action `times` times.
class Repeat : public Action {
  public:
    Repeat(RefPtr<Action> action, int times);
    void startWithTarget(Node* target) override;
    void step(Ticks dt) override;
    bool isDone() const override { return done_ >= times_; }
    void stop() override;
    /// Rounds finished so far.
    int roundsDone() const { return done_; }

  private:
    RefPtr<Action> inner_;
    int times_;
    int done_ = 0;
};

/// Runs an action again and again until stopped (an instant inner action runs once per frame).
class RepeatForever : public Action {
  public:
    explicit RepeatForever(RefPtr<Action> action);
    void startWithTarget(Node* target) override;
    void step(Ticks dt) override;
    bool isDone() const override { return false; }
    void stop() override;
    /// Rounds finished so far.
    int roundsDone() const { return done_; }

  private:
    RefPtr<Action> inner_;
    int done_ = 0;
};

// --- easing ------------------------------------------------------------------------------------

/// Wraps an interval action and reshapes its time curve.
class EaseAction : public IntervalAction {
  public:
    explicit EaseAction(RefPtr<IntervalAction> inner);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override { inner_->update(ease(t)); }
    /// The curve: 0 → 0 and 1 → 1.
    virtual float ease(float t) const = 0;

  protected:
    RefPtr<IntervalAction> inner_;
};

/// t^rate.
class EaseIn : public EaseAction {
  public:
    EaseIn(RefPtr<IntervalAction> inner, float rate) : EaseAction(std::move(inner)), rate_(rate) {}
    float ease(float t) const override;

  private:
    float rate_;
};

/// A ball dropping onto the end value and bouncing to rest.
class EaseBounceOut : public EaseAction {
  public:
    explicit EaseBounceOut(RefPtr<IntervalAction> inner) : EaseAction(std::move(inner)) {}
    float ease(float t) const override;
};

// --- factories ---------------------------------------------------------------------------------

/// Moves to a position.
RefPtr<MoveTo> moveTo(float seconds, Vec2 to);
/// Moves by an offset.
RefPtr<MoveBy> moveBy(float seconds, Vec2 delta);
/// Hops by an offset.
RefPtr<JumpBy> jumpBy(float seconds, Vec2 delta, float height, int jumps);
/// Follows a cubic Bézier curve.
RefPtr<BezierTo> bezierTo(float seconds, Vec2 control1, Vec2 control2, Vec2 end);
/// Scales to one factor.
RefPtr<ScaleTo> scaleTo(float seconds, float s);
/// Scales to two factors.
RefPtr<ScaleTo> scaleTo(float seconds, float sx, float sy);
/// Multiplies the scale by one factor.
RefPtr<ScaleBy> scaleBy(float seconds, float s);
/// Multiplies the scale by two factors.
RefPtr<ScaleBy> scaleBy(float seconds, float sx, float sy);
/// Turns to an angle.
RefPtr<RotateTo> rotateTo(float seconds, float degrees);
/// Turns by an angle.
RefPtr<RotateBy> rotateBy(float seconds, float degrees);
/// Fades opacity to 255.
RefPtr<FadeTo> fadeIn(float seconds);
/// Fades opacity to 0.
RefPtr<FadeTo> fadeOut(float seconds);
/// Fades opacity to a value.
RefPtr<FadeTo> fadeTo(float seconds, uint8_t opacity);
/// Tints to a colour.
RefPtr<TintTo> tintTo(float seconds, uint8_t r, uint8_t g, uint8_t b);
/// Drives a percentage from one value to another.
RefPtr<ProgressFromTo> progressFromTo(float seconds, float fromPercent, float toPercent);
/// The 2D turn stand-in (see OrbitCamera).
RefPtr<OrbitCamera> orbitCamera(float seconds, float startDegrees, float deltaDegrees);
/// Plays a frame animation.
RefPtr<Animate> animate(RefPtr<Animation> animation);
/// Waits.
RefPtr<DelayTime> delayTime(float seconds);
/// Calls a function.
RefPtr<CallFunc> callFunc(std::function<void()> fn);
/// Calls a function with the node.
RefPtr<CallFunc> callFuncN(std::function<void(Node*)> fn);
/// Calls a function with the node and an opaque pointer.
RefPtr<CallFunc> callFuncND(std::function<void(Node*, void*)> fn, void* data);
/// Removes the node (with clean-up).
RefPtr<RemoveSelf> removeSelf();
/// Shows the node.
RefPtr<SetVisible> show();
/// Hides the node.
RefPtr<SetVisible> hide();
/// One after the other.
RefPtr<Sequence> sequence(RefArray<Action> actions);
/// One after the other (variadic form).
template <class... A>
RefPtr<Sequence> sequence(const RefPtr<A>&... actions) {
    return sequence(RefArray<Action>{RefPtr<Action>(actions)...});
}
/// Side by side.
RefPtr<Spawn> spawn(RefArray<Action> actions);
/// Side by side (variadic form).
template <class... A>
RefPtr<Spawn> spawn(const RefPtr<A>&... actions) {
    return spawn(RefArray<Action>{RefPtr<Action>(actions)...});
}
/// `times` rounds.
RefPtr<Repeat> repeat(RefPtr<Action> action, int times);
/// Endless rounds.
RefPtr<RepeatForever> repeatForever(RefPtr<Action> action);
/// Eases in with t^rate.
RefPtr<EaseIn> easeIn(RefPtr<IntervalAction> action, float rate = 2);
/// Eases out with a bounce.
RefPtr<EaseBounceOut> easeBounceOut(RefPtr<IntervalAction> action);

}  // namespace engine
