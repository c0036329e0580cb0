#pragma once
// The C library's calendar calls, one thin wrapper per platform
// (localtime_r / mktime on POSIX, _localtime64_s / _mktime64 on Windows).
// Only calendar.cpp uses these; range checks live there.

#include <ctime>
#include <optional>

#include "platform/calendar.h"

namespace harukopier::platform::detail {

// Local broken-down time of a moment; nullopt when the C library refuses it.
std::optional<std::tm> LocalTimeOf(TimeValue moment);

// mktime of the fields (normalised in place); -1 when the C library fails.
TimeValue MakeLocalTime(std::tm& fields);

}  // namespace harukopier::platform::detail
