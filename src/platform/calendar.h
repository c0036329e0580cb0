#pragma once
// Calendar time: a moment is a signed 64-bit count of seconds since
// 1970-01-01 00:00:00 UTC, turned into local calendar fields and back by the
// system's time zone: on POSIX the C library's (localtime / mktime, TZ), on
// Windows the Windows time zone's rules for each year (the C runtime and TZ play
// no part there). Daylight saving follows the zone in both directions.
//
// Both platforms accept exactly the moments from 1970-01-01 00:00:00 UTC to
// 3000-12-31 23:59:59 UTC, the range of the Windows 64-bit time functions, so a
// settings file behaves alike everywhere: a stored year of 0 is a failure on both.

#include <cstdint>
#include <optional>
#include <string>

namespace harukopier::platform {

using TimeValue = std::int64_t;

struct LocalFields {
    int year = 0;     // full year, e.g. 2004
    int month = 0;    // 1..12
    int day = 0;      // 1..31
    int hour = 0;     // 0..23
    int minute = 0;   // 0..59
    int second = 0;   // 0..60
    int weekday = 0;  // 0 = Sunday .. 6 = Saturday
};

// Local calendar fields of a moment; nullopt when the moment is out of range or
// the conversion fails.
std::optional<LocalFields> ToLocal(TimeValue moment);

// The moment of local calendar fields (month 1..12, full year), normalising
// out-of-range fields as mktime does (month 13 is January of the next year) and
// letting the zone decide daylight saving. A local time that the clock reads
// twice (the hour repeated when daylight saving ends) gives the earlier of its
// two moments; one that a clock change skips gives one of the moments it may
// mean. nullopt when the conversion fails or the result lies outside the
// supported range.
std::optional<TimeValue> FromLocal(int year, int month, int day, int hour, int minute, int second);

// strftime of the moment's local time with one format ("%Y", "%m", ...); empty
// text when the conversion or the formatting fails.
std::string FormatLocal(TimeValue moment, const char* format);

// Reads the system's time zone again: TZ on POSIX (tests that change it call
// this), the Windows time zone on Windows (the program calls this when Windows
// says that the time or the zone changed).
void ReloadTimeZone();

}  // namespace harukopier::platform
