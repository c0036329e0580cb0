#pragma once
// The moments at which a day rule's hour begins, in local time.

#include <optional>
#include <vector>

#include "platform/calendar.h"

namespace harukopier::schedule {

// The first moment at which the local clock reads hour:00:00 or later on the local
// date year-month-day. On an ordinary day that is hour:00:00; when the clock is put
// back and reads the hour twice, the earlier of the two; when it jumps over the
// hour, the moment of the jump. nullopt when the date cannot be converted.
std::optional<platform::TimeValue> HourMomentOfDate(int year, int month, int day, int hour);

// Whether a local hour may begin in (start, end]: false only when both ends read
// the same local date and hour and the clock went forward between them. Most
// ticks of a day timer are one second inside one hour, where no rule can be met.
bool SpanMayHoldHourStart(platform::TimeValue start, platform::TimeValue end);

// The moments of `hour` (as above) that lie in (start, end], latest first; at most
// `maxDays` local dates back from `end` are looked at. Empty when the hour is not
// 0..23, the span is empty or the end cannot be converted to local time.
std::vector<platform::TimeValue> HourMomentsInSpan(platform::TimeValue start, platform::TimeValue end,
                                                   int hour, int maxDays = 400);

}  // namespace harukopier::schedule
