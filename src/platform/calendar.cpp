#include "platform/calendar.h"

#include <array>
#include <cstdlib>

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
    return moment;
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
