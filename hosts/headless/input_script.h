#pragma once
// Input scripts for the headless runner (docs/formats/input-script.md): one event a line,
// "FRAME VERB ARGS", '#' starts a comment. Frames count the runner's frames from 0.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/types.h"
#include "hosts/headless/key_controls.h"

namespace hosts {

/// One scripted event.
struct ScriptEvent {
    /// What happens.
    enum class Verb {
        Down,
        Move,
        Up,
        Cancel,
        Tap,
        Key,
        Back,
        Text,
        Backspace,
        Host,
        Background,
        Foreground,
        Screenshot,
        Dump,
        Quit
    };
    int frame = 0;  ///< the frame the event belongs to (delivered in that frame)
    int line = 0;   ///< line of the script, for messages
    Verb verb = Verb::Quit;
    int id = 0;                         ///< touch id (down/move/up/cancel; tap uses 0)
    engine::Vec2 at;                    ///< design points, y up (down/move/up/tap)
    ControlKey key = ControlKey::Back;  ///< key
    bool pressed = false;               ///< key: down (true) or up
    std::string text;                   ///< text, host message, or file (screenshot/dump)
};

/// The run a script asks for in its "#@" lines (a recording's header): used where the command
/// line does not say otherwise.
struct ScriptSettings {
    std::optional<unsigned> seed;
    std::optional<int64_t> startTimeMs;
    std::optional<int> level, difficulty;
    std::optional<int> frames;
};

/// A parsed script, or the first error ("script.txt:12: ...").
struct InputScript {
    bool ok = false;
    std::string error;
    std::vector<ScriptEvent> events;  ///< sorted by frame, file order within a frame
    ScriptSettings settings;
};

/// Parses script text; `name` is used in error messages.
InputScript parseInputScript(std::string_view text, const std::string& name);
/// Reads and parses a script file.
InputScript loadInputScript(const std::string& path);

/// Walks a parsed script frame by frame: the events of each frame in file order, and the taps to
/// lift (a tap's finger goes up one frame after it went down). Work is per event handed out, not
/// per event in the script, so a long replay costs no more per frame than a short one.
class ScriptCursor {
  public:
    /// A cursor before frame 0 of `events` (sorted by frame, as parseInputScript leaves them);
    /// the events must outlive the cursor.
    explicit ScriptCursor(const std::vector<ScriptEvent>& events) : events_(events) {}
    /// Moves to `frame` (frames are visited in increasing order, normally one by one): events()
    /// becomes the frame's events (with any of an earlier frame that was skipped), tapsToLift()
    /// the taps handed out for frame - 1.
    void advance(int frame);
    /// The events of the current frame.
    std::span<const ScriptEvent> events() const {
        return std::span<const ScriptEvent>(events_).subspan(begin_, end_ - begin_);
    }
    /// The taps that went down in the frame before the current one, in file order.
    const std::vector<const ScriptEvent*>& tapsToLift() const { return lift_; }
    /// True once every event has been handed out.
    bool done() const { return end_ >= events_.size(); }

  private:
    const std::vector<ScriptEvent>& events_;
    size_t begin_ = 0, end_ = 0;
    int frame_ = -1;
    std::vector<const ScriptEvent*> lift_;
};

/// The verb's name as written in scripts ("down", "tap" ...).
const char* verbName(ScriptEvent::Verb verb);

}  // namespace hosts
