/*
 * Formats printf-style lines, then echoes and captures them as the settings say. The level
 * functions all end in logAtv(), which formats before it takes the lock, so only output and
 * storage are serialised. One mutex guards both the settings and the captured lines, and readers
 * are given copies. LogCapture is built on the public functions and swaps the settings for a
 * scope.
 */
#include "engine/platform/log.h"

#include <cstdio>
#include <mutex>

namespace engine {
namespace {

// Built on first use, so logging also works during static initialisation elsewhere. The mutex is
// not recursive: code holding it must not call a function here that locks it again.
std::mutex& logMutex() {
    static std::mutex m;
    return m;
}
LogSettings& settingsRef() {
    static LogSettings s;
    return s;
}
std::vector<std::string>& lines() {
    static std::vector<std::string> l;
    return l;
}

}  // namespace

const char* logLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "info";
}

void logAtv(LogLevel level, const char* format, va_list args) {
    va_list copy;
    // Measuring uses up a va_list, so it runs on a copy and leaves args for the real formatting.
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    // The extra byte is for the terminator: "%d" with 42 measures 2, and vsnprintf is given room
    // for 3.
    if (n > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
    while (!text.empty() && text.back() == '\n') text.pop_back();

    std::lock_guard<std::mutex> lock(logMutex());
    const LogSettings& settings = settingsRef();
    if (settings.echo && level >= settings.echoLevel) {
        // Warnings and errors say so; information and debug lines read as they were written.
        if (level >= LogLevel::Warning)
            std::fprintf(stderr, "%s: %s\n", logLevelName(level), text.c_str());
        else
            std::fprintf(stderr, "%s\n", text.c_str());
    }
    // The text is moved away here, so this must stay after the echo that reads it.
    if (settings.capture) lines().push_back(std::move(text));
}

void logv(const char* format, va_list args) {
    logAtv(LogLevel::Info, format, args);
}

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    logAtv(LogLevel::Info, format, args);
    va_end(args);
}

void logAt(LogLevel level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    logAtv(level, format, args);
    va_end(args);
}

void logDebug(const char* format, ...) {
    va_list args;
    va_start(args, format);
    logAtv(LogLevel::Debug, format, args);
    va_end(args);
}

void logWarning(const char* format, ...) {
    va_list args;
    va_start(args, format);
    logAtv(LogLevel::Warning, format, args);
    va_end(args);
}

void logError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    logAtv(LogLevel::Error, format, args);
    va_end(args);
}

void setLogSettings(const LogSettings& settings) {
    std::lock_guard<std::mutex> lock(logMutex());
    settingsRef() = settings;
}

LogSettings logSettings() {
    std::lock_guard<std::mutex> lock(logMutex());
    return settingsRef();
}

std::vector<std::string> capturedLogLines() {
    std::lock_guard<std::mutex> lock(logMutex());
    return lines();
}

void clearCapturedLogLines() {
    std::lock_guard<std::mutex> lock(logMutex());
    lines().clear();
}

bool logContains(const std::string& text) {
    std::lock_guard<std::mutex> lock(logMutex());
    for (auto& l : lines())
        if (l.find(text) != std::string::npos) return true;
    return false;
}

// The current settings are saved before they are replaced. The line list is shared by the whole
// process, so starting a capture also drops lines kept earlier.
LogCapture::LogCapture(bool echo) : previous_(logSettings()) {
    clearCapturedLogLines();
    setLogSettings({echo, true, previous_.echoLevel});
}

LogCapture::~LogCapture() {
    // Settings go back first: if capture was off before, no other thread can add a line after the
    // list is emptied.
    setLogSettings(previous_);
    clearCapturedLogLines();
}

}  // namespace engine
