/*
 * Turns epoch milliseconds into local calendar fields and hands out the process-wide clock. Both
 * clock classes get their date from localDateOf(), so real and virtual time are converted alike.
 */
#include "engine/platform/clock.h"

#include <chrono>
#include <ctime>

namespace engine {

LocalDate localDateOf(int64_t ms) {
    std::time_t t = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    localtime_r(&t, &tm);
    LocalDate d;
    // The C library counts years from 1900 and months from 0: 124 and 0 become 2024 and 1.
    d.year = tm.tm_year + 1900;
    d.month = tm.tm_mon + 1;
    d.day = tm.tm_mday;
    d.dayOfYear = tm.tm_yday;
    d.hour = tm.tm_hour;
    d.minute = tm.tm_min;
    d.second = tm.tm_sec;
    return d;
}

int64_t SystemClock::nowMs() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

LocalDate SystemClock::localDate() const {
    return localDateOf(nowMs());
}

LocalDate ManualClock::localDate() const {
    return localDateOf(ms_);
}

namespace {
Clock* g_clock = nullptr;
}

Clock& clock() {
    static SystemClock system;
    return g_clock ? *g_clock : system;
}

void setClock(Clock* c) {
    g_clock = c;
}

}  // namespace engine
