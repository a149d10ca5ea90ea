/*
 * Reads a text script into events sorted by frame and hands them out frame by frame.
 * parseInputScript() takes the text line by line: "#@" lines go to readSetting(), other lines are
 * split with nextWord(), looked up in kVerbs and checked against the shape their verb needs. The
 * first bad line ends the parse with an error that names it. ScriptCursor then slides a window
 * over the sorted events without copying them.
 */
#include "hosts/headless/input_script.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "engine/assets/file_system.h"

namespace hosts {
namespace {

using Verb = ScriptEvent::Verb;

struct VerbInfo {
    const char* name;
    Verb verb;
};
// Read both ways: the parser finds a verb by its name, verbName() a name by its verb. A new verb
// needs a row here and a case in the parser's switch, or its arguments go unchecked.
constexpr VerbInfo kVerbs[] = {
    {"down", Verb::Down},
    {"move", Verb::Move},
    {"up", Verb::Up},
    {"cancel", Verb::Cancel},
    {"tap", Verb::Tap},
    {"key", Verb::Key},
    {"back", Verb::Back},
    {"text", Verb::Text},
    {"backspace", Verb::Backspace},
    {"host", Verb::Host},
    {"background", Verb::Background},
    {"foreground", Verb::Foreground},
    {"screenshot", Verb::Screenshot},
    {"dump", Verb::Dump},
    {"quit", Verb::Quit},
};

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Splits off the next word (spaces and tabs separate words). Plain loops: the words are short,
// and a set search would scan the set once per character.
std::string_view nextWord(std::string_view& rest) {
    // The blank after the word stays in rest: from "text  hi" the word is "text" and both spaces
    // are left in front of "hi". At the end of the line the word comes back empty, which callers
    // take as no more words.
    size_t start = 0;
    while (start < rest.size() && isBlank(rest[start])) ++start;
    size_t end = start;
    while (end < rest.size() && !isBlank(rest[end])) ++end;
    std::string_view word = rest.substr(start, end - start);
    rest.remove_prefix(end);
    return word;
}

std::string_view trimmed(std::string_view s) {
    // '\r' is dropped as well, so a file with CRLF line ends reads the same.
    auto blank = [](char c) { return isBlank(c) || c == '\r'; };
    size_t a = 0, b = s.size();
    while (a < b && blank(s[a])) ++a;
    while (b > a && blank(s[b - 1])) --b;
    return s.substr(a, b - a);
}

// The whole word must be a number from lo to hi. strtol stops at the first character it cannot
// use, so "12x" leaves end at 'x' and is refused. An empty word needs its own test, since strtol
// would give 0 for it and leave end at the terminator.
std::optional<long> toInt(std::string_view word, long lo, long hi) {
    std::string s(word);
    if (s.empty()) return std::nullopt;
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    if (errno || *end || v < lo || v > hi) return std::nullopt;
    return v;
}

std::optional<float> toFloat(std::string_view word) {
    std::string s(word);
    if (s.empty()) return std::nullopt;
    errno = 0;
    char* end = nullptr;
    float v = std::strtof(s.c_str(), &end);
    // strtof also reads "inf" and "nan", which isfinite refuses; the limit of 1e6 applies to both
    // signs.
    if (errno || *end || !std::isfinite(v) || std::fabs(v) > 1e6f) return std::nullopt;
    return v;
}

// A "#@ NAME VALUE" line: one setting of the run. An unknown name or a bad value is an error,
// so a mistyped setting is not silently ignored.
std::optional<std::string> readSetting(std::string_view rest, ScriptSettings& settings) {
    const std::string_view name = nextWord(rest);
    const std::string_view value = nextWord(rest);
    if (!nextWord(rest).empty()) return "a setting takes one value: '#@ NAME VALUE'";
    auto number = [&](long lo, long hi) -> std::optional<long> { return toInt(value, lo, hi); };
    if (name == "seed") {
        std::string v(value);
        char* end = nullptr;
        errno = 0;
        // strtoull accepts a minus sign and wraps the value, so some negative numbers would come
        // out as a valid seed; a word that starts with '-' is therefore refused without being
        // converted.
        const unsigned long long n = v.empty() || v[0] == '-' ? 0 : std::strtoull(v.c_str(), &end, 10);
        if (v.empty() || v[0] == '-' || errno || *end || n > 0xffffffffULL)
            return "'" + v + "' is not a seed (0 to 4294967295)";
        settings.seed = static_cast<unsigned>(n);
    } else if (name == "start-time") {
        std::string v(value);
        char* end = nullptr;
        errno = 0;
        const long long ms = v.empty() ? -1 : std::strtoll(v.c_str(), &end, 10);
        if (v.empty() || errno || *end || ms < 0) return "'" + v + "' is not a start time (epoch ms)";
        settings.startTimeMs = ms;
    } else if (name == "level") {
        auto n = number(0, 29);
        if (!n) return "'" + std::string(value) + "' is not a level from 0 to 29";
        settings.level = static_cast<int>(*n);
    } else if (name == "difficulty") {
        auto n = number(0, 1);
        if (!n) return "'" + std::string(value) + "' is not 0 (normal) or 1 (hell)";
        settings.difficulty = static_cast<int>(*n);
    } else if (name == "frames") {
        auto n = number(0, 100000000);
        if (!n) return "'" + std::string(value) + "' is not a frame count";
        settings.frames = static_cast<int>(*n);
    } else {
        return "unknown setting '" + std::string(name) + "'";
    }
    return std::nullopt;
}

}  // namespace

const char* verbName(Verb verb) {
    for (const auto& v : kVerbs)
        if (v.verb == verb) return v.name;
    return "?";
}

InputScript parseInputScript(std::string_view text, const std::string& name) {
    InputScript script;
    int lineNo = 0;
    // Every parse error leaves through here. Events and settings read so far are cleared, so a
    // caller cannot run half a script.
    auto fail = [&](const std::string& message) {
        script.ok = false;
        script.error = name + ":" + std::to_string(lineNo) + ": " + message;
        script.events.clear();
        script.settings = {};
        return script;
    };
    // The lineNo test lets an empty text through once; it gives a script with no events, and that
    // counts as ok. A final line break adds no extra line, as text is empty after it.
    while (!text.empty() || lineNo == 0) {
        ++lineNo;
        size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        // A '#' starts a comment, except inside the free text of "text" and "host" lines, where
        // only a '#' at the start of the line's first word counts.
        std::string_view rest = trimmed(line);
        // This must come before the '#' test below, which would skip the line as a comment.
        // Settings may stand anywhere in the file (the recorder writes its frame count last), and
        // a repeated one replaces the earlier value.
        if (rest.size() >= 2 && rest[0] == '#' && rest[1] == '@') {
            if (auto e = readSetting(rest.substr(2), script.settings)) return fail(*e);
            if (text.empty()) break;
            continue;
        }
        if (rest.empty() || rest[0] == '#') {
            if (text.empty()) break;
            continue;
        }
        ScriptEvent ev;
        ev.line = lineNo;
        const std::string_view frameWord = nextWord(rest);
        auto frame = toInt(frameWord, 0, 100000000);
        if (!frame) return fail("'" + std::string(frameWord) + "' is not a frame number (0 or more)");
        ev.frame = static_cast<int>(*frame);
        const std::string_view verbWord = nextWord(rest);
        const VerbInfo* info = nullptr;
        for (const auto& v : kVerbs)
            if (verbWord == v.name) info = &v;
        if (!info)
            return fail(verbWord.empty() ? "a verb is missing after the frame"
                                         : "unknown verb '" + std::string(verbWord) + "'");
        ev.verb = info->verb;
        const bool freeText = ev.verb == Verb::Text || ev.verb == Verb::Host;
        if (!freeText) {
            // The cut is at the first '#' wherever it stands, so "tap 10 20#x" is a tap at 10, 20.
            size_t hash = rest.find('#');
            if (hash != std::string_view::npos) rest = rest.substr(0, hash);
        }
        std::vector<std::string_view> args;
        if (!freeText)
            for (std::string_view w = nextWord(rest); !w.empty(); w = nextWord(rest)) args.push_back(w);
        auto wantArgs = [&](size_t n, const char* shape) -> std::optional<std::string> {
            if (args.size() != n) return std::string(info->name) + " takes " + shape;
            return std::nullopt;
        };
        switch (ev.verb) {
            case Verb::Down:
            case Verb::Move:
            case Verb::Up: {
                if (auto e = wantArgs(3, "ID X Y")) return fail(*e);
                auto id = toInt(args[0], 0, 1000000);
                auto x = toFloat(args[1]), y = toFloat(args[2]);
                if (!id) return fail("'" + std::string(args[0]) + "' is not a touch id (0 or more)");
                if (!x || !y) return fail("the position must be two numbers (design points)");
                ev.id = static_cast<int>(*id);
                ev.at = {*x, *y};
                break;
            }
            case Verb::Cancel: {
                if (auto e = wantArgs(1, "ID")) return fail(*e);
                auto id = toInt(args[0], 0, 1000000);
                if (!id) return fail("'" + std::string(args[0]) + "' is not a touch id (0 or more)");
                ev.id = static_cast<int>(*id);
                break;
            }
            case Verb::Tap: {
                if (auto e = wantArgs(2, "X Y")) return fail(*e);
                auto x = toFloat(args[0]), y = toFloat(args[1]);
                if (!x || !y) return fail("the position must be two numbers (design points)");
                ev.at = {*x, *y};
                break;
            }
            case Verb::Key: {
                if (auto e = wantArgs(2, "NAME down|up")) return fail(*e);
                auto key = controlKeyByName(std::string(args[0]));
                if (!key) return fail("unknown key '" + std::string(args[0]) + "'");
                if (args[1] != "down" && args[1] != "up")
                    return fail("a key goes 'down' or 'up', not '" + std::string(args[1]) + "'");
                ev.key = *key;
                ev.pressed = args[1] == "down";
                break;
            }
            case Verb::Text:
            case Verb::Host: {
                // Everything after one separating space, as written.
                if (!rest.empty() && (rest[0] == ' ' || rest[0] == '\t')) rest.remove_prefix(1);
                while (!rest.empty() && rest.back() == '\r') rest.remove_suffix(1);
                if (rest.empty()) return fail(std::string(info->name) + " needs a text");
                ev.text = std::string(rest);
                break;
            }
            case Verb::Screenshot:
            case Verb::Dump:
                if (auto e = wantArgs(1, "FILE")) return fail(*e);
                ev.text = std::string(args[0]);
                break;
            case Verb::Back:
            case Verb::Backspace:
            case Verb::Background:
            case Verb::Foreground:
            case Verb::Quit:
                if (auto e = wantArgs(0, "nothing")) return fail(*e);
                break;
        }
        script.events.push_back(std::move(ev));
        if (text.empty()) break;
    }
    // Scripts are mostly written (and recorded) in order already.
    auto byFrame = [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; };
    // Events of one frame must stay in file order, hence the stable sort: a "down" and an "up"
    // written in that order for frame 7 are delivered in that order. ScriptCursor::advance() needs
    // the frame order, as it stops at the first later event.
    if (!std::is_sorted(script.events.begin(), script.events.end(), byFrame))
        std::stable_sort(script.events.begin(), script.events.end(), byFrame);
    script.ok = true;
    return script;
}

InputScript loadInputScript(const std::string& path) {
    auto bytes = engine::FileSystem::readFile(path);
    if (!bytes) {
        InputScript s;
        s.error = path + ": cannot read the file";
        return s;
    }
    // The view covers bytes, which live until the return; the script that comes back holds its own
    // copies of the texts.
    return parseInputScript(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
                            path);
}

void ScriptCursor::advance(int frame) {
    // The taps are collected before begin_ and end_ move, while events() is still the previous
    // frame's window. A tap in frame 5 is handed out by advance(5) and is in lift_ after
    // advance(6); the next call clears it. The pointers lead into events_, so that vector must not
    // change meanwhile.
    lift_.clear();
    if (frame_ >= 0 && frame == frame_ + 1)
        for (const ScriptEvent& ev : events())
            if (ev.verb == ScriptEvent::Verb::Tap) lift_.push_back(&ev);
    frame_ = frame;
    // The window starts where the last one ended, so no event is handed out twice. With events at
    // frames 2, 2 and 5, advance(2) gives indexes 0 and 1, advance(3) an empty window and
    // advance(5) index 2.
    begin_ = end_;
    while (end_ < events_.size() && events_[end_].frame <= frame) ++end_;
}

}  // namespace hosts
