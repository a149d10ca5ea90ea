#pragma once
// The headless test harness: a fresh director on a virtual clock, an in-memory store, recording
// audio and host back ends and a log capture, with helpers to run a scene, step frames, inject
// input (delivered at the start of the next frame) and inspect the result.

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/audio/audio_engine.h"
#include "engine/core/director.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/host/host_bridge.h"
#include "engine/platform/clock.h"
#include "engine/platform/log.h"
#include "engine/store/key_value_store.h"

namespace engine {

/// One headless session. Only one may exist at a time; it owns the services it installs and puts
/// the previous ones back (and resets the director) when it ends.
class Harness {
  public:
    /// Starts a session whose virtual clock reads `startMs` (epoch milliseconds) at frame 0.
    explicit Harness(int64_t startMs = 1'700'000'000'000);
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    /// Runs a scene: the first one at once, later ones replace the running scene at the next frame.
    void run(RefPtr<Scene> scene);
    /// Runs `frames` frames; before each the clock moves to start + frame·1000/60 ms (no drift).
    void step(int frames = 1);
    /// Runs frames until `seconds` of real (unscaled) time have passed, rounded to whole frames.
    void stepSeconds(float seconds);
    /// Frames run so far.
    int64_t frame() const { return director().frameCount(); }

    // Input, queued for the next frame. Locations are design points (y up).
    void touchDown(Vec2 at, int id = 0) { director().postTouchBegan(id, at); }
    void touchMove(Vec2 at, int id = 0) { director().postTouchMoved(id, at); }
    void touchUp(Vec2 at, int id = 0) { director().postTouchEnded(id, at); }
    void touchCancel(int id = 0) { director().postTouchCancelled(id); }
    /// A down and an up at the same place, both delivered in the next frame.
    void tap(Vec2 at, int id = 0) {
        touchDown(at, id);
        touchUp(at, id);
    }
    /// A back-key press.
    void backKey() { director().postBackKey(); }
    /// Committed keyboard text.
    void text(const std::string& s) { director().postText(s); }
    /// A host message posted as the host would (delivered by whoever pumps the host queue).
    void hostMessage(const std::string& message) { hostMessages().post(message); }

    /// The running scene, or null.
    Scene* scene() const { return director().runningScene(); }
    /// The node reached from the running scene by a path of child tags, or null.
    Node* find(std::initializer_list<int> tags) const;
    /// The node reached from `from` by a path of child tags, or null.
    static Node* find(Node* from, std::initializer_list<int> tags);
    /// The running scene as JSON (dumpTree), null when there is none.
    nlohmann::json dump() const;

    /// The virtual clock.
    ManualClock& clock() { return clock_; }
    /// The in-memory store installed for the session.
    MemoryKeyValueStore& store() { return store_; }
    /// Store contents, by key.
    std::map<std::string, std::string> storeContents() const { return store_.all(); }
    /// The recording audio back end.
    RecordingAudioEngine& audio() { return audio_; }
    /// The recording host bridge.
    RecordingHostBridge& host() { return host_; }
    /// Log lines said during the session, oldest first.
    std::vector<std::string> logLines() const { return capturedLogLines(); }
    /// True when a log line contains the text.
    bool logContains(const std::string& text) const { return engine::logContains(text); }

  private:
    int64_t startMs_;
    ManualClock clock_;
    MemoryKeyValueStore store_;
    RecordingAudioEngine audio_;
    RecordingHostBridge host_;
    LogCapture capture_;
};

}  // namespace engine
