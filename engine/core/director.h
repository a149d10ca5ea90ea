#pragma once
// The director: one per process. It owns the scheduler, the action manager, the touch and back-key
// routers and the input queue, holds the running scene, and runs frames.
//
// One frame (stepFrame) is, in this order:
//   1. deliver queued input: input pumps (host messages posted from other threads), then touches,
//      the back key and text in the order they were posted;
//   2. scheduler: per-frame callbacks, then interval and one-shot timers;
//   3. actions, then self-advancing nodes (timelines, armatures, particles), then the transition
//      clock;
//   4. apply a pending scene replacement (or finish a transition whose time is up);
//   5. draw, if a renderer is attached.
// Time fed to 2 and 3 is the fixed 1/60 s frame times the time scale, in whole ticks.

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/action.h"
#include "engine/core/ref.h"
#include "engine/core/scene.h"
#include "engine/core/scheduler.h"
#include "engine/core/touch.h"
#include "engine/core/types.h"

namespace engine {

class Renderer;

/// Scene transitions. Kind 2 and other values are not transitions (the scene is replaced at once).
enum class TransitionKind : int {
    WipeHorizontal = 0,    ///< progress wipe, left to right
    WipeVertical = 1,      ///< progress wipe, bottom to top
    WipeFromCentre = 3,    ///< progress wipe from the centre outwards
    FadeThroughBlack = 4,  ///< the outgoing fades to black, then the incoming fades in
};

/// The process-wide frame loop and scene holder.
class Director {
  public:
    /// The one director (created on first use).
    static Director& instance();
    /// Ends the running scenes, drops every timer, action, delegate and queued input, and starts
    /// a fresh director (tests and the headless runner).
    static void reset();

    /// Only reset() deletes a director.
    ~Director();
    Director(const Director&) = delete;
    Director& operator=(const Director&) = delete;

    // --- scenes --------------------------------------------------------------------------------
    /// Runs the first scene at once (entered now); when a scene already runs, same as replaceScene.
    void runWithScene(RefPtr<Scene> scene);
    /// Replaces the running scene at step 4 of the next frame; the old one exits, is cleaned up
    /// and released then. A later request in the same frame wins.
    void replaceScene(RefPtr<Scene> scene);
    /// Replaces with a transition of `seconds` scaled seconds: at step 4 the incoming scene is
    /// entered and both run; at the step 4 in which the time is up the outgoing one exits, is
    /// cleaned up and released. Kinds other than 0, 1, 3, 4 (and a duration ≤ 0) replace at once.
    void replaceScene(RefPtr<Scene> scene, int kind, float seconds);
    /// The running scene (during a transition: the incoming one); null before the first.
    Scene* runningScene() const { return running_.get(); }
    /// The scene being left while a transition runs, else null.
    Scene* outgoingScene() const { return outgoing_.get(); }
    /// True while a transition runs.
    bool inTransition() const { return outgoing_ != nullptr; }
    /// True when a replacement waits for step 4.
    bool hasPendingScene() const { return pending_ != nullptr; }
    /// The transition in progress as the renderer sees it.
    struct TransitionState {
        int kind = 4;
        Ticks duration = 0;
        Ticks elapsed = 0;
    };
    const TransitionState& transition() const { return transition_; }
    /// Exits and releases every scene (the end of the program).
    void end();

    // --- frame loop ----------------------------------------------------------------------------
    /// Runs one frame in the order at the top of this file. Returns false (and does nothing)
    /// while the loop is stopped.
    bool stepFrame();
    /// Stops the frame loop: stepFrame does nothing, no timers run.
    void stopAnimation() { animating_ = false; }
    /// Starts it again.
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }
    /// Frames run so far.
    int64_t frameCount() const { return frame_; }
    /// The number of the frame in progress, or -1 between frames.
    int64_t currentFrame() const { return inFrame_ ? frame_ : -1; }
    /// The global time scale (timers, actions, self-advancing nodes, transitions).
    void setTimeScale(float scale) { scheduler_.setTimeScale(scale); }
    float timeScale() const { return scheduler_.timeScale(); }
    /// Seconds of one frame: 1/60.
    static constexpr float frameSeconds() { return 1.0f / kFramesPerSecond; }

    // --- screen --------------------------------------------------------------------------------
    /// Sets the design resolution (800 × 480, exact fit: stretched to the window both ways).
    void setDesignResolution(float width, float height) { design_ = {width, height}; }
    /// The design resolution.
    Size designSize() const { return design_; }
    /// The window size in design points; with exact fit it is the design size.
    Size winSize() const { return design_; }
    /// Sets the real window size in pixels (hosts call it on resize).
    void setWindowPixelSize(float width, float height) { windowPixels_ = {width, height}; }
    /// The real window size in pixels.
    Size windowPixelSize() const { return windowPixels_; }
    /// A window pixel (origin top-left, y down) as design points (origin bottom-left, y up).
    Vec2 windowToDesign(Vec2 pixel) const;

    // --- services ------------------------------------------------------------------------------
    Scheduler& scheduler() { return scheduler_; }
    ActionManager& actionManager() { return actions_; }
    TouchRouter& touchRouter() { return touches_; }
    BackKeyRouter& backKeyRouter() { return backKeys_; }
    /// Attaches a renderer (non-owning; null detaches).
    void setRenderer(Renderer* renderer) { renderer_ = renderer; }
    Renderer* renderer() const { return renderer_; }
    /// Installs the texture purge (the assets module does it); purgeUnusedTextures calls it.
    void setTexturePurgeHook(std::function<void()> hook) { purgeHook_ = std::move(hook); }
    /// Drops textures nobody uses (no-op until a hook is installed).
    void purgeUnusedTextures() {
        if (purgeHook_) purgeHook_();
    }

    // --- input ---------------------------------------------------------------------------------
    /// Registers a function called at the start of every frame to deliver input from elsewhere
    /// (host messages queued by other threads). Returns an id for removeInputPump.
    int addInputPump(std::function<void()> pump);
    void removeInputPump(int id);
    /// Queues touch events (design points) for step 1 of the next frame. Thread-safe.
    void postTouchBegan(int id, Vec2 location);
    void postTouchMoved(int id, Vec2 location);
    void postTouchEnded(int id, Vec2 location);
    void postTouchCancelled(int id);
    /// Queues a back-key press.
    void postBackKey();
    /// Queues committed text for the attached text receiver.
    void postText(std::string text);
    /// Queues a delete key for the attached text receiver.
    void postDeleteBackward();
    /// Attaches the receiver of typed text (non-owning; replaces the previous one) and tells the
    /// keyboard hook the keyboard is open.
    void attachTextReceiver(TextInputReceiver* receiver) {
        textReceiver_ = receiver;
        if (keyboardHook_) keyboardHook_(receiver != nullptr);
    }
    /// Detaches it, only if it is still the attached one (the keyboard hook hears it close).
    void detachTextReceiver(TextInputReceiver* receiver) {
        if (textReceiver_ != receiver || !receiver) return;
        textReceiver_ = nullptr;
        if (keyboardHook_) keyboardHook_(false);
    }
    /// Installs the host's keyboard hook: called with true when a text receiver attaches (show a
    /// keyboard, start text input) and false when it detaches.
    void setKeyboardHook(std::function<void(bool open)> hook) { keyboardHook_ = std::move(hook); }
    TextInputReceiver* textReceiver() const { return textReceiver_; }

  private:
    Director();
    struct InputEvent {
        enum Kind { Touch, BackKey, Text, DeleteBackward } kind;
        TouchPhase phase = TouchPhase::Began;
        int id = 0;
        Vec2 location;
        std::string text;
    };
    void deliverInput();
    void advanceTransition(Ticks ticks);
    void applyPendingScene();
    void finishTransition();
    void leaveScene(RefPtr<Scene>& scene);
    void post(InputEvent event);

    Scheduler scheduler_;
    ActionManager actions_;
    TouchRouter touches_;
    BackKeyRouter backKeys_;
    RefPtr<Scene> running_, outgoing_, pending_;
    int pendingKind_ = -1;
    float pendingSeconds_ = 0;
    TransitionState transition_;
    bool animating_ = true;
    bool inFrame_ = false;
    int64_t frame_ = 0;
    Size design_{800, 480};
    Size windowPixels_{800, 480};
    Renderer* renderer_ = nullptr;
    std::function<void()> purgeHook_;
    std::vector<std::pair<int, std::function<void()>>> pumps_;
    int nextPump_ = 1;
    std::mutex inputMutex_;
    std::vector<InputEvent> input_;
    TextInputReceiver* textReceiver_ = nullptr;
    std::function<void(bool)> keyboardHook_;
};

/// Shorthand for Director::instance().
inline Director& director() {
    return Director::instance();
}

}  // namespace engine
