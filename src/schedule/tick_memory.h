#pragma once
// What a course's two timers remember between their ticks. Real timers drift and
// the thread is busy during copies, so the checks look at the span since the
// previous tick instead of the single tick.

#include <array>
#include <optional>

#include "platform/calendar.h"

namespace harukopier::schedule {

struct CourseTickMemory {
    // Time of the previous tick of the interval timer; none before its first tick
    // after arming.
    std::optional<platform::TimeValue> previousIntervalTick;
    // Time of the previous tick of the day timer, or of its arming before the
    // first tick; none while the day timer was never armed.
    std::optional<platform::TimeValue> dayWindowStart;
    // The moment at which each day rule (every day, weekly, every N + 1 days)
    // last ran, so that a moment never runs a rule twice.
    std::array<std::optional<platform::TimeValue>, 3> lastDayRuleMoment{};

    void IntervalArmed() { previousIntervalTick.reset(); }
    void DayArmed(platform::TimeValue at) { dayWindowStart = at; }
};

}  // namespace harukopier::schedule
