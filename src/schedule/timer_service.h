#pragma once
// Timers by identity, as the front end provides them. Every tick comes back to
// the main window's logic as OnTimer(id) on the one user-interface thread.

#include <compare>

namespace harukopier::schedule {

// Each active course has an interval timer (once a minute) and a day timer (once
// a second). After a course's settings dialog the day timer starts one second
// after the interval timer; the thread must not sleep meanwhile, so a third
// timer of the course ticks once and arms the day timer then.
enum class TimerKind { Interval, Day, DelayedDayArm };

// Which timer: the course's letter ('A'..'G') and the timer's kind. A front end
// that needs numbers for its timers maps identities to them in one place.
struct TimerId {
    char courseLetter = 0;
    TimerKind kind = TimerKind::Interval;

    friend auto operator<=>(const TimerId&, const TimerId&) = default;
};

class TimerService {
public:
    virtual ~TimerService() = default;
    // Starts the periodic timer `id`; a timer of that id that runs already starts
    // again with the new period.
    virtual void Arm(TimerId id, int periodMs) = 0;
    // Stops the timer `id`; nothing happens when it does not run.
    virtual void Kill(TimerId id) = 0;
};

inline constexpr int kIntervalPeriodMs = 60'000;
inline constexpr int kDayPeriodMs = 1'000;
inline constexpr int kDayArmDelayMs = 1'000;

}  // namespace harukopier::schedule
