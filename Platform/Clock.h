// Time for the whole system: the wall clock (instants as seconds since 1970)
// and a monotonic clock for timers. Programs use SystemClock; tests use
// ManualClock and move it by hand. Safe to read from any thread.
#pragma once

#include <atomic>

namespace platform {

// An instant: seconds since 1970-01-01T00:00:00Z, as the wall clock gives it.
using Instant = double;

class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since 1970-01-01T00:00:00Z.
    virtual double now() const = 0;
    // Seconds on a clock that never goes backwards; only differences count.
    virtual double monotonic() const = 0;
};

class SystemClock final : public Clock {
public:
    double now() const override;
    double monotonic() const override;
    static SystemClock& shared();
};

// A clock that moves only when told. `monotonic()` and `now()` advance together.
class ManualClock final : public Clock {
public:
    explicit ManualClock(double start = 1'767'225'600.0 /* 2026-01-01T00:00:00Z */)
        : now_(start), monotonic_(0) {}
    double now() const override { return now_.load(); }
    double monotonic() const override { return monotonic_.load(); }
    void set(double instant) { now_.store(instant); }
    void advance(double seconds)
    {
        now_.store(now_.load() + seconds);
        monotonic_.store(monotonic_.load() + seconds);
    }

private:
    std::atomic<double> now_;
    std::atomic<double> monotonic_;
};

} // namespace platform
