#include "engine/platform/log.h"

#include <cstdio>
#include <mutex>

namespace engine {
namespace {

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

void logv(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    if (n > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
    while (!text.empty() && text.back() == '\n') text.pop_back();

    std::lock_guard<std::mutex> lock(logMutex());
    if (settingsRef().echo) std::fprintf(stderr, "%s\n", text.c_str());
    if (settingsRef().capture) lines().push_back(std::move(text));
}

void log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    logv(format, args);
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

LogCapture::LogCapture(bool echo) : previous_(logSettings()) {
    clearCapturedLogLines();
    setLogSettings({echo, true});
}

LogCapture::~LogCapture() {
    setLogSettings(previous_);
    clearCapturedLogLines();
}

}  // namespace engine
