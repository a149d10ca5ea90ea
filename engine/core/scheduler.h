#pragma once
// Timers and per-frame callbacks. Time is counted in whole ticks (types.h), never summed as
// floating seconds, so a timer fires in exactly the frame the arithmetic says.
//
// Each frame (director step 2) runs, in registration order, first every per-frame callback, then
// every interval / one-shot timer. A callback of a node runs only while the node is running (part
// of the running scene) and not paused; a timer does not count time otherwise. Timers added during
// a frame start counting in the next frame. Unscheduling (also from inside a callback, also of a
// sibling's timer) takes effect at once: a removed timer never fires again.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/types.h"

namespace engine {

class Node;

/// One scheduled callback (owned by the Scheduler; nodes keep non-owning pointers to theirs).
struct Timer {
    Node* target = nullptr;         ///< the owning node, or null for an engine-level timer
    std::string key;                ///< unique per target
    std::function<void(float)> fn;  ///< gets scaled seconds (frame time, or time since last firing)
    bool perFrame = false;          ///< a per-frame callback rather than an interval timer
    bool alive = true;              ///< false once unscheduled
    Ticks interval = 0;             ///< ticks between firings
    Ticks delay = 0;                ///< extra ticks before the first firing
    int repeat = -1;                ///< extra firings after the first; -1 forever
    int fired = 0;                  ///< firings so far
    Ticks elapsed = 0;              ///< ticks counted while the target ticked
    Ticks nextAt = 0;               ///< elapsed value at which it fires next
    Ticks lastFiredAt = 0;          ///< elapsed value at the last firing
    int64_t addedInFrame = -1;      ///< frame number it was added in (it skips that frame)
    size_t slot = 0;                ///< place in the target's (or the unowned) list, while alive
};

/// Per-frame callbacks and interval / one-shot timers with a global time scale.
class Scheduler {
  public:
    /// An empty scheduler at time scale 1 (the director owns the one in use).
    Scheduler();
    /// Drops every callback.
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    /// Adds (or replaces) a per-frame callback for target under key.
    void scheduleUpdate(Node* target, const std::string& key, std::function<void(float)> fn);
    /// Adds (or replaces) an interval timer; see Node::schedule for the meaning of the arguments.
    void schedule(Node* target, const std::string& key, std::function<void(float)> fn, float interval,
                  int repeat, float delay);
    /// Adds (or replaces) a one-shot timer firing once `delay` scaled seconds from now.
    void scheduleOnce(Node* target, const std::string& key, std::function<void(float)> fn, float delay);
    /// Removes the callback of target under key (no-op when there is none).
    void unschedule(Node* target, const std::string& key);
    /// Removes every callback of the target.
    void unscheduleAll(Node* target);
    /// True when target has a live callback under key.
    bool isScheduled(const Node* target, const std::string& key) const;
    /// Removes every callback of every target.
    void clear();

    /// The global time scale: multiplies the time fed to timers, actions and transitions.
    void setTimeScale(float scale);
    float timeScale() const { return timeScale_; }
    /// Ticks one frame of scaled time holds at the current time scale (1000 at scale 1).
    Ticks scaledFrameTicks() const { return frameTicks_; }

    /// Marks the frame in progress (the director sets it when a frame starts and -1 when it ends);
    /// callbacks added while a frame is in progress start counting in the next one.
    void setFrameStamp(int64_t frame) { frameStamp_ = frame; }
    /// Runs one frame: per-frame callbacks, then timers.
    void update();

    /// Number of live callbacks (for tests and the benchmark).
    size_t size() const;

  private:
    // A live callback's identity: its target and its key (a view of Timer::key, which stays put
    // while the timer is alive).
    struct Key {
        const Node* target;
        std::string_view key;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const noexcept;
    };

    Timer* find(const Node* target, std::string_view key) const;
    Timer* add(Node* target, const std::string& key, bool perFrame);
    void kill(Timer* t);
    void compact();

    std::vector<std::unique_ptr<Timer>> perFrame_;
    std::vector<std::unique_ptr<Timer>> timers_;
    std::vector<Timer*> unowned_;  // callbacks with a null target
    // Live callbacks by target and key, for the targets with many (a short list is scanned).
    std::unordered_map<Key, Timer*, KeyHash> live_;
    bool unownedIndexed_ = false;
    float timeScale_ = 1;
    Ticks frameTicks_ = kTicksPerFrame;
    bool updating_ = false;
    bool dirty_ = false;
    int64_t frameStamp_ = -1;
};

}  // namespace engine
