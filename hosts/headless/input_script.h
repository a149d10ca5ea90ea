#pragma once
// Input scripts for the headless runner (docs/formats/input-script.md): one event a line,
// "FRAME VERB ARGS", '#' starts a comment. Frames count the runner's frames from 0.

#include <optional>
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
        Tap,
        Key,
        Back,
        Text,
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
    int id = 0;                         ///< touch id (down/move/up; tap uses 0)
    engine::Vec2 at;                    ///< design points, y up (down/move/up/tap)
    ControlKey key = ControlKey::Back;  ///< key
    bool pressed = false;               ///< key: down (true) or up
    std::string text;                   ///< text, host message, or file (screenshot/dump)
};

/// A parsed script, or the first error ("script.txt:12: ...").
struct InputScript {
    bool ok = false;
    std::string error;
    std::vector<ScriptEvent> events;  ///< sorted by frame, file order within a frame
};

/// Parses script text; `name` is used in error messages.
InputScript parseInputScript(std::string_view text, const std::string& name);
/// Reads and parses a script file.
InputScript loadInputScript(const std::string& path);

/// The verb's name as written in scripts ("down", "tap" ...).
const char* verbName(ScriptEvent::Verb verb);

}  // namespace hosts
