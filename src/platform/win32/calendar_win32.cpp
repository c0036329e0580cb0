// The Windows side of the clock and the calendar. Local time is the Windows time
// zone's, with its rules for the year in question (daylight saving included),
// never the C runtime's: that one reads TZ, and takes a name such as
// "Asia/Tokyo" (set by MSYS, Cygwin and other tools) for UTC.

#include <windows.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>

#include "platform/calendar_shim.h"
#include "platform/clock.h"

namespace harukopier::platform {

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;
// FILETIME counts 100-nanosecond ticks from 1601-01-01 00:00:00 UTC.
constexpr std::int64_t kTicksPerSecond = 10'000'000;
constexpr std::int64_t kSecondsFrom1601To1970 = 11'644'473'600;
// The years that SYSTEMTIME can hold.
constexpr std::int64_t kFirstSystemYear = 1601;
constexpr std::int64_t kLastSystemYear = 30827;

std::int64_t FloorDiv(std::int64_t value, std::int64_t divisor) {
    return value / divisor - (value % divisor < 0 ? 1 : 0);
}

std::int64_t FloorMod(std::int64_t value, std::int64_t divisor) {
    return value - FloorDiv(value, divisor) * divisor;
}

// Days from 1970-01-01 to a date of the Gregorian calendar (month 1..12).
std::int64_t DaysFromCivil(std::int64_t year, std::int64_t month, std::int64_t day) {
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = FloorDiv(year, 400);
    const std::int64_t yearOfEra = year - era * 400;
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

struct CivilDate {
    std::int64_t year;
    int month;  // 1..12
    int day;    // 1..31
};

CivilDate CivilFromDays(std::int64_t days) {
    days += 719468;
    const std::int64_t era = FloorDiv(days, 146097);
    const std::int64_t dayOfEra = days - era * 146097;
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
    const auto day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    const auto month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    return {yearOfEra + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

// The Windows zone's rules, one set per year (they may differ from year to year).
// Reading them costs registry reads, and a schedule converts times every second,
// so each year's rules are kept until the zone is read again.
class ZoneRules {
public:
    std::optional<TIME_ZONE_INFORMATION> ForYear(WORD year) {
        const std::scoped_lock lock(m_mutex);
        if (const auto known = m_years.find(year); known != m_years.end()) {
            return known->second;
        }
        TIME_ZONE_INFORMATION rules{};
        if (::GetTimeZoneInformationForYear(year, nullptr, &rules) == FALSE) {
            return std::nullopt;
        }
        m_years.emplace(year, rules);
        return rules;
    }

    void Forget() {
        const std::scoped_lock lock(m_mutex);
        m_years.clear();
    }

private:
    std::mutex m_mutex;
    std::map<WORD, TIME_ZONE_INFORMATION> m_years;
};

ZoneRules& Zone() {
    static ZoneRules zone;
    return zone;
}

std::optional<SYSTEMTIME> UtcOf(TimeValue moment) {
    const std::int64_t ticks = (moment + kSecondsFrom1601To1970) * kTicksPerSecond;
    const FILETIME time{static_cast<DWORD>(static_cast<std::uint64_t>(ticks) & 0xFFFFFFFFU),
                        static_cast<DWORD>(static_cast<std::uint64_t>(ticks) >> 32U)};
    SYSTEMTIME utc{};
    if (ticks < 0 || ::FileTimeToSystemTime(&time, &utc) == FALSE) {
        return std::nullopt;
    }
    return utc;
}

std::optional<TimeValue> MomentOf(const SYSTEMTIME& utc) {
    FILETIME time{};
    if (::SystemTimeToFileTime(&utc, &time) == FALSE) {
        return std::nullopt;
    }
    const auto ticks = static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32U) |
                                                 time.dwLowDateTime);
    return ticks / kTicksPerSecond - kSecondsFrom1601To1970;
}

}  // namespace

TimeValue SystemClock::Now() const {
    FILETIME now{};
    ::GetSystemTimeAsFileTime(&now);
    const auto ticks = static_cast<std::int64_t>((static_cast<std::uint64_t>(now.dwHighDateTime) << 32U) |
                                                 now.dwLowDateTime);
    return ticks / kTicksPerSecond - kSecondsFrom1601To1970;
}

namespace detail {

std::optional<std::tm> LocalTimeOf(TimeValue moment) {
    const std::optional<SYSTEMTIME> utc = UtcOf(moment);
    const std::optional<TIME_ZONE_INFORMATION> rules = utc ? Zone().ForYear(utc->wYear) : std::nullopt;
    SYSTEMTIME local{};
    if (!rules || ::SystemTimeToTzSpecificLocalTime(&*rules, &*utc, &local) == FALSE) {
        return std::nullopt;
    }
    const std::int64_t days = DaysFromCivil(local.wYear, local.wMonth, local.wDay);
    const std::int64_t wallClock = days * kSecondsPerDay + static_cast<std::int64_t>(local.wHour) * 3600 +
                                   static_cast<std::int64_t>(local.wMinute) * 60 + local.wSecond;
    std::tm fields{};
    fields.tm_year = local.wYear - 1900;
    fields.tm_mon = local.wMonth - 1;
    fields.tm_mday = local.wDay;
    fields.tm_hour = local.wHour;
    fields.tm_min = local.wMinute;
    fields.tm_sec = local.wSecond;
    fields.tm_wday = local.wDayOfWeek;
    fields.tm_yday = static_cast<int>(days - DaysFromCivil(local.wYear, 1, 1));
    // Daylight saving is on when the local time is ahead of the zone's standard offset.
    fields.tm_isdst = wallClock - moment != -static_cast<std::int64_t>(rules->Bias) * 60 ? 1 : 0;
    return fields;
}

TimeValue MakeLocalTime(std::tm& fields) {
    // Fields beyond their range carry over, as mktime does: month 13 is January
    // of the next year, minute -3 three minutes before the hour.
    std::int64_t year = static_cast<std::int64_t>(fields.tm_year) + 1900;
    std::int64_t month = fields.tm_mon;
    year += FloorDiv(month, 12);
    month = FloorMod(month, 12);
    const std::int64_t wallClock = (DaysFromCivil(year, month + 1, 1) + fields.tm_mday - 1) * kSecondsPerDay +
                                   static_cast<std::int64_t>(fields.tm_hour) * 3600 +
                                   static_cast<std::int64_t>(fields.tm_min) * 60 + fields.tm_sec;
    const CivilDate date = CivilFromDays(FloorDiv(wallClock, kSecondsPerDay));
    const std::int64_t second = FloorMod(wallClock, kSecondsPerDay);
    if (date.year < kFirstSystemYear || date.year > kLastSystemYear) {
        return -1;
    }
    SYSTEMTIME local{};
    local.wYear = static_cast<WORD>(date.year);
    local.wMonth = static_cast<WORD>(date.month);
    local.wDay = static_cast<WORD>(date.day);
    local.wHour = static_cast<WORD>(second / 3600);
    local.wMinute = static_cast<WORD>(second / 60 % 60);
    local.wSecond = static_cast<WORD>(second % 60);
    // A local time that a clock change skips or repeats is read by the zone's
    // rules: one of the moments it may mean.
    const std::optional<TIME_ZONE_INFORMATION> rules = Zone().ForYear(local.wYear);
    SYSTEMTIME utc{};
    if (!rules || ::TzSpecificLocalTimeToSystemTime(&*rules, &local, &utc) == FALSE) {
        return -1;
    }
    const std::optional<TimeValue> moment = MomentOf(utc);
    if (!moment) {
        return -1;
    }
    // As mktime does, the fields become the local time of the result.
    if (const std::optional<std::tm> normalised = LocalTimeOf(*moment)) {
        fields = *normalised;
    }
    return *moment;
}

}  // namespace detail

void ReloadTimeZone() {
    Zone().Forget();
}

}  // namespace harukopier::platform
