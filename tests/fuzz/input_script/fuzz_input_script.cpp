// Any bytes as a headless input script: it parses or is refused with a message naming the line,
// and a parsed script is what the runner relies on (sorted frames, known verbs, sane positions).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/platform/log.h"
#include "hosts/headless/input_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        engine::setLogSettings({.echo = false, .capture = false});
        return true;
    }();
    (void)quiet;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const hosts::InputScript script = hosts::parseInputScript(text, "fuzz.script");
    if (!script.ok) {
        if (script.error.rfind("fuzz.script:", 0) != 0) __builtin_trap();
        return 0;
    }
    int last = 0;
    for (const hosts::ScriptEvent& e : script.events) {
        if (e.frame < 0 || e.frame < last) __builtin_trap();
        last = e.frame;
        if (!hosts::verbName(e.verb)) __builtin_trap();
        if (!std::isfinite(e.at.x) || !std::isfinite(e.at.y)) __builtin_trap();
        if (e.line < 1) __builtin_trap();
    }
    return 0;
}
