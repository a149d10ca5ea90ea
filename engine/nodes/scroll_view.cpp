/*
 * Scrolls by moving the container node; its position is the only record of the offset. One touch
 * at a time is followed by its id: it starts in onTouchBegan(), drags in onTouchMoved() once past
 * the threshold, and endTouch() brings the content back within the limits. Timed moves run as an
 * action on the container under one tag, so a new move or touch can stop the previous one.
 */
#include "engine/nodes/scroll_view.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/actions.h"

namespace engine {

namespace {
constexpr int kOffsetActionTag = 0x5C011;

// A node's own flag says nothing about its ancestors, so a view under a hidden parent is found
// only by walking up to the root.
bool visibleChain(const Node* n) {
    for (; n; n = n->parent())
        if (!n->isVisible()) return false;
    return true;
}
}  // namespace

ScrollView::ScrollView() {
    setAnchorPoint({0, 0});
    setTouchMode(TouchMode::Targeted);
    setSwallowsTouches(false);
    setTouchEnabled(true);
    // Gives the view an empty container, so the other methods can use container_ without a null
    // check.
    setContainer(nullptr);
}

RefPtr<ScrollView> ScrollView::create(Size viewSize, RefPtr<Node> container) {
    auto view = makeRef<ScrollView>();
    view->setViewSize(viewSize);
    if (container) view->setContainer(std::move(container));
    return view;
}

void ScrollView::setContainer(RefPtr<Node> container) {
    if (container_) removeChild(container_.get(), true);
    container_ = container ? std::move(container) : makeRef<Node>();
    // The node may still hang under another parent; it is detached without clean-up before being
    // added here.
    container_->removeFromParent(false);
    container_->setIgnoresAnchorForPosition(true);
    container_->setAnchorPoint({0, 0});
    container_->setPosition(0, 0);
    addChild(container_, container_->zOrder(), container_->tag());
    Node::setContentSize(container_->contentSize());
}

void ScrollView::setContentSize(Size s) {
    Node::setContentSize(s);
    if (container_) container_->setContentSize(s);
}

Vec2 ScrollView::minContainerOffset() const {
    Size c = container_->contentSize();
    float w = c.width * std::fabs(container_->scaleX()), h = c.height * std::fabs(container_->scaleY());
    return {std::min(0.0f, viewSize_.width - w), std::min(0.0f, viewSize_.height - h)};
}

// Both limits meet std::clamp's need for lo <= hi, since the lower one is capped at 0. A 100-point
// view on a 300-point container allows x from -200 to 0; at scale 0.5 the container counts as 150,
// giving -50 to 0. A container smaller than the view is held at 0.
Vec2 ScrollView::clamped(Vec2 o) const {
    Vec2 lo = minContainerOffset(), hi = maxContainerOffset();
    return {std::clamp(o.x, lo.x, hi.x), std::clamp(o.y, lo.y, hi.y)};
}

Vec2 ScrollView::contentOffset() const {
    return container_->position();
}

void ScrollView::setContentOffset(Vec2 offset, bool animated) {
    if (animated) {
        setContentOffsetInDuration(offset, kBounceSeconds);
        return;
    }
    // A move still running would overwrite the position set below on its next step.
    container_->stopActionByTag(kOffsetActionTag);
    if (!std::isfinite(offset.x) || !std::isfinite(offset.y)) return;
    container_->setPosition(bounce_ ? offset : clamped(offset));
}

void ScrollView::setContentOffsetInDuration(Vec2 offset, float seconds) {
    if (!std::isfinite(offset.x) || !std::isfinite(offset.y)) return;
    container_->stopActionByTag(kOffsetActionTag);
    auto move = moveTo(seconds, bounce_ ? offset : clamped(offset));
    move->setTag(kOffsetActionTag);
    container_->runAction(move);
}

bool ScrollView::onTouchBegan(const Touch& touch) {
    if (touchId_ >= 0 || !isRunning() || !visibleChain(this)) return false;
    Rect world = nodeToWorldTransform().apply(Rect{0, 0, viewSize_.width, viewSize_.height});
    if (!world.contains(touch.location)) return false;
    // Catches content that is still moving or springing back, so the action does not pull against
    // the finger.
    container_->stopActionByTag(kOffsetActionTag);
    touchId_ = touch.id;
    lastTouch_ = touch.location;
    dragging_ = false;
    return true;
}

void ScrollView::onTouchMoved(const Touch& touch) {
    if (touch.id != touchId_) return;
    if (!dragging_) {
        // lastTouch_ stays at the starting point until the threshold is reached, so the first drag
        // step covers the whole distance: a touch going from 100 to 103 moves nothing, then at 106
        // the content moves by 6.
        if (touch.location.distance(touch.startLocation) < kDragThreshold) return;
        dragging_ = true;
    }
    // The touch moves in world space; the container moves in this node's space.
    Vec2 a = convertToNodeSpace(lastTouch_), b = convertToNodeSpace(touch.location);
    lastTouch_ = touch.location;
    Vec2 delta = b - a;
    if (direction_ == ScrollDirection::Horizontal) delta.y = 0;
    if (direction_ == ScrollDirection::Vertical) delta.x = 0;
    Vec2 next = container_->position() + delta;
    container_->setPosition(bounce_ ? next : clamped(next));
}

void ScrollView::endTouch() {
    touchId_ = -1;
    dragging_ = false;
    // Content already within the limits starts no action; one pulled to x = 30 moves back to 0.
    Vec2 at = container_->position(), in = clamped(at);
    if (!(in == at)) setContentOffsetInDuration(in, kBounceSeconds);
}

void ScrollView::onTouchEnded(const Touch& touch) {
    if (touch.id == touchId_) endTouch();
}

void ScrollView::onTouchCancelled(const Touch& touch) {
    if (touch.id == touchId_) endTouch();
}

void ScrollView::onExit() {
    // Without this reset, a touch cut off by leaving the scene would make onTouchBegan() refuse
    // new touches later.
    touchId_ = -1;
    dragging_ = false;
    Layer::onExit();
}

void ScrollView::describe(nlohmann::json& out) const {
    Layer::describe(out);
    out["viewWidth"] = viewSize_.width;
    out["viewHeight"] = viewSize_.height;
    Vec2 o = contentOffset();
    out["offset"] = {o.x, o.y};
    out["direction"] = direction_ == ScrollDirection::Horizontal ? "horizontal"
                       : direction_ == ScrollDirection::Vertical ? "vertical"
                                                                 : "both";
    out["bounce"] = bounce_;
    out["dragging"] = dragging_;
}

}  // namespace engine
