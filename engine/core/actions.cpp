/*
 * Changes a node's properties over time, and combines such actions into sequences, parallel
 * groups, repeats and eased versions. Movement, scale, rotation and colour actions read their
 * start values in startWithTarget() and compute each state from these and t, so steps do not
 * accumulate rounding and a restart begins from where the node then is. Composites hand a child at
 * most the ticks it has left. A child's callback may stop the whole action, so they look at
 * target_ again after stepping a child.
 */
#include "engine/core/actions.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/node.h"
#include "engine/platform/log.h"

namespace engine {

namespace {
// Rounding can leave the result slightly off b at t = 1, which is why actions with a fixed goal,
// such as MoveTo, set it directly there. A t outside 0..1 extrapolates.
float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
// Rounds to nearest and clamps, because an eased t may overshoot: 127.5 gives 128 and -3 gives 0.
uint8_t toByte(float v) {
    return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}
}  // namespace

// --- movement ----------------------------------------------------------------------------------

void MoveTo::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    from_ = target->position();
}
void MoveTo::update(float t) {
    if (!target_) return;
    target_->setPosition(t >= 1 ? to_ : Vec2{lerp(from_.x, to_.x, t), lerp(from_.y, to_.y, t)});
}

void MoveBy::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    from_ = target->position();
}
void MoveBy::update(float t) {
    if (target_) target_->setPosition(from_ + delta_ * t);
}
RefPtr<Action> MoveBy::reverse() const {
    return moveBy(durationSeconds(), -delta_);
}

void JumpBy::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    from_ = target->position();
}
void JumpBy::update(float t) {
    if (!target_) return;
    // Each hop is a parabola 4·h·f·(1 − f) over its share of the time.
    float hops = t * static_cast<float>(std::max(jumps_, 1));
    // f is the progress within the current hop. With 2 jumps of height 100, t = 0.25 gives hops =
    // 0.5 and f = 0.5, so y = 100 * 4 * 0.5 * 0.5 = 100, the top of the first hop.
    float f = hops - std::floor(hops);
    if (t >= 1) f = 0;
    float y = height_ * 4 * f * (1 - f);
    target_->setPosition(from_ + delta_ * t + Vec2{0, y});
}
RefPtr<Action> JumpBy::reverse() const {
    return jumpBy(durationSeconds(), -delta_, height_, jumps_);
}

void BezierTo::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    from_ = target->position();
}
void BezierTo::update(float t) {
    if (!target_) return;
    if (t >= 1) return target_->setPosition(end_);
    float u = 1 - t;
    // Cubic Bezier weights, which add up to 1. The control points and the end are positions in the
    // same space as from_, not offsets from it.
    Vec2 p = from_ * (u * u * u) + c1_ * (3 * u * u * t) + c2_ * (3 * u * t * t) + end_ * (t * t * t);
    target_->setPosition(p);
}

// --- scale, rotation ---------------------------------------------------------------------------

void ScaleTo::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    fromX_ = target->scaleX();
    fromY_ = target->scaleY();
}
void ScaleTo::update(float t) {
    if (!target_) return;
    // Only t = 1 snaps to the exact end; above 1 the lerp goes on, so an easing overshoot stays
    // visible.
    if (t >= 1 && t <= 1) return target_->setScale(toX_, toY_);
    target_->setScale(lerp(fromX_, toX_, t), lerp(fromY_, toY_, t));
}

void ScaleBy::startWithTarget(Node* target) {
    // Runs first because it reads fromX_ and fromY_. The goal is worked out anew on every start,
    // so under a Repeat the factors compound: by 1.5 from scale 2 gives 3, then 4.5.
    ScaleTo::startWithTarget(target);
    toX_ = fromX_ * byX_;
    toY_ = fromY_ * byY_;
}
RefPtr<Action> ScaleBy::reverse() const {
    return scaleBy(durationSeconds(), 1 / byX_, 1 / byY_);
}

void RotateTo::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    from_ = std::fmod(target->rotation(), 360.0f);
    // Takes the shorter way round: from 350 to 10 the difference of -340 becomes +20, and the run
    // ends at 370, the same angle as 10. A difference of exactly 180 either way is kept.
    delta_ = std::fmod(to_ - from_, 360.0f);
    if (delta_ > 180) delta_ -= 360;
    if (delta_ < -180) delta_ += 360;
}
void RotateTo::update(float t) {
    if (target_) target_->setRotation(from_ + delta_ * t);
}

void RotateBy::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    from_ = target->rotation();
}
void RotateBy::update(float t) {
    if (target_) target_->setRotation(from_ + by_ * t);
}
RefPtr<Action> RotateBy::reverse() const {
    return rotateBy(durationSeconds(), -by_);
}

void OrbitCamera::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    baseScaleX_ = target->scaleX();  // keeps a mirrored node mirrored
    if (baseScaleX_ == 0) baseScaleX_ = 1;
}
void OrbitCamera::update(float t) {
    if (!target_) return;
    double deg = static_cast<double>(start_) + static_cast<double>(delta_) * t;
    // The turn is shown as a horizontal squeeze: at 60 degrees the width is half, at 90 about
    // zero, and past that the sign flips and the node appears mirrored.
    target_->setScaleX(baseScaleX_ * static_cast<float>(std::cos(deg * std::numbers::pi / 180.0)));
}

// --- opacity, colour, percentage ---------------------------------------------------------------

void FadeTo::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    from_ = target->opacity();
}
void FadeTo::update(float t) {
    if (target_) target_->setOpacity(t >= 1 ? to_ : toByte(lerp(from_, to_, t)));
}

void TintTo::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    from_ = target->color();
}
void TintTo::update(float t) {
    if (!target_) return;
    if (t >= 1) return target_->setColor(to_);
    target_->setColor(
        {toByte(lerp(from_.r, to_.r, t)), toByte(lerp(from_.g, to_.g, t)), toByte(lerp(from_.b, to_.b, t))});
}

void ProgressFromTo::update(float t) {
    if (target_) target_->setPercentage(t >= 1 ? to_ : lerp(from_, to_, t));
}

// --- frame animation ---------------------------------------------------------------------------

Animate::Animate(RefPtr<Animation> animation) : IntervalAction(0), animation_(std::move(animation)) {
    // The delay is rounded to ticks before multiplying, so that frame edges match those in
    // update(): 3 frames of 6 ticks with 2 loops last 36.
    if (animation_)
        duration_ = secondsToTicks(animation_->delayPerFrame) *
                    static_cast<Ticks>(animation_->frames.size() * static_cast<size_t>(animation_->loops));
}

void Animate::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    shown_ = -1;
    if (animation_ && !animation_->frames.empty() && !dynamic_cast<AnimationFrameTarget*>(target))
        logWarning("animate: node kind %s cannot show animation frames", target->kind());
}

void Animate::step(Ticks dt) {
    // Tells update() that elapsed_ is current; when an easing curve calls update() directly,
    // elapsed_ does not move.
    stepping_ = true;
    IntervalAction::step(dt);
    stepping_ = false;
}

void Animate::update(float t) {
    if (!target_ || !animation_ || animation_->frames.empty()) return;
    auto* shows = dynamic_cast<AnimationFrameTarget*>(target_);
    if (!shows) return;
    const size_t count = animation_->frames.size();
    const size_t total = count * static_cast<size_t>(animation_->loops);
    // Whole ticks decide the frame: frame k shows from k·delay on.
    const Ticks per = secondsToTicks(animation_->delayPerFrame);
    size_t index;
    if (stepping_ && per > 0)
        index = static_cast<size_t>(elapsed_ / per);
    else  // driven by an easing curve: only t is known
        index = static_cast<size_t>(std::max(0.0, std::floor(t * static_cast<double>(total) + 1e-6)));
    // At the very end elapsed_ / per equals total, one past the last frame: for 3 frames of 6
    // ticks and 2 loops, 36 / 6 = 6 becomes 5, which shows frame 2. Earlier, 20 / 6 = 3 wraps to
    // frame 0 of the second loop.
    index = std::min(index, total - 1);
    const int frame = static_cast<int>(index % count);
    if (frame == shown_) return;
    shown_ = frame;
    shows->setDisplayFrame(animation_->frames[static_cast<size_t>(frame)].get());
}

// --- timing, callbacks, visibility -------------------------------------------------------------

RefPtr<Action> DelayTime::reverse() const {
    return delayTime(durationSeconds());
}

void CallFunc::execute() {
    if (fn_ && target_) fn_(target_);
}

void RemoveSelf::execute() {
    if (target_) target_->removeFromParent(true);
}

void SetVisible::execute() {
    if (target_) target_->setVisible(visible_);
}

// --- composites --------------------------------------------------------------------------------

namespace {
// Ticks an action can still use (composites give their children at most this much).
Ticks remaining(const Action& a) {
    if (a.duration() == kForeverTicks) return kForeverTicks;
    return std::max<Ticks>(a.duration() - a.elapsed(), 0);
}
// Both values must be non-negative. Comparing before adding avoids signed overflow, so an endless
// duration stays kForeverTicks whatever is added.
Ticks saturatingAdd(Ticks a, Ticks b) {
    return (a > kForeverTicks - b) ? kForeverTicks : a + b;
}
}  // namespace

Sequence::Sequence(RefArray<Action> actions) : actions_(std::move(actions)) {
    std::erase(actions_, nullptr);
    duration_ = 0;
    for (auto& a : actions_) duration_ = saturatingAdd(duration_, a->duration());
}

void Sequence::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    current_ = 0;
    // Later children start when their turn comes, so that they read the node as the earlier ones
    // left it.
    if (!actions_.empty()) actions_[0]->startWithTarget(target);
}

bool Sequence::isDone() const {
    // Counts children, not ticks: instant actions use no ticks, so a sequence made of them has
    // duration 0 and would otherwise be done before its first step.
    return current_ >= actions_.size();
}

// One call can finish several children. With parts of 3 and 5 ticks and dt = 4, the first takes 3
// and stops, the second starts and takes 1, and elapsed_ becomes 4.
void Sequence::step(Ticks dt) {
    Node* node = target_;
    while (target_ && current_ < actions_.size()) {
        Action& a = *actions_[current_];
        Ticks use = std::min(dt, remaining(a));
        a.step(use);
        dt -= use;
        if (!target_) return;  // stopped by a callback
        elapsed_ = saturatingAdd(elapsed_, use);
        if (!a.isDone()) return;
        a.stop();
        if (++current_ < actions_.size()) actions_[current_]->startWithTarget(node);
        // The next action starts in this frame with the time left (instant ones run now).
        if (dt == 0 && current_ < actions_.size() && actions_[current_]->duration() > 0) return;
    }
}

void Sequence::stop() {
    if (current_ < actions_.size() && actions_[current_]->target()) actions_[current_]->stop();
    Action::stop();
}

RefPtr<Action> Sequence::reverse() const {
    RefArray<Action> back;
    for (auto it = actions_.rbegin(); it != actions_.rend(); ++it) {
        RefPtr<Action> r = (*it)->reverse();
        if (!r) {
            logWarning("sequence: a part has no reverse");
            return nullptr;
        }
        back.push_back(r);
    }
    return sequence(std::move(back));
}

Spawn::Spawn(RefArray<Action> actions) : actions_(std::move(actions)) {
    std::erase(actions_, nullptr);
    duration_ = 0;
    for (auto& a : actions_) duration_ = std::max(duration_, a->duration());
}

void Spawn::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    for (auto& a : actions_) a->startWithTarget(target);
}

bool Spawn::isDone() const {
    // step() stops a child that ends, so one without a target counts as finished.
    for (auto& a : actions_)
        if (a->target() && !a->isDone()) return false;
    return true;
}

void Spawn::step(Ticks dt) {
    for (auto& a : actions_) {
        if (!target_) return;
        if (!a->target()) continue;
        // Every child gets the same dt, not what its siblings left: with parts of 2 and 5 ticks
        // and dt = 3, they use 2 and 3.
        a->step(std::min(dt, remaining(*a)));
        if (a->target() && a->isDone()) a->stop();
    }
    elapsed_ = std::min(duration_, saturatingAdd(elapsed_, dt));
}

void Spawn::stop() {
    for (auto& a : actions_)
        if (a->target()) a->stop();
    Action::stop();
}

Repeat::Repeat(RefPtr<Action> action, int times) : inner_(std::move(action)), times_(std::max(times, 0)) {
    duration_ = 0;
    if (inner_) {
        // The division below tests for overflow without causing it; a product out of range counts
        // as endless.
        Ticks d = inner_->duration();
        duration_ =
            (d == kForeverTicks || (d > 0 && times_ > kForeverTicks / d)) ? kForeverTicks : d * times_;
    } else {
        // Zero rounds keep startWithTarget() and step() away from the null action.
        times_ = 0;
    }
}

void Repeat::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    done_ = 0;
    if (inner_ && times_ > 0) inner_->startWithTarget(target);
}

void Repeat::step(Ticks dt) {
    Node* node = target_;
    while (target_ && done_ < times_) {
        Ticks use = std::min(dt, remaining(*inner_));
        inner_->step(use);
        dt -= use;
        if (!target_) return;
        elapsed_ = saturatingAdd(elapsed_, use);
        if (!inner_->isDone()) return;
        inner_->stop();
        // Restarting makes the action read its start values again, so a MoveBy carries on from
        // where the last round ended.
        if (++done_ < times_) inner_->startWithTarget(node);
        // An inner action without duration does not return here, so a callback repeated 3 times
        // fires 3 times in one step.
        if (dt == 0 && inner_->duration() > 0) return;
    }
}

void Repeat::stop() {
    if (inner_ && inner_->target()) inner_->stop();
    Action::stop();
}

RepeatForever::RepeatForever(RefPtr<Action> action) : inner_(std::move(action)) {
    duration_ = kForeverTicks;
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    done_ = 0;
    if (inner_) inner_->startWithTarget(target);
}

void RepeatForever::step(Ticks dt) {
    if (!inner_) return;
    Node* node = target_;
    while (target_) {
        Ticks use = std::min(dt, remaining(*inner_));
        inner_->step(use);
        // Ticks left over go to the next round, so looping loses no time: an inner action of 4
        // ticks with dt = 6 ends a round and puts 2 into the next.
        dt -= use;
        if (!target_ || !inner_->isDone()) return;
        inner_->stop();
        ++done_;
        inner_->startWithTarget(node);
        // An inner action without duration runs once per frame, not endlessly within one.
        if (dt == 0 || inner_->duration() == 0) return;
    }
}

void RepeatForever::stop() {
    if (inner_ && inner_->target()) inner_->stop();
    Action::stop();
}

// --- easing ------------------------------------------------------------------------------------

EaseAction::EaseAction(RefPtr<IntervalAction> inner) : IntervalAction(0), inner_(std::move(inner)) {
    duration_ = inner_ ? inner_->duration() : 0;
}

void EaseAction::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    inner_->startWithTarget(target);
}

void EaseAction::stop() {
    if (inner_->target()) inner_->stop();
    IntervalAction::stop();
}

float EaseIn::ease(float t) const {
    // With a rate of 2, t = 0.5 gives 0.25, a slow start; a rate below 1 starts fast instead.
    return t >= 1 ? 1 : std::pow(t, rate_);
}

// Four parabolas of the same curvature that meet at 1, the later ones dipping to 0.75, 0.9375 and
// 0.984375. 7.5625 is 2.75 squared, so the first arc reaches 1 at t = 1 / 2.75.
float EaseBounceOut::ease(float t) const {
    if (t >= 1) return 1;
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

// --- factories ---------------------------------------------------------------------------------

RefPtr<MoveTo> moveTo(float s, Vec2 to) {
    return makeRef<MoveTo>(s, to);
}
RefPtr<MoveBy> moveBy(float s, Vec2 d) {
    return makeRef<MoveBy>(s, d);
}
RefPtr<JumpBy> jumpBy(float s, Vec2 d, float h, int j) {
    return makeRef<JumpBy>(s, d, h, j);
}
RefPtr<BezierTo> bezierTo(float s, Vec2 c1, Vec2 c2, Vec2 e) {
    return makeRef<BezierTo>(s, c1, c2, e);
}
RefPtr<ScaleTo> scaleTo(float s, float f) {
    return makeRef<ScaleTo>(s, f, f);
}
RefPtr<ScaleTo> scaleTo(float s, float fx, float fy) {
    return makeRef<ScaleTo>(s, fx, fy);
}
RefPtr<ScaleBy> scaleBy(float s, float f) {
    return makeRef<ScaleBy>(s, f, f);
}
RefPtr<ScaleBy> scaleBy(float s, float fx, float fy) {
    return makeRef<ScaleBy>(s, fx, fy);
}
RefPtr<RotateTo> rotateTo(float s, float d) {
    return makeRef<RotateTo>(s, d);
}
RefPtr<RotateBy> rotateBy(float s, float d) {
    return makeRef<RotateBy>(s, d);
}
RefPtr<FadeTo> fadeIn(float s) {
    // Fades from the current opacity, so a node meant to appear from nothing has to be set to 0
    // first.
    return makeRef<FadeTo>(s, uint8_t{255});
}
RefPtr<FadeTo> fadeOut(float s) {
    return makeRef<FadeTo>(s, uint8_t{0});
}
RefPtr<FadeTo> fadeTo(float s, uint8_t o) {
    return makeRef<FadeTo>(s, o);
}
RefPtr<TintTo> tintTo(float s, uint8_t r, uint8_t g, uint8_t b) {
    return makeRef<TintTo>(s, Color3B{r, g, b});
}
RefPtr<ProgressFromTo> progressFromTo(float s, float from, float to) {
    return makeRef<ProgressFromTo>(s, from, to);
}
RefPtr<OrbitCamera> orbitCamera(float s, float start, float delta) {
    return makeRef<OrbitCamera>(s, start, delta);
}
RefPtr<Animate> animate(RefPtr<Animation> animation) {
    return makeRef<Animate>(std::move(animation));
}
RefPtr<DelayTime> delayTime(float s) {
    return makeRef<DelayTime>(s);
}
RefPtr<CallFunc> callFunc(std::function<void()> fn) {
    // The wrapper itself is never empty, so the test in CallFunc::execute() cannot catch an empty
    // fn; it is tested inside.
    return makeRef<CallFunc>([fn = std::move(fn)](Node*) {
        if (fn) fn();
    });
}
RefPtr<CallFunc> callFuncN(std::function<void(Node*)> fn) {
    return makeRef<CallFunc>(std::move(fn));
}
RefPtr<CallFunc> callFuncND(std::function<void(Node*, void*)> fn, void* data) {
    // Only the pointer is kept, so what it points to must live until the action has run for the
    // last time.
    return makeRef<CallFunc>([fn = std::move(fn), data](Node* n) {
        if (fn) fn(n, data);
    });
}
RefPtr<RemoveSelf> removeSelf() {
    return makeRef<RemoveSelf>();
}
RefPtr<SetVisible> show() {
    return makeRef<SetVisible>(true);
}
RefPtr<SetVisible> hide() {
    return makeRef<SetVisible>(false);
}
RefPtr<Sequence> sequence(RefArray<Action> actions) {
    return makeRef<Sequence>(std::move(actions));
}
RefPtr<Spawn> spawn(RefArray<Action> actions) {
    return makeRef<Spawn>(std::move(actions));
}
RefPtr<Repeat> repeat(RefPtr<Action> action, int times) {
    return makeRef<Repeat>(std::move(action), times);
}
RefPtr<RepeatForever> repeatForever(RefPtr<Action> action) {
    return makeRef<RepeatForever>(std::move(action));
}
RefPtr<EaseIn> easeIn(RefPtr<IntervalAction> action, float rate) {
    return makeRef<EaseIn>(std::move(action), rate);
}
RefPtr<EaseBounceOut> easeBounceOut(RefPtr<IntervalAction> action) {
    return makeRef<EaseBounceOut>(std::move(action));
}

}  // namespace engine
