#pragma once
// The action base classes and the ActionManager that advances them (director step 3).
//
// An action runs on one node. Node::runAction starts it at once (it reads its start values then)
// and it advances, from the next frame on, by the frame's scaled ticks while the node is running
// and not paused. Durations are whole ticks (types.h), so a 0.1 s action ends after exactly 6
// frames. The node holds its running actions; an action that finishes or is stopped is dropped.

#include <cstdint>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/types.h"

namespace engine {

class Node;

/// Duration value of actions that never end (RepeatForever).
inline constexpr Ticks kForeverTicks = INT64_MAX;

/// Base of every action. Reference counted; the node running it holds it.
class Action : public Ref {
  public:
    /// Binds the action to a node and resets its state (a Repeat calls it again for every round).
    virtual void startWithTarget(Node* target);
    /// Advances by dt scaled ticks (never more than what is left of the duration is used).
    virtual void step(Ticks dt) = 0;
    /// True once the action has run its course.
    virtual bool isDone() const { return elapsed_ >= duration_; }
    /// Detaches the action from its node; a stopped action does nothing more.
    virtual void stop() { target_ = nullptr; }
    /// A new action doing the opposite, or null when the kind has no reverse.
    virtual RefPtr<Action> reverse() const { return nullptr; }

    /// The node the action runs on, null when not running.
    Node* target() const { return target_; }
    /// The action's tag (for Node::stopActionByTag); -1 when none.
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    /// Total duration in ticks (0 for instant actions, kForeverTicks for endless ones).
    Ticks duration() const { return duration_; }
    /// Duration in seconds.
    float durationSeconds() const { return ticksToSeconds(duration_); }
    /// Ticks used so far in the current run.
    Ticks elapsed() const { return elapsed_; }

  protected:
    int tag_ = -1;  // first: it fills the padding after the reference count
    Node* target_ = nullptr;
    Ticks duration_ = 0;
    Ticks elapsed_ = 0;

  private:
    friend class Node;
    int64_t addedInFrame_ = -1;
};

/// An action spread over time: step() turns elapsed ticks into t = elapsed / duration in 0..1
/// and calls update(t). The last step always calls update(1) exactly.
class IntervalAction : public Action {
  public:
    /// Creates an action lasting `seconds` (rounded to whole ticks).
    explicit IntervalAction(float seconds) { duration_ = secondsToTicks(seconds); }
    /// Adds dt (up to the duration) and applies update(elapsed / duration).
    void step(Ticks dt) override;
    /// Applies the state at normalised time t (0..1; easing may pass values outside).
    virtual void update(float t) = 0;
};

/// An action that happens at once, the first time it steps.
class InstantAction : public Action {
  public:
    void startWithTarget(Node* target) override;
    void step(Ticks dt) override;
    bool isDone() const override { return done_; }
    /// Does the action's one thing.
    virtual void execute() = 0;

  private:
    bool done_ = false;
};

/// Advances the actions of every node that has some, and the self-advancing nodes (armatures,
/// particles, timelines). Owned by the director; nodes register and unregister themselves.
class ActionManager {
  public:
    /// An empty manager (the director owns the one in use).
    ActionManager() = default;
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    /// Marks the frame in progress (-1 between frames); actions added during it start next frame.
    void setFrameStamp(int64_t frame) { frameStamp_ = frame; }
    int64_t frameStamp() const { return frameStamp_; }
    /// Step 3 of a frame: every running, unpaused node's actions by `ticks`, then every
    /// self-advancing node's advance().
    void update(Ticks ticks);
    /// Forgets every node (their actions stop); used when the director is reset.
    void clear();
    /// Number of nodes with actions (for tests).
    size_t nodesWithActions() const;

  private:
    friend class Node;
    void addNode(Node* node);
    void removeNode(Node* node);
    void addAdvancer(Node* node);
    void removeAdvancer(Node* node);
    void compact();

    std::vector<Node*> nodes_;
    std::vector<Node*> advancers_;
    bool updating_ = false;
    bool dirty_ = false;
    int64_t frameStamp_ = -1;
};

}  // namespace engine
