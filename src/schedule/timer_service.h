#pragma once
// Timers by id, as the front end provides them. Every tick comes back to the main
// window's logic as OnTimer(id) on the one user-interface thread.

namespace harukopier::schedule {

class TimerService {
public:
    virtual ~TimerService() = default;
    // Starts the periodic timer `id`; a timer of that id that runs already starts
    // again with the new period.
    virtual void Arm(int id, int periodMs) = 0;
    // Stops the timer `id`; nothing happens when it does not run.
    virtual void Kill(int id) = 0;
};

// A course k has its interval timer k (once a minute) and its day timer 11 * k
// (once a second).
inline constexpr int kIntervalPeriodMs = 60'000;
inline constexpr int kDayPeriodMs = 1'000;

// After a course's settings dialog the day timer starts one second after the
// interval timer. The thread must not sleep meanwhile, so a timer of id
// kDelayedDayArmIdBase + k ticks once and arms the day timer then.
inline constexpr int kDayArmDelayMs = 1'000;
inline constexpr int kDelayedDayArmIdBase = 1000;

}  // namespace harukopier::schedule
