/*
 * Converts between time values and local calendar fields using the C runtime's time zone, which
 * ReloadTimeZone reads again.
 */
#include <time.h>

#include "platform/calendar_shim.h"

namespace harukopier::platform {

namespace detail {

std::optional<std::tm> LocalTimeOf(TimeValue moment) {
    const __time64_t value = moment;
    std::tm fields{};
    if (::_localtime64_s(&fields, &value) != 0) {
        return std::nullopt;
    }
    return fields;
}

TimeValue MakeLocalTime(std::tm& fields) {
    // Also normalises the caller's fields; -1 means failure.
    return static_cast<TimeValue>(::_mktime64(&fields));
}

}  // namespace detail

void ReloadTimeZone() {
    ::_tzset();
}

}  // namespace harukopier::platform
