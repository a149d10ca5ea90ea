/*
 * Runs the program frame by frame and moves scenes through three slots: pending_, running_ and
 * outgoing_. Scene requests only fill pending_, except for a first scene started through
 * runWithScene, and applyPendingScene shifts the slots once timers and actions have run, so a
 * callback can ask for a new scene without losing the one it runs in. Input takes a similar path:
 * the post functions queue events under a mutex, and deliverInput hands them out at the start of
 * the next frame that runs.
 */
#include "engine/core/director.h"

#include <algorithm>

#include "engine/platform/log.h"
#include "engine/render/renderer.h"

namespace engine {

namespace {
// Never deleted at exit: nodes held by statics may still reach it while the program ends.
Director* g_director = nullptr;
}  // namespace

Director& Director::instance() {
    if (!g_director) g_director = new Director();
    return *g_director;
}

// Scenes are ended while g_director still points at the old object, so exit code that calls
// director() reaches the one it was registered with. The new object is in place before the delete,
// so destructors that call director() never see the one being destroyed.
void Director::reset() {
    if (!g_director) return;
    g_director->end();
    g_director->touches_.clear();
    g_director->backKeys_.clear();
    g_director->scheduler_.clear();
    g_director->actions_.clear();
    Director* old = g_director;
    g_director = new Director();
    delete old;
}

Director::Director() = default;

Director::~Director() = default;

// --- scenes ------------------------------------------------------------------------------------

void Director::runWithScene(RefPtr<Scene> scene) {
    if (!scene) return;
    if (running_) return replaceScene(std::move(scene));
    running_ = std::move(scene);
    running_->onEnter();
}

void Director::replaceScene(RefPtr<Scene> scene) {
    replaceScene(std::move(scene), -1, 0);
}

void Director::replaceScene(RefPtr<Scene> scene, int kind, float seconds) {
    if (!scene) return;
    // Overwriting drops an earlier request that was still waiting; that scene is never entered.
    pending_ = std::move(scene);
    pendingKind_ = kind;
    pendingSeconds_ = seconds;
}

// Takes the slot itself by reference and empties it first, so onExit and cleanup already see the
// member as null while the local keeps the scene alive.
void Director::leaveScene(RefPtr<Scene>& scene) {
    if (!scene) return;
    RefPtr<Scene> old = std::move(scene);
    if (old->isRunning()) old->onExit();
    old->cleanup();
    // Released here: the last reference goes and the tree's destructors run.
}

void Director::finishTransition() {
    if (!outgoing_) return;
    leaveScene(outgoing_);
    transition_ = {};
}

void Director::applyPendingScene() {
    if (outgoing_ && transition_.elapsed >= transition_.duration) finishTransition();
    if (!pending_) return;
    // A new replacement cuts a running transition short.
    finishTransition();
    // Emptying pending_ before onEnter lets the incoming scene request another replacement, which
    // then waits for the next frame.
    RefPtr<Scene> incoming = std::move(pending_);
    const int kind = pendingKind_;
    const Ticks duration = secondsToTicks(pendingSeconds_);
    const bool transition = (kind == 0 || kind == 1 || kind == 3 || kind == 4) && duration > 0 && running_;
    if (!transition) {
        leaveScene(running_);
        running_ = std::move(incoming);
        running_->onEnter();
        return;
    }
    // Touches in progress belong to the old screen; new ones are ignored until the end.
    touches_.cancelAll();
    outgoing_ = std::move(running_);
    running_ = std::move(incoming);
    // The clock has already advanced in this frame, so the first draw has progress 0. At time
    // scale 1, a 30-frame transition draws 0, 1/30 and so on to 29/30; in the next frame the
    // outgoing scene leaves before drawing.
    transition_ = {kind, duration, 0};
    running_->onEnter();
}

void Director::advanceTransition(Ticks ticks) {
    if (outgoing_) transition_.elapsed = std::min(transition_.duration, transition_.elapsed + ticks);
}

void Director::end() {
    pending_.reset();
    finishTransition();
    leaveScene(running_);
}

// --- frame loop --------------------------------------------------------------------------------

bool Director::stepFrame() {
    if (!animating_) return false;
    if (inFrame_) {
        logWarning("director: stepFrame called from inside a frame; ignored");
        return false;
    }
    inFrame_ = true;
    scheduler_.setFrameStamp(frame_);
    actions_.setFrameStamp(frame_);
    // Fixed before input and timers run, so a time scale they change reaches the actions and the
    // transition clock only in the next frame.
    const Ticks ticks = scheduler_.scaledFrameTicks();

    deliverInput();            // 1
    scheduler_.update();       // 2
    actions_.update(ticks);    // 3 actions, then timelines, armatures, particles
    advanceTransition(ticks);  //   and the transition clock
    applyPendingScene();       // 4
    if (renderer_) {           // 5
        if (outgoing_ && running_) {
            float progress = transition_.duration > 0 ? static_cast<float>(transition_.elapsed) /
                                                            static_cast<float>(transition_.duration)
                                                      : 1.0f;
            renderer_->drawTransition({outgoing_.get(), running_.get(), transition_.kind, progress});
        } else if (running_) {
            renderer_->draw(*running_);
        }
    }

    scheduler_.setFrameStamp(-1);
    actions_.setFrameStamp(-1);
    inFrame_ = false;
    ++frame_;
    return true;
}

// With an 800 × 480 design and a 1600 × 960 window, pixel (400, 240) becomes (200, 360). Without a
// usable window size the pixel comes back unconverted.
Vec2 Director::windowToDesign(Vec2 pixel) const {
    if (windowPixels_.width <= 0 || windowPixels_.height <= 0) return pixel;
    return {pixel.x * design_.width / windowPixels_.width,
            design_.height - pixel.y * design_.height / windowPixels_.height};
}

// --- input -------------------------------------------------------------------------------------

int Director::addInputPump(std::function<void()> pump) {
    pumps_.emplace_back(nextPump_, std::move(pump));
    return nextPump_++;
}

// Only blanks the entry, so a pump may remove itself or others while deliverInput walks the list;
// the erase follows after the loop.
void Director::removeInputPump(int id) {
    for (auto& [pid, fn] : pumps_)
        if (pid == id) fn = nullptr;
}

void Director::post(InputEvent event) {
    std::lock_guard lock(inputMutex_);
    input_.push_back(std::move(event));
}

void Director::postTouchBegan(int id, Vec2 p) {
    post({InputEvent::Touch, TouchPhase::Began, id, p, {}});
}
void Director::postTouchMoved(int id, Vec2 p) {
    post({InputEvent::Touch, TouchPhase::Moved, id, p, {}});
}
void Director::postTouchEnded(int id, Vec2 p) {
    post({InputEvent::Touch, TouchPhase::Ended, id, p, {}});
}
void Director::postTouchCancelled(int id) {
    post({InputEvent::Touch, TouchPhase::Cancelled, id, {}, {}});
}
void Director::postBackKey() {
    post({InputEvent::BackKey, TouchPhase::Began, 0, {}, {}});
}
void Director::postText(std::string text) {
    post({InputEvent::Text, TouchPhase::Began, 0, {}, std::move(text)});
}
void Director::postDeleteBackward() {
    post({InputEvent::DeleteBackward, TouchPhase::Began, 0, {}, {}});
}

void Director::deliverInput() {
    // Pumps first: they may post messages of their own (host calls) for this frame.
    for (size_t i = 0; i < pumps_.size(); ++i) {
        // The copy and the index loop keep this valid when a pump adds another and the vector
        // reallocates.
        auto fn = pumps_[i].second;
        if (fn) fn();
    }
    std::erase_if(pumps_, [](const auto& p) { return !p.second; });

    std::vector<InputEvent> events;
    {
        std::lock_guard lock(inputMutex_);
        // Swapping frees the lock before any handler runs. A handler may therefore post without
        // deadlocking, and its event waits for the next frame.
        events.swap(input_);
    }
    for (auto& e : events) {
        switch (e.kind) {
            case InputEvent::Touch:
                // New touches are not taken while a transition runs.
                if (e.phase == TouchPhase::Began && inTransition()) break;
                touches_.dispatch(e.phase, e.id, e.location);
                break;
            case InputEvent::BackKey:
                backKeys_.dispatch();
                break;
            case InputEvent::Text:
                // Looked up per event, so a receiver attached by an earlier touch in the same
                // batch gets the text that follows.
                if (textReceiver_)
                    textReceiver_->insertText(e.text);
                else
                    logWarning("director: text typed with no text receiver attached; dropped");
                break;
            case InputEvent::DeleteBackward:
                if (textReceiver_) textReceiver_->deleteBackward();
                break;
        }
    }
}

}  // namespace engine
