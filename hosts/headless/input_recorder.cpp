/*
 * Turns live input calls into lines of the text script that parseInputScript() reads back. start()
 * opens the file and writes the header, setFrame() sets the number put in front of the events that
 * follow, and finish() adds the frame count and closes. file_ is the one sign that a recording is
 * open: while it is null, event calls write nothing.
 */
#include "hosts/headless/input_recorder.h"

#include <ctime>

namespace hosts {

InputRecorder::~InputRecorder() {
    if (file_) finish(frame_);
}

bool InputRecorder::start(const std::string& path, const RecordingHeader& header, std::string& error) {
    // A recording still open is closed first, with the last setFrame() value as its frame count.
    if (file_) finish(frame_);
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) {
        error = "--record: cannot write '" + path + "'";
        return false;
    }
    path_ = path;
    frame_ = 0;
    const std::time_t seconds = static_cast<std::time_t>(header.startTimeMs / 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    char when[32];
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &local);
    std::fprintf(file_, "# outbreak input recording, started %s (local time)\n", when);
    std::fprintf(file_, "# replay: outbreak --headless --input %s (on a profile as it was at the start)\n",
                 path.c_str());
    std::fprintf(file_, "#@ seed %u\n#@ start-time %lld\n", header.seed,
                 static_cast<long long>(header.startTimeMs));
    if (header.level != -1000)
        std::fprintf(file_, "#@ level %d\n#@ difficulty %d\n", header.level, header.difficulty);
    std::fflush(file_);
    return true;
}

void InputRecorder::setFrame(int frame) {
    frame_ = frame;
    if (file_) std::fflush(file_);
}

void InputRecorder::line(const std::string& rest) {
    if (file_) std::fprintf(file_, "%d %s\n", frame_, rest.c_str());
}

void InputRecorder::touch(const char* verb, int id, engine::Vec2 at) {
    // Nine significant digits give the float back exactly when the script is read.
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s %d %.9g %.9g", verb, id, static_cast<double>(at.x),
                  static_cast<double>(at.y));
    line(buf);
}

void InputRecorder::touchCancelled(int id) {
    line("cancel " + std::to_string(id));
}

void InputRecorder::key(ControlKey key, bool down) {
    line(std::string("key ") + controlKeyName(key) + (down ? " down" : " up"));
}

void InputRecorder::text(const std::string& text) {
    // A script's text runs to the end of its line: a line break would end it early.
    std::string one;
    // Each break becomes one space, so "a\r\nb" is written with two spaces between the letters. An
    // empty text is left out because the parser refuses a text line without one.
    for (char c : text) one += c == '\n' || c == '\r' ? ' ' : c;
    if (!one.empty()) line("text " + one);
}

void InputRecorder::finish(int frames) {
    if (!file_) return;
    std::fprintf(file_, "#@ frames %d\n", frames);
    std::fclose(file_);
    // Clearing file_ makes a second finish(), or the destructor after it, do nothing.
    file_ = nullptr;
}

}  // namespace hosts
