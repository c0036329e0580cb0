/*
 * Finds the moments at which a local hour begins, judged by what the local clock reads, so that
 * changes of daylight saving time are covered. HourMomentsInSpan first lets SpanMayHoldHourStart
 * rule out short spans by their two ends, then walks back date by date from the end and asks
 * HourMomentOfDate for each. That function corrects the platform's conversion by reading the clock
 * around it. No state is kept between calls.
 */
#include "schedule/hour_moments.h"

#include <tuple>

namespace harukopier::schedule {

namespace {

using platform::LocalFields;
using platform::TimeValue;

// The tuple holds references into f and compares from year down to second; it must not outlive f.
auto Reading(const LocalFields& f) {
    return std::tie(f.year, f.month, f.day, f.hour, f.minute, f.second);
}

bool ReadsAtLeast(TimeValue moment, const LocalFields& target) {
    const auto local = platform::ToLocal(moment);
    return local && Reading(*local) >= Reading(target);
}

bool ReadsExactly(TimeValue moment, const LocalFields& target) {
    const auto local = platform::ToLocal(moment);
    return local && Reading(*local) == Reading(target);
}

// The local date before the given one.
std::optional<LocalFields> PreviousDate(const LocalFields& date) {
    // Noon is never skipped by a change of daylight saving time.
    const auto noon = platform::FromLocal(date.year, date.month, date.day - 1, 12, 0, 0);
    if (!noon) {
        return std::nullopt;
    }
    return platform::ToLocal(*noon);
}

}  // namespace

bool SpanMayHoldHourStart(TimeValue start, TimeValue end) {
    if (end <= start) {
        return false;
    }
    constexpr TimeValue kHour = 3600;
    if (end - start >= kHour) {
        return true;
    }
    const auto from = platform::ToLocal(start);
    const auto to = platform::ToLocal(end);
    if (!from || !to) {
        return true;  // let the full search decide
    }
    // From 10:15:00 to 10:15:01 no hour begins. From 10:59:59 to 11:00:00 one does, and from 1:50
    // back to 1:10 one may.
    const bool sameHour = std::tie(from->year, from->month, from->day, from->hour) ==
                          std::tie(to->year, to->month, to->day, to->hour);
    // Within one hour and forward: the clock was not put back in between.
    return !(sameHour && Reading(*from) < Reading(*to));
}

std::optional<TimeValue> HourMomentOfDate(int year, int month, int day, int hour) {
    const auto guess = platform::FromLocal(year, month, day, hour, 0, 0);
    if (!guess) {
        return std::nullopt;
    }
    LocalFields target;
    target.year = year;
    target.month = month;
    target.day = day;
    target.hour = hour;
    constexpr TimeValue kHour = 3600;
    // When the clock goes back from 3:00 to 2:00, the guess for hour 2 may be the second reading;
    // the first is then 3600 seconds earlier.
    if (ReadsExactly(*guess - kHour, target)) {
        return *guess - kHour;  // the clock reads this hour twice: the first time
    }
    if (ReadsExactly(*guess, target)) {
        return *guess;
    }
    // The clock skips the hour: find the first moment that reads past it.
    TimeValue low = *guess - 2 * kHour;
    TimeValue high = *guess + 2 * kHour;
    // The search needs a low end before the target and a high end at or past it; without that
    // bracket there is no answer.
    if (ReadsAtLeast(low, target) || !ReadsAtLeast(high, target)) {
        return std::nullopt;
    }
    // Low always reads before the target and high at or past it. The 14400 seconds shrink to 1 in
    // about 14 steps, and high is then the moment of the jump: 3:00:00 for a skipped 2:00.
    while (high - low > 1) {
        const TimeValue middle = low + (high - low) / 2;
        if (ReadsAtLeast(middle, target)) {
            high = middle;
        } else {
            low = middle;
        }
    }
    return high;
}

std::vector<TimeValue> HourMomentsInSpan(TimeValue start, TimeValue end, int hour, int maxDays) {
    std::vector<TimeValue> moments;
    if (hour < 0 || hour > 23 || end <= start) {
        return moments;
    }
    auto date = platform::ToLocal(end);
    if (!date || !SpanMayHoldHourStart(start, end)) {
        return moments;
    }
    for (int days = 0; date && days < maxDays; ++days) {
        const auto moment = HourMomentOfDate(date->year, date->month, date->day, hour);
        if (moment) {
            // Earlier dates only give earlier moments, so the walk ends here. A moment after the
            // end is merely passed over: with the end at 9:00 and hour 22, the first hit is
            // yesterday's.
            if (*moment <= start) {
                break;
            }
            if (*moment <= end) {
                moments.push_back(*moment);
            }
        }
        date = PreviousDate(*date);
    }
    return moments;
}

}  // namespace harukopier::schedule
