#pragma once
// The one source of wall time. Nothing in the engine or the game reads the system clock except
// through clock(), so a run with a fixed clock, seed and input is repeatable.

#include <cstdint>
#include <memory>

namespace engine {

/// A calendar date in local time.
struct LocalDate {
    int year = 1970;    ///< four digits
    int month = 1;      ///< 1..12
    int day = 1;        ///< 1..31
    int dayOfYear = 0;  ///< 0-based, as the C library's tm_yday
    int hour = 0, minute = 0, second = 0;
};

/// Wall-clock time and the local date.
class Clock {
  public:
    virtual ~Clock() = default;
    /// Milliseconds since the epoch.
    virtual int64_t nowMs() const = 0;
    /// Whole seconds since the epoch.
    int64_t nowSeconds() const { return nowMs() / 1000; }
    /// The local date and time of nowMs().
    virtual LocalDate localDate() const = 0;
};

/// The system clock in the process's time zone.
class SystemClock : public Clock {
  public:
    int64_t nowMs() const override;
    LocalDate localDate() const override;
};

/// A clock that moves only when told to: tests and the headless runner. Its local date is
/// computed in the process's time zone from the current virtual milliseconds.
class ManualClock : public Clock {
  public:
    explicit ManualClock(int64_t startMs = 0) : ms_(startMs) {}
    int64_t nowMs() const override { return ms_; }
    LocalDate localDate() const override;
    void setMs(int64_t ms) { ms_ = ms; }
    void advanceMs(int64_t ms) { ms_ += ms; }

  private:
    int64_t ms_;
};

/// The process-wide clock (a SystemClock until one is installed).
Clock& clock();
/// Installs a clock; passing null goes back to the system clock. The caller keeps ownership.
void setClock(Clock* clock);

/// The local date of an epoch-milliseconds instant, in the process's time zone.
LocalDate localDateOf(int64_t ms);

}  // namespace engine
