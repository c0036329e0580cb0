#pragma once
// Counting periods the way the schedules count them.

#include <cstdint>

#include "platform/calendar.h"

namespace harukopier::schedule {

// Whole units of `unitSeconds` from `from` to `to`: a signed 64-bit division
// that truncates toward zero, taken as a signed 32-bit integer.
inline std::int32_t ElapsedUnits(platform::TimeValue to, platform::TimeValue from, std::int64_t unitSeconds) {
    return static_cast<std::int32_t>((to - from) / unitSeconds);
}

// True when the remainder of the truncating division count / period is 0, that is
// when count is a multiple of |period|. `period` must not be 0.
inline bool IsMultiple(std::int64_t count, std::int64_t period) {
    return count % period == 0;
}

// value / divisor rounded toward minus infinity; divisor > 0.
inline std::int64_t FloorDiv(std::int64_t value, std::int64_t divisor) {
    const std::int64_t quotient = value / divisor;
    return (value % divisor != 0 && value < 0) ? quotient - 1 : quotient;
}

// True when a multiple of |period| lies in (fromCount, toCount]. `period` must not be 0.
inline bool MultipleReached(std::int64_t fromCount, std::int64_t toCount, std::int64_t period) {
    const std::int64_t step = period < 0 ? -period : period;
    return FloorDiv(toCount, step) > FloorDiv(fromCount, step);
}

}  // namespace harukopier::schedule
