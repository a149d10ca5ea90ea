#pragma once
// The timeline player of one layout file: runs its named timelines on the nodes the reader built.
//
// One timeline runs at a time; starting one replaces the running one, which stops where it is.
// A timeline advances by the frame's scaled time (director step 3, after the actions) while the
// layout's root is running and not paused, from the frame after the one it was started in. Each
// frame every track sets its property from its keyframes; a callback keyframe fires once, in the
// frame in which the timeline's time reaches it (keyframes at 0 in the first frame, keyframes at
// the very end in the last). Starting a timeline sets the time-0 pose at once.
//
// Ownership: the root keeps its player alive (the reader ties the player to the root's life); the
// player holds the animated nodes and a plain pointer to the root, cleared when the root goes.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/ref.h"
#include "engine/layout/layout_description.h"

namespace engine {

/// Runs the named timelines of one layout file.
class TimelinePlayer : public Ref {
  public:
    /// A player over `timelines`, animating `targets` (indexed like Track::target); `root` is the
    /// layout's root (targets[0]), whose running state gates the advance. `file` names it in logs.
    TimelinePlayer(std::string file, std::vector<layout::Timeline> timelines, Node* root,
                   std::vector<RefPtr<Node>> targets);
    ~TimelinePlayer() override;

    /// Starts the timeline of that name from 0 (restarting it when it runs already); a missing name
    /// is logged and changes nothing. Returns whether it started.
    bool run(const std::string& name);
    /// Stops the running timeline where it is.
    void stop();
    /// True while a timeline runs.
    bool isRunning() const { return current_ >= 0; }
    /// The running timeline's name, "" when none runs.
    const std::string& runningName() const;
    /// The name of the last timeline started (running or finished), "" before the first.
    const std::string& lastRunName() const { return lastName_; }
    /// Scaled seconds the running timeline has played.
    float elapsedSeconds() const { return ticksToSeconds(elapsed_); }

    /// True when the file has a timeline of that name.
    bool hasTimeline(const std::string& name) const { return index(name) >= 0; }
    /// Every timeline name in file order.
    std::vector<std::string> timelineNames() const;
    /// The length of a timeline in seconds, -1 when there is none of that name.
    float duration(const std::string& name) const;
    /// The callback names the timelines use (each once, in order of first use).
    std::vector<std::string> callbackNames() const;
    /// Binds (or rebinds; null unbinds) the function a callback keyframe of this name calls.
    void setCallback(const std::string& name, std::function<void()> fn);
    /// True when a callback name is bound.
    bool hasCallback(const std::string& name) const;

    /// The layout's root (null once it is gone).
    Node* root() const { return root_; }
    /// The file the timelines came from.
    const std::string& file() const { return file_; }

    /// The root is being destroyed: the player stops and lets go of it (the reader calls this).
    void detachRoot();
    /// Advances the running timeline by `ticks` of scaled time (the frame loop calls this).
    void advance(Ticks ticks);

  private:
    class Clock;
    int index(const std::string& name) const;
    void apply(const layout::Timeline& timeline, Ticks at);
    void finish();

    std::string file_;
    std::vector<layout::Timeline> timelines_;
    Node* root_;
    std::vector<RefPtr<Node>> targets_;  // targets_[0] is null: the root is held by root_
    std::map<std::string, std::function<void()>> callbacks_;
    RefPtr<Node> clock_;
    int current_ = -1;
    Ticks elapsed_ = 0;
    size_t nextCallback_ = 0;
    int64_t startedInFrame_ = -1;
    uint64_t generation_ = 0;
    std::string lastName_;
};

}  // namespace engine
