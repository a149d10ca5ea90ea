#pragma once
// A scroll view: a window of `viewSize` onto a larger container node that the touch drags. It is a
// layer (its position is its bottom-left corner) taking single touches that begin inside its view;
// it claims them without swallowing, so buttons inside it (at later priorities) still get them.
// The content offset is the container's position; it stays between minContainerOffset() and (0, 0)
// — while dragging a bouncing view may go past and springs back when the touch ends. The dragging
// flag is set once a touch has moved the content.

#include "engine/core/layer.h"

namespace engine {

/// Which way a scroll view moves.
enum class ScrollDirection { Horizontal, Vertical, Both };

/// A draggable view onto a container node.
class ScrollView : public Layer {
  public:
    ScrollView();
    /// A view of the given size onto a container (a fresh empty node when null).
    static RefPtr<ScrollView> create(Size viewSize, RefPtr<Node> container = nullptr);
    const char* kind() const override { return "ScrollView"; }
    void describe(nlohmann::json& out) const override;

    /// The size of the window onto the container (the touch area).
    void setViewSize(Size s) { viewSize_ = s; }
    Size viewSize() const { return viewSize_; }
    /// Replaces the container (the old one is removed with clean-up); its position is reset to 0.
    void setContainer(RefPtr<Node> container);
    Node* container() const { return container_.get(); }
    /// Sets the container's content size (and this node's).
    void setContentSize(Size s) override;
    void setDirection(ScrollDirection d) { direction_ = d; }
    ScrollDirection direction() const { return direction_; }
    /// With bounce on, a drag may pass the limits and the content springs back on release.
    void setBounceable(bool on) { bounce_ = on; }
    bool isBounceable() const { return bounce_; }

    /// Moves the container; clamped to the limits when not bouncing. Animated: a 0.15 s move.
    void setContentOffset(Vec2 offset, bool animated = false);
    /// Moves the container over `seconds` (clamped like setContentOffset).
    void setContentOffsetInDuration(Vec2 offset, float seconds);
    /// The container's position.
    Vec2 contentOffset() const;
    /// The lowest offset: view size minus the scaled container size (capped at 0).
    Vec2 minContainerOffset() const;
    /// The highest offset: (0, 0).
    Vec2 maxContainerOffset() const { return {0, 0}; }
    /// True while a touch drags the content.
    bool isDragging() const { return dragging_; }
    /// True while a touch that began inside the view is down.
    bool isTouching() const { return touchId_ >= 0; }

    bool onTouchBegan(const Touch& touch) override;
    void onTouchMoved(const Touch& touch) override;
    void onTouchEnded(const Touch& touch) override;
    void onTouchCancelled(const Touch& touch) override;
    void onExit() override;

    /// A touch must travel this far (points) before it drags.
    static constexpr float kDragThreshold = 5;
    /// Seconds the content takes to spring back or to move when animated.
    static constexpr float kBounceSeconds = 0.15f;

  private:
    Vec2 clamped(Vec2 offset) const;
    void endTouch();

    Size viewSize_;
    RefPtr<Node> container_;
    ScrollDirection direction_ = ScrollDirection::Both;
    bool bounce_ = true;
    bool dragging_ = false;
    int touchId_ = -1;
    Vec2 lastTouch_;
};

}  // namespace engine
