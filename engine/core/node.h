#pragma once
// The scene-graph node. A parent owns its children (RefPtr); everything else that points at a node
// holds a plain pointer and must let go when the node is removed. Removing a node with clean-up
// stops the actions and unschedules the timers of its whole subtree, so no callback ever runs on a
// node that has left the tree.
//
// Geometry: a node's position places its anchor point in the parent's space (y up). The anchor is
// normalised against the content size (it may lie outside 0..1) and is the pivot of scale and
// rotation. Rotation is in degrees, clockwise. Scenes and layers ignore the anchor for their
// position (the position is their bottom-left corner) but still scale and turn about the anchor.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/ref.h"
#include "engine/core/types.h"

namespace engine {

class Action;
struct Timer;

/// Repeat count meaning "until unscheduled" (see Node::schedule).
inline constexpr int kRepeatForever = -1;

/// A node of the scene graph: transform, children in z order, visibility, opacity, colour, actions
/// and timers. Created through makeRef<Node>() (or a subclass's create); owned by its parent.
class Node : public Ref {
  public:
    /// An empty node at (0, 0), anchor (0, 0), scale 1, visible, opaque, white.
    Node();
    /// Runs the destroy hooks and drops the node's actions, timers and registrations.
    ~Node() override;

    /// The kind name used in scene dumps ("Node", "Sprite", "Layer" ...).
    virtual const char* kind() const { return "Node"; }
    /// Writes this node's own fields into a dump object (kind, tag, z, position, visible ...).
    /// Subclasses call the base and add theirs (image, text ...). Children are added by dumpTree.
    virtual void describe(nlohmann::json& out) const;

    // --- transform -----------------------------------------------------------------------------
    /// Places the anchor point (or the bottom-left corner, see ignoresAnchorForPosition) in parent space.
    void setPosition(Vec2 p) { position_ = p; }
    void setPosition(float x, float y) { setPosition(Vec2{x, y}); }
    void setPositionX(float x) { setPosition(Vec2{x, position_.y}); }
    void setPositionY(float y) { setPosition(Vec2{position_.x, y}); }
    Vec2 position() const { return position_; }
    float positionX() const { return position_.x; }
    float positionY() const { return position_.y; }
    /// The normalised pivot of position, scale and rotation; (0.5, 0.5) is the centre.
    void setAnchorPoint(Vec2 a) { anchor_ = a; }
    Vec2 anchorPoint() const { return anchor_; }
    /// When true the position places the bottom-left corner; the anchor stays the scale/rotation pivot.
    void setIgnoresAnchorForPosition(bool on) { ignoreAnchorForPosition_ = on; }
    bool ignoresAnchorForPosition() const { return ignoreAnchorForPosition_; }
    /// Sets both scale factors; negative values mirror.
    void setScale(float s) { scaleX_ = scaleY_ = s; }
    void setScale(float sx, float sy) { scaleX_ = sx, scaleY_ = sy; }
    void setScaleX(float s) { scaleX_ = s; }
    void setScaleY(float s) { scaleY_ = s; }
    /// The x scale (the scale, when both are the same).
    float scale() const { return scaleX_; }
    float scaleX() const { return scaleX_; }
    float scaleY() const { return scaleY_; }
    /// Rotation in degrees, positive clockwise.
    void setRotation(float degrees) { rotation_ = degrees; }
    float rotation() const { return rotation_; }
    /// The untransformed size of the node's content.
    virtual void setContentSize(Size s) { contentSize_ = s; }
    Size contentSize() const { return contentSize_; }

    /// The transform from this node's space (origin at its content's bottom-left) to its parent's.
    AffineTransform nodeToParentTransform() const;
    /// The transform from this node's space to world space (design points of the screen).
    AffineTransform nodeToWorldTransform() const;
    /// The inverse of nodeToWorldTransform.
    AffineTransform worldToNodeTransform() const { return nodeToWorldTransform().inverted(); }
    /// The axis-aligned box of the content in parent space, honouring anchor, scale and rotation.
    Rect boundingBox() const;
    /// The axis-aligned box of the content in world space.
    Rect worldBoundingBox() const;
    /// A world point (a touch location) in this node's space.
    Vec2 convertToNodeSpace(Vec2 world) const { return worldToNodeTransform().apply(world); }
    /// A point of this node's space in world space.
    Vec2 convertToWorldSpace(Vec2 local) const { return nodeToWorldTransform().apply(local); }

    // --- appearance ----------------------------------------------------------------------------
    /// Hidden nodes and their subtrees are not drawn and take no touches.
    void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }
    /// Opacity 0..255 (not cascaded to children; kinds with pieces pass it on themselves).
    virtual void setOpacity(uint8_t o) { opacity_ = o; }
    uint8_t opacity() const { return opacity_; }
    /// The node's tint; white leaves images as they are.
    virtual void setColor(Color3B c) { color_ = c; }
    Color3B color() const { return color_; }

    // --- tree ----------------------------------------------------------------------------------
    /// Adds a child at depth z with a tag (a tag of -1 keeps the one the child already has).
    /// Children stay sorted by z; equal z keeps insertion order. A child that already has a parent
    /// is refused (logged).
    void addChild(const RefPtr<Node>& child, int z = 0, int tag = -1);
    void addChild(Node* child, int z = 0, int tag = -1) { addChild(RefPtr<Node>(child), z, tag); }
    /// Removes a child; with cleanup its subtree's actions and timers stop. Constant time: the
    /// child knows its place, and the list closes its gaps the next time it is read in order.
    void removeChild(Node* child, bool cleanup = true);
    /// Removes the first direct child with the tag.
    void removeChildByTag(int tag, bool cleanup = true);
    /// Removes every child.
    void removeAllChildren(bool cleanup = true);
    /// Removes this node from its parent (nothing when it has none).
    void removeFromParent(bool cleanup = true);
    /// Moves an existing child to another z (it goes last among its new equals).
    void reorderChild(Node* child, int z);
    /// The first direct child with the tag (in drawing order), or null. Parents with many
    /// children keep an index by tag, so this is constant time on average.
    Node* getChildByTag(int tag) const;
    /// The children in drawing order (z ascending, insertion order within a z).
    const RefArray<Node>& children() const;
    /// Number of direct children.
    size_t childCount() const { return children_.size() - childHoles_; }
    /// Changes every time the child list changes; a walk that calls out compares it to notice.
    uint64_t childrenGeneration() const { return childrenGeneration_; }
    /// Calls fn on a snapshot of the children, so fn may change the list (removed ones are skipped).
    void forEachChild(const std::function<void(Node&)>& fn) const;
    /// The parent, or null.
    Node* parent() const { return parent_; }
    /// The tag (-1 when none).
    int tag() const { return tag_; }
    /// Changes the tag (the parent's tag index follows).
    void setTag(int tag);
    /// The z-order within the parent.
    int zOrder() const { return z_; }
    /// Sets z; when the node has a parent this reorders it there.
    void setZOrder(int z);

    /// An optional reference-counted value attached by the game (row index, item id ...).
    void setUserObject(RefPtr<Ref> object) { userObject_ = std::move(object); }
    Ref* userObject() const { return userObject_.get(); }

    // --- life cycle ----------------------------------------------------------------------------
    /// Called when the node joins the running scene (after its parent, before its children).
    /// Overrides must call the base.
    virtual void onEnter();
    /// Called when the node leaves the running scene (its children first). Overrides call the base.
    virtual void onExit();
    /// True between onEnter and onExit: the node is part of a running scene.
    bool isRunning() const { return running_; }
    /// Stops the actions and unschedules the timers of this node and its whole subtree.
    virtual void cleanup();
    /// Registers a function run once when the node is destroyed (before its children go).
    void addDestroyHook(std::function<void()> hook) { destroyHooks_.push_back(std::move(hook)); }

    // --- actions -------------------------------------------------------------------------------
    /// Starts an action on this node; it advances from the next frame while the node is running
    /// and not paused. Returns the action. An action already running elsewhere is refused (logged).
    Action* runAction(const RefPtr<Action>& action);
    /// Stops every action of this node (not of its children).
    void stopAllActions();
    /// Stops one action.
    void stopAction(Action* action);
    /// Stops the first running action with the tag.
    void stopActionByTag(int tag);
    /// The first running action with the tag, or null.
    Action* getActionByTag(int tag) const;
    /// Actions still running on this node.
    int numberOfRunningActions() const;

    // --- timers --------------------------------------------------------------------------------
    /// A per-frame callback (key "update"): runs once every frame with the frame's scaled seconds,
    /// whatever the time scale. Replaces an earlier one.
    void scheduleUpdate(std::function<void(float)> fn);
    /// Stops the per-frame callback.
    void unscheduleUpdate();
    /// An interval timer under a key: fires first when `delay + interval` scaled seconds have
    /// passed, then every `interval`; `repeat` extra firings after the first (kRepeatForever: until
    /// unscheduled). The callback gets the scaled seconds since its last firing. Scheduling an
    /// existing key replaces it.
    void schedule(const std::string& key, std::function<void(float)> fn, float interval = 0,
                  int repeat = kRepeatForever, float delay = 0);
    /// A one-shot timer: fires once, in the first frame whose elapsed scaled time reaches `delay`.
    void scheduleOnce(const std::string& key, std::function<void(float)> fn, float delay);
    /// Stops the timer (or per-frame callback) under a key.
    void unschedule(const std::string& key);
    /// True when a timer or per-frame callback is scheduled under the key.
    bool isScheduled(const std::string& key) const;
    /// Stops every timer and per-frame callback of this node.
    void unscheduleAllCallbacks();
    /// Freezes this node's timers and actions (not its children's).
    void pauseSchedulerAndActions() { paused_ = true; }
    /// Lets them run again.
    void resumeSchedulerAndActions() { paused_ = false; }
    /// True while paused.
    bool isPaused() const { return paused_; }
    /// True when the node's timers and actions advance this frame: running and not paused.
    bool isTicking() const { return running_ && !paused_; }

    // --- self-advancing kinds ------------------------------------------------------------------
    /// Kinds that animate themselves (armatures, particles, timelines) switch this on; the director
    /// then calls advance() once per frame, after the actions, while the node is running and not
    /// paused.
    void setSelfAdvancing(bool on);
    bool isSelfAdvancing() const { return advancerSlot_ >= 0; }
    /// The per-frame hook of self-advancing kinds; gets the frame's scaled seconds and ticks.
    virtual void advance(float scaledSeconds, Ticks scaledTicks) {}

    // --- percentage (progress bars) ------------------------------------------------------------
    /// Kinds with a fill percentage (progress bars) override these; ProgressFromTo drives them.
    virtual void setPercentage(float percent) {}
    virtual float percentage() const { return 0; }
    /// True for kinds that have a percentage.
    virtual bool hasPercentage() const { return false; }

  private:
    friend class ActionManager;
    friend class Scheduler;

    struct TagIndex;

    void insertChild(const RefPtr<Node>& child);
    void detachChild(Node* child, bool cleanup);
    void compactChildren() const;
    void indexTag(Node* child) const;
    void unindexTag(Node* child) const;
    void stepActions(Ticks ticks, int64_t frame);
    void compactActions();

    // The fields a frame touches for every node come first, to share a cache line.
    RefArray<Action> actions_;
    bool running_ = false;
    bool paused_ = false;
    bool steppingActions_ = false;
    bool actionsDirty_ = false;  // some action in actions_ has stopped
    int actionSlot_ = -1;
    Vec2 position_;
    Vec2 anchor_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    Size contentSize_;
    bool ignoreAnchorForPosition_ = false;
    bool visible_ = true;
    uint8_t opacity_ = 255;
    Color3B color_;
    int tag_ = -1;
    int z_ = 0;
    uint64_t arrival_ = 0;
    Node* parent_ = nullptr;
    // Drawing order. A removal leaves a null gap (counted in childHoles_) that the next ordered
    // read closes; the last entry is never a gap, so appending stays cheap.
    mutable RefArray<Node> children_;
    mutable uint32_t childHoles_ = 0;
    int childIndex_ = -1;  // this node's place in its parent's children_
    int tagSlot_ = -1;     // its place in the parent's tag index (-1 when not indexed)
    mutable std::unique_ptr<TagIndex> tagIndex_;
    uint64_t childrenGeneration_ = 0;
    RefPtr<Ref> userObject_;
    std::vector<std::function<void()>> destroyHooks_;

    int advancerSlot_ = -1;
    std::vector<Timer*> timers_;  // live timers, in no particular order
    bool timersIndexed_ = false;  // timers_ grew long enough to be found through the scheduler's index
};

/// The node's dump: describe() plus its children as "children", recursively.
nlohmann::json dumpTree(const Node& node);

}  // namespace engine
