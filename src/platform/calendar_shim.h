#pragma once
// Local time of the system's zone, one implementation per platform (localtime_r
// / mktime on POSIX; the Windows time zone's rules in calendar_win32.cpp). Only
// calendar.cpp uses these; range checks live there.

#include <ctime>
#include <optional>

#include "platform/calendar.h"

namespace harukopier::platform::detail {

// Local broken-down time of a moment; nullopt when the C library refuses it.
std::optional<std::tm> LocalTimeOf(TimeValue moment);

// The moment of local fields, as mktime (fields normalised in place); -1 when
// the conversion fails.
TimeValue MakeLocalTime(std::tm& fields);

}  // namespace harukopier::platform::detail
