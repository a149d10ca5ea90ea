#pragma once
// Touch routing and the back key.
//
// A touch that begins is offered to the targeted (single-touch) delegates in ascending priority,
// the most recently registered first among equal priorities. A delegate that claims it (returns
// true from onTouchBegan) receives that touch's moved / ended / cancelled. A claim by a swallowing
// delegate hides the touch from every later delegate; a non-swallowing claim lets the next one be
// asked too. Standard (multi-touch) delegates then get every touch that was not swallowed, in the
// same priority order. Delegates may register, unregister or change priority from inside a
// handler: a removed delegate is not called again, an added one first sees the next touch.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/types.h"

namespace engine {

/// The priority menus claim at by default: ahead of everything at −127 and above.
inline constexpr int kMenuTouchPriority = -128;

/// One finger: an id, where it is and where it was (design points, y up, origin bottom-left).
struct Touch {
    int id = 0;             ///< stable for the touch's life
    Vec2 location;          ///< current location
    Vec2 previousLocation;  ///< location at the previous event of this touch
    Vec2 startLocation;     ///< location where it began
};

/// A single-touch delegate: asked about each touch separately.
class TargetedTouchDelegate {
  public:
    virtual ~TargetedTouchDelegate() = default;
    /// Return true to claim the touch (and receive its moved / ended / cancelled).
    virtual bool onTouchBegan(const Touch& touch) = 0;
    /// A claimed touch moved.
    virtual void onTouchMoved(const Touch& touch) {}
    /// A claimed touch lifted.
    virtual void onTouchEnded(const Touch& touch) {}
    /// A claimed touch was cancelled (a scene transition began, the host cancelled it).
    virtual void onTouchCancelled(const Touch& touch) {}
};

/// A multi-touch delegate: gets every touch nobody swallowed (one touch per call in this engine).
class StandardTouchDelegate {
  public:
    virtual ~StandardTouchDelegate() = default;
    /// Touches that began and were not swallowed.
    virtual void onTouchesBegan(const std::vector<Touch>& touches) {}
    /// Touches that moved.
    virtual void onTouchesMoved(const std::vector<Touch>& touches) {}
    /// Touches that lifted.
    virtual void onTouchesEnded(const std::vector<Touch>& touches) {}
    /// Touches that were cancelled.
    virtual void onTouchesCancelled(const std::vector<Touch>& touches) {}
};

/// The phase of a touch event.
enum class TouchPhase { Began, Moved, Ended, Cancelled };

/// Dispatches touches to delegates by the rules at the top of this file. Non-owning: a delegate
/// must unregister before it dies (Layer does so on exit).
class TouchRouter {
  public:
    /// An empty router (the director owns the one in use).
    TouchRouter() = default;
    TouchRouter(const TouchRouter&) = delete;
    TouchRouter& operator=(const TouchRouter&) = delete;

    /// Registers (or re-registers, keeping nothing of the old entry) a targeted delegate.
    void addTargeted(TargetedTouchDelegate* delegate, int priority, bool swallows);
    /// Registers a standard delegate.
    void addStandard(StandardTouchDelegate* delegate, int priority);
    /// Unregisters a delegate (and drops its claims); no-op when unknown.
    void remove(TargetedTouchDelegate* delegate);
    void remove(StandardTouchDelegate* delegate);
    /// Changes a registered delegate's priority; it keeps its age for the tie rule.
    void setPriority(TargetedTouchDelegate* delegate, int priority);
    void setPriority(StandardTouchDelegate* delegate, int priority);
    /// Changes whether a targeted delegate swallows its claims.
    void setSwallows(TargetedTouchDelegate* delegate, bool swallows);
    /// True when registered.
    bool isRegistered(const TargetedTouchDelegate* delegate) const;
    bool isRegistered(const StandardTouchDelegate* delegate) const;

    /// Delivers one touch event. Begins with an id already down are ignored; moves and ends of
    /// unknown ids too.
    void dispatch(TouchPhase phase, int id, Vec2 location);
    /// Cancels every touch in progress (claimers get cancelled).
    void cancelAll();
    /// Removes every delegate and touch.
    void clear();
    /// Ids of the touches in progress.
    std::vector<int> activeTouches() const;

  private:
    struct Entry {
        TargetedTouchDelegate* targeted = nullptr;
        StandardTouchDelegate* standard = nullptr;
        int priority = 0;
        bool swallows = false;
        uint64_t age = 0;
        bool alive = true;
    };
    struct Active {
        Touch touch;
        std::vector<std::shared_ptr<Entry>> claims;
        bool swallowed = false;
    };
    void sortEntries(std::vector<std::shared_ptr<Entry>>& list);
    std::shared_ptr<Entry> findEntry(const void* delegate, bool targeted) const;
    void removeEntry(const void* delegate, bool targeted);

    std::vector<std::shared_ptr<Entry>> targeted_;
    std::vector<std::shared_ptr<Entry>> standard_;
    std::map<int, Active> active_;
    uint64_t nextAge_ = 0;
};

/// Something that reacts to the back key (Layer).
class BackKeyDelegate {
  public:
    virtual ~BackKeyDelegate() = default;
    /// Called on a back-key press.
    virtual void onBackKey() = 0;
};

/// Delivers the back key to every registered delegate, newest first.
class BackKeyRouter {
  public:
    /// Registers a delegate (no-op when already registered).
    void add(BackKeyDelegate* delegate);
    /// Unregisters; safe from inside onBackKey.
    void remove(BackKeyDelegate* delegate);
    /// True when registered.
    bool isRegistered(const BackKeyDelegate* delegate) const;
    /// Calls every delegate, newest first.
    void dispatch();
    /// Removes every delegate.
    void clear() { delegates_.clear(); }

  private:
    std::vector<BackKeyDelegate*> delegates_;
};

/// Receives text typed while it is attached (the text field node attaches itself on focus).
class TextInputReceiver {
  public:
    virtual ~TextInputReceiver() = default;
    /// Text committed by the keyboard.
    virtual void insertText(const std::string& text) = 0;
    /// The delete key.
    virtual void deleteBackward() {}
};

}  // namespace engine
