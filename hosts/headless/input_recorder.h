#pragma once
// The window's recorder (`outbreak --record FILE`): writes what the person does as an input
// script (docs/formats/input-script.md) that `outbreak --headless --input FILE` plays back to the
// same end state. The header holds the settings the replay needs ("#@ seed 7", "#@ start-time
// ...", "#@ level 0"); the frame count is written when the recording ends. Events are written as
// they happen and flushed every frame, so a crash loses at most the frame under way.

#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/core/types.h"
#include "hosts/headless/key_controls.h"

namespace hosts {

/// What a replay needs besides the events.
struct RecordingHeader {
    unsigned seed = 0;
    int64_t startTimeMs = 0;
    int level = -1000;  ///< -1000: the game's own start (no --level)
    int difficulty = 0;
};

/// One recording file, open from start() to finish() (or the destructor).
class InputRecorder {
  public:
    InputRecorder() = default;
    ~InputRecorder();
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    /// Creates (or replaces) the file and writes the header; false with `error` set when it cannot.
    bool start(const std::string& path, const RecordingHeader& header, std::string& error);
    bool recording() const { return file_ != nullptr; }
    /// The frame the next events are delivered in (the number of frames run so far); flushes.
    void setFrame(int frame);
    void touchDown(int id, engine::Vec2 at) { touch("down", id, at); }
    void touchMoved(int id, engine::Vec2 at) { touch("move", id, at); }
    void touchUp(int id, engine::Vec2 at) { touch("up", id, at); }
    void touchCancelled(int id);
    void key(ControlKey key, bool down);
    void text(const std::string& text);
    void deleteBackward() { line("backspace"); }
    void background() { line("background"); }
    void foreground() { line("foreground"); }
    /// Writes the frame count ("#@ frames N") and closes the file.
    void finish(int frames);

  private:
    void touch(const char* verb, int id, engine::Vec2 at);
    void line(const std::string& rest);

    std::FILE* file_ = nullptr;
    std::string path_;
    int frame_ = 0;
};

}  // namespace hosts
