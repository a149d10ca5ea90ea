#pragma once
// The engine's log: printf-style lines to standard error, and optionally kept in memory so that
// tests and the headless dump can read what was said.
//
// Every line has a level. log() is the free-form information line the game speaks in; a file
// that cannot be read or a record that is refused is a warning; a failure that stops a feature
// is an error; debug lines are for tracing. Standard error shows the lines at or above the echo
// level (the window shows warnings and errors unless asked to be verbose); capture keeps every
// line whatever its level, so the headless dump reads what was said in full.

#include <cstdarg>
#include <string>
#include <vector>

namespace engine {

/// How much a log line matters, least first.
enum class LogLevel { Debug, Info, Warning, Error };

/// Writes one printf-style information line (no trailing newline needed) to the log.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
/// The va_list form of log().
void logv(const char* format, va_list args);
/// Writes one printf-style line at the given level.
void logAt(LogLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));
/// The va_list form of logAt().
void logAtv(LogLevel level, const char* format, va_list args);
/// A tracing line, shown on standard error only when the echo level is Debug.
void logDebug(const char* format, ...) __attribute__((format(printf, 1, 2)));
/// Something is wrong but the program goes on (a missing file, a refused record).
void logWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
/// A failure that stops a feature (a store that cannot be opened, a write that failed).
void logError(const char* format, ...) __attribute__((format(printf, 1, 2)));

/// Where log lines go. Lines are always captured while capture is on; echo and the echo level
/// decide what reaches standard error.
struct LogSettings {
    bool echo = true;                      ///< print lines on standard error
    bool capture = false;                  ///< keep every line in memory (see capturedLogLines)
    LogLevel echoLevel = LogLevel::Debug;  ///< the least level printed when echo is on
};
void setLogSettings(const LogSettings& settings);
LogSettings logSettings();
/// The level's name as it prefixes echoed warnings and errors ("debug", "info", "warning", "error").
const char* logLevelName(LogLevel level);

/// Lines captured since capture was switched on or the last clear, oldest first (the text only,
/// without a level prefix).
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
