#include "platform/calendar.h"

#include <array>
#include <chrono>
#include <cstdlib>
#include <tuple>

#include "platform/calendar_shim.h"

namespace harukopier::platform {

namespace {

// 1970-01-01 00:00:00 UTC .. 3000-12-31 23:59:59 UTC: the range of the Windows
// 64-bit time functions, applied on every platform.
constexpr TimeValue kFirstMoment = 0;
constexpr TimeValue kLastMoment = 32535215999;

bool InRange(TimeValue moment) {
    return moment >= kFirstMoment && moment <= kLastMoment;
}

// Fields come from hand-editable files and may be anything. mktime normalises
// overflowing fields, but a field far outside any supported moment could
// overflow inside the C library (tm_year = year - 1900 alone would for INT_MIN),
// so such values are refused before the call: any single field worth more than
// the whole supported range, or a rough sum far outside it, cannot succeed.
bool PlausibleFields(int year, int month, int day, int hour, int minute, int second) {
    constexpr std::int64_t kDay = 86400;
    constexpr std::int64_t kSlack = kDay * 2 * 366;
    const std::array<std::int64_t, 6> parts = {
        (static_cast<std::int64_t>(year) - 1970) * 31556952,  // mean Gregorian year
        (static_cast<std::int64_t>(month) - 1) * 2629746,     // mean month
        (static_cast<std::int64_t>(day) - 1) * kDay,
        static_cast<std::int64_t>(hour) * 3600,
        static_cast<std::int64_t>(minute) * 60,
        static_cast<std::int64_t>(second),
    };
    std::int64_t sum = 0;
    for (const std::int64_t part : parts) {
        if (std::llabs(part) > kLastMoment + kSlack) {
            return false;
        }
        sum += part;
    }
    return sum >= kFirstMoment - kSlack && sum <= kLastMoment + kSlack;
}

// How far the local clock of `moment` stands ahead of UTC, in seconds.
std::optional<TimeValue> OffsetAt(TimeValue moment) {
    const auto tm = detail::LocalTimeOf(moment);
    if (!tm) {
        return std::nullopt;
    }
    using namespace std::chrono;
    const sys_days date = year{tm->tm_year + 1900} / month{static_cast<unsigned>(tm->tm_mon + 1)} /
                          day{static_cast<unsigned>(tm->tm_mday)};
    const TimeValue wallClock = TimeValue{date.time_since_epoch().count()} * 86400 +
                                TimeValue{tm->tm_hour} * 3600 + TimeValue{tm->tm_min} * 60 + tm->tm_sec;
    return wallClock - moment;
}

bool SameReading(TimeValue a, TimeValue b) {
    const auto first = detail::LocalTimeOf(a);
    const auto second = detail::LocalTimeOf(b);
    const auto reading = [](const std::tm& tm) {
        return std::tie(tm.tm_year, tm.tm_mon, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    };
    return first && second && reading(*first) == reading(*second);
}

// The earlier moment that reads as `moment` does, when the clock reads that
// local time twice (the hour repeated when daylight saving ends); otherwise
// `moment` itself. A day before such a moment the clock stood further ahead
// of UTC; the earlier moment is the same reading at that offset.
TimeValue EarliestWithSameReading(TimeValue moment) {
    constexpr TimeValue kDay = 86400;
    const std::optional<TimeValue> offset = OffsetAt(moment);
    const std::optional<TimeValue> offsetBefore = OffsetAt(moment - kDay);
    if (!offset || !offsetBefore || *offsetBefore <= *offset) {
        return moment;
    }
    const TimeValue earlier = moment - (*offsetBefore - *offset);
    return InRange(earlier) && SameReading(earlier, moment) ? earlier : moment;
}

}  // namespace

std::optional<LocalFields> ToLocal(TimeValue moment) {
    if (!InRange(moment)) {
        return std::nullopt;
    }
    const auto tm = detail::LocalTimeOf(moment);
    if (!tm) {
        return std::nullopt;
    }
    return LocalFields{tm->tm_year + 1900, tm->tm_mon + 1, tm->tm_mday, tm->tm_hour,
                       tm->tm_min,         tm->tm_sec,     tm->tm_wday};
}

std::optional<TimeValue> FromLocal(int year, int month, int day, int hour, int minute, int second) {
    if (!PlausibleFields(year, month, day, hour, minute, second)) {
        return std::nullopt;
    }
    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    fields.tm_isdst = -1;  // daylight saving as the zone's rules say
    const TimeValue moment = detail::MakeLocalTime(fields);
    if (moment == -1 || !InRange(moment)) {
        return std::nullopt;
    }
    // A repeated local time is taken with whichever offset the system's
    // conversion tries first (glibc: the offset of its previous call). A stored
    // time read an hour late would hide what changed in that hour, so the
    // earlier moment is taken, the same on every platform and at every call.
    return EarliestWithSameReading(moment);
}

std::string FormatLocal(TimeValue moment, const char* format) {
    if (format == nullptr || !InRange(moment)) {
        return {};
    }
    const auto tm = detail::LocalTimeOf(moment);
    if (!tm) {
        return {};
    }
    char buffer[128];
    const std::size_t length = std::strftime(buffer, sizeof buffer, format, &*tm);
    return std::string(buffer, length);
}

}  // namespace harukopier::platform
