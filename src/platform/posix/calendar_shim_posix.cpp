/*
 * Converts between a moment in seconds and local calendar fields through the C library, using the
 * process-wide time zone that ReloadTimeZone reads afresh.
 */
#include <time.h>

#include <limits>

#include "platform/calendar_shim.h"

namespace harukopier::platform {

namespace detail {

std::optional<std::tm> LocalTimeOf(TimeValue moment) {
    static_assert(sizeof(time_t) >= sizeof(TimeValue), "64-bit time_t required");
    const time_t value = static_cast<time_t>(moment);
    std::tm fields{};
    if (::localtime_r(&value, &fields) == nullptr) {
        return std::nullopt;
    }
    return fields;
}

// mktime also normalises `fields` in place: 32 January comes back as 1 February.
TimeValue MakeLocalTime(std::tm& fields) {
    return static_cast<TimeValue>(::mktime(&fields));
}

}  // namespace detail

void ReloadTimeZone() {
    ::tzset();
}

}  // namespace harukopier::platform
