#pragma once
// The engine's log: printf-style lines to standard error, and optionally kept in memory so that
// tests and the headless dump can read what was said.

#include <cstdarg>
#include <string>
#include <vector>

namespace engine {

/// Writes one printf-style line (no trailing newline needed) to the log.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
/// The va_list form of log().
void logv(const char* format, va_list args);

/// Where log lines go. Lines are always captured while capture is on; echo decides stderr.
struct LogSettings {
    bool echo = true;      ///< also print every line on standard error
    bool capture = false;  ///< keep every line in memory (see capturedLogLines)
};
void setLogSettings(const LogSettings& settings);
LogSettings logSettings();

/// Lines captured since capture was switched on or the last clear, oldest first.
std::vector<std::string> capturedLogLines();
void clearCapturedLogLines();
/// True when a captured line contains the given text.
bool logContains(const std::string& text);

/// Turns capture on (and echo off) for a scope; restores the previous settings when it ends.
class LogCapture {
public:
    explicit LogCapture(bool echo = false);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    std::vector<std::string> lines() const { return capturedLogLines(); }
    bool contains(const std::string& text) const { return logContains(text); }

private:
    LogSettings previous_;
};

}  // namespace engine
