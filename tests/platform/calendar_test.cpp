#include "platform/calendar.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

#include "fakes/test_support.h"
#include "platform/clock.h"

namespace harukopier::platform {
namespace {

using testing::ScopedTimeZone;
using testing::ZoneAvailable;

constexpr TimeValue kFirstMoment = 0;           // 1970-01-01 00:00:00 UTC
constexpr TimeValue kLastMoment = 32535215999;  // 3000-12-31 23:59:59 UTC
constexpr TimeValue kSave2004 = 1088985788;     // 2004-07-05 09:03:08 JST
constexpr const char* kJapan = "JST-9";
constexpr const char* kUtc = "UTC0";
constexpr const char* kBerlin = "CET-1CEST,M3.5.0,M10.5.0/3";

struct Fields {
    int year, month, day, hour, minute, second;
};

std::optional<TimeValue> From(const Fields& f) {
    return FromLocal(f.year, f.month, f.day, f.hour, f.minute, f.second);
}

// On Windows a test needs the process to run in the zone it asks for (Wine takes
// the Windows zone from TZ when the process starts); elsewhere any zone can be set.
#define REQUIRE_ZONE(tz)                                                          \
    if (!ZoneAvailable(tz)) {                                                     \
        GTEST_SKIP() << "the Windows zone is not " << (tz) << " in this process"; \
    }

TEST(CalendarTest, SaveMomentOf2004RoundTripsThroughFieldsAndTexts) {
    REQUIRE_ZONE(kJapan);
    ScopedTimeZone zone(kJapan);
    EXPECT_EQ(FromLocal(2004, 7, 5, 9, 3, 8), kSave2004);

    const auto local = ToLocal(kSave2004);
    ASSERT_TRUE(local);
    EXPECT_EQ(local->year, 2004);
    EXPECT_EQ(local->month, 7);
    EXPECT_EQ(local->day, 5);
    EXPECT_EQ(local->hour, 9);
    EXPECT_EQ(local->minute, 3);
    EXPECT_EQ(local->second, 8);
    EXPECT_EQ(local->weekday, 1);  // a Monday

    const struct {
        const char* format;
        const char* text;
    } texts[] = {{"%Y", "2004"}, {"%m", "07"}, {"%d", "05"}, {"%H", "09"}, {"%M", "03"}, {"%S", "08"}};
    for (const auto& t : texts) {
        EXPECT_EQ(FormatLocal(kSave2004, t.format), t.text) << t.format;
    }
}

TEST(CalendarTest, TimeZoneChangeIsSeenAfterReload) {
    REQUIRE_ZONE(kJapan);
    REQUIRE_ZONE(kUtc);
    std::optional<int> japanHour;
    {
        ScopedTimeZone zone(kJapan);
        japanHour = ToLocal(kFirstMoment)->hour;
        ScopedTimeZone utc(kUtc);
        EXPECT_EQ(ToLocal(kFirstMoment)->hour, 0);
    }
    EXPECT_EQ(japanHour, 9);
}

// The supported range is the same on every platform, whatever the zone.
TEST(CalendarTest, FieldsOutsideTheSupportedRangeFail) {
    const Fields outside[] = {
        {0, 1, 1, 0, 0, 0},           // a stored year of 0 (empty time keys)
        {1969, 12, 31, 12, 0, 0},     // before 1970 in every zone
        {3001, 6, 1, 0, 0, 0},        // after 3000
        {-1, 1, 1, 0, 0, 0},          // nonsense from a hand-edited file
        {INT_MIN, 1, 1, 0, 0, 0},     //
        {INT_MAX, 1, 1, 0, 0, 0},     //
        {2004, INT_MAX, 1, 0, 0, 0},  // huge fields must not overflow inside mktime
        {2004, 1, INT_MIN, 0, 0, 0},  //
        {2004, 1, 1, INT_MAX, 0, 0},  //
        {2004, 1, 1, 0, INT_MIN, 0},  //
        {3000, 1, 1, 0, 0, INT_MAX},  // 68 years past 3000
    };
    for (const char* tz : {kJapan, kUtc}) {
        ScopedTimeZone zone(tz);
        for (const auto& f : outside) {
            EXPECT_EQ(From(f), std::nullopt) << tz << " " << f.year << "-" << f.month << "-" << f.day << " "
                                             << f.hour << ":" << f.minute << ":" << f.second;
        }
    }
}

// The ends of the range, read in a zone nine hours ahead of UTC: the first
// moment is 09:00 local, the last one 08:59:59 of the year 3001.
TEST(CalendarTest, RangeEndsAreExact) {
    REQUIRE_ZONE(kJapan);
    ScopedTimeZone zone(kJapan);
    EXPECT_EQ(FromLocal(1970, 1, 1, 9, 0, 0), kFirstMoment);
    EXPECT_EQ(FromLocal(3001, 1, 1, 8, 59, 59), kLastMoment);
    EXPECT_EQ(FromLocal(1970, 1, 1, 8, 59, 59), std::nullopt);
    EXPECT_EQ(FromLocal(1970, 1, 1, 5, 0, 0), std::nullopt);  // 1969-12-31 20:00 UTC
    EXPECT_EQ(FromLocal(3001, 1, 1, 9, 0, 0), std::nullopt);

    const auto last = ToLocal(kLastMoment);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->year, 3001);
    EXPECT_EQ(last->month, 1);
    EXPECT_EQ(last->day, 1);
    EXPECT_EQ(last->hour, 8);
    EXPECT_EQ(last->second, 59);
    EXPECT_EQ(last->weekday, 4);  // a Thursday
    EXPECT_EQ(FormatLocal(kLastMoment, "%Y"), "3001");
    const auto first = ToLocal(kFirstMoment);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->year, 1970);
    EXPECT_EQ(first->hour, 9);
    EXPECT_EQ(first->weekday, 4);  // a Thursday

    for (const TimeValue moment :
         {kFirstMoment - 1, kLastMoment + 1, TimeValue{INT64_MIN}, TimeValue{INT64_MAX}}) {
        EXPECT_EQ(ToLocal(moment), std::nullopt) << moment;
        EXPECT_EQ(FormatLocal(moment, "%Y"), "") << moment;
    }
}

// mktime's normalisation of fields out of their usual range.
TEST(CalendarTest, FieldsBeyondTheirRangeAreNormalised) {
    REQUIRE_ZONE(kJapan);
    ScopedTimeZone zone(kJapan);
    const struct {
        Fields given;
        Fields same;
    } cases[] = {
        {{2004, 13, 1, 0, 0, 0}, {2005, 1, 1, 0, 0, 0}},     // month 13
        {{2004, 0, 15, 0, 0, 0}, {2003, 12, 15, 0, 0, 0}},   // month 0
        {{2004, 2, 30, 0, 0, 0}, {2004, 3, 1, 0, 0, 0}},     // leap year
        {{2003, 2, 29, 0, 0, 0}, {2003, 3, 1, 0, 0, 0}},     //
        {{2004, 7, 0, 0, 0, 0}, {2004, 6, 30, 0, 0, 0}},     // day 0
        {{2004, 7, 5, 24, 0, 0}, {2004, 7, 6, 0, 0, 0}},     // hour 24
        {{2004, 7, 5, 9, -3, 8}, {2004, 7, 5, 8, 57, 8}},    // negative minute
        {{2004, 7, 5, 9, 3, 3600}, {2004, 7, 5, 10, 3, 0}},  // an hour of seconds
        {{2004, 1200, 1, 0, 0, 0}, {2103, 12, 1, 0, 0, 0}},  // a century of months
    };
    for (const auto& c : cases) {
        const auto given = From(c.given);
        ASSERT_TRUE(given) << c.given.year << "-" << c.given.month << "-" << c.given.day;
        EXPECT_EQ(given, From(c.same)) << c.given.year << "-" << c.given.month << "-" << c.given.day;
    }
}

TEST(CalendarTest, SummerAndWinterTimeFollowTheZone) {
    REQUIRE_ZONE(kBerlin);
    ScopedTimeZone zone(kBerlin);
    EXPECT_EQ(FromLocal(2021, 1, 15, 12, 0, 0), 1610708400);  // 11:00 UTC, CET
    EXPECT_EQ(FromLocal(2021, 7, 15, 12, 0, 0), 1626343200);  // 10:00 UTC, CEST
    EXPECT_EQ(ToLocal(1626343200)->hour, 12);
    // The clocks jump from 02:00 CET (01:00 UTC) to 03:00 CEST.
    EXPECT_EQ(ToLocal(1616893200 - 1)->hour, 1);
    EXPECT_EQ(ToLocal(1616893200)->hour, 3);
}

TEST(CalendarTest, TimeInTheSpringGapIsStillAMoment) {
    REQUIRE_ZONE(kBerlin);
    ScopedTimeZone zone(kBerlin);
    // 2021-03-28 02:30 does not exist in Berlin; mktime reads it with one of
    // the two offsets, 00:30 or 01:30 UTC, but never fails.
    const auto moment = FromLocal(2021, 3, 28, 2, 30, 0);
    ASSERT_TRUE(moment);
    EXPECT_TRUE(*moment == 1616891400 || *moment == 1616895000) << *moment;
}

// A stored time read an hour late hides what changed in that hour. glibc's
// mktime reads a repeated time with the offset of its previous call, so each
// case is read once after a winter time and once after a summer time.
TEST(CalendarTest, TimeInTheAutumnOverlapIsTheEarlierOfItsTwoMoments) {
    REQUIRE_ZONE(kBerlin);
    ScopedTimeZone zone(kBerlin);
    // 2021-10-31 01:00 UTC: 03:00 CEST becomes 02:00 CET, and 02:00 .. 02:59:59 comes twice.
    constexpr TimeValue kChange = 1635642000;
    const struct {
        Fields local;
        TimeValue moment;
    } cases[] = {
        {{2021, 10, 31, 1, 59, 59}, kChange - 3601},         // before the repeated hour: once
        {{2021, 10, 31, 2, 0, 0}, kChange - 3600},           // first 02:00, CEST
        {{2021, 10, 31, 2, 30, 0}, kChange - 1800},          // 00:30 UTC, not 01:30 UTC
        {{2021, 10, 31, 2, 59, 59}, kChange - 1},            // the last second of summer time
        {{2021, 10, 31, 3, 0, 0}, kChange + 3600},           // after it: once
        {{2021, 10, 30, 26, 30, 0}, kChange - 1800},         // hour 26 of the day before, carried over
        {{2021, 10, 31, 12, 0, 0}, kChange + 36000},         // the same day, CET
        {{2021, 10, 30, 2, 30, 0}, kChange - 86400 - 1800},  // the day before, CEST
    };
    for (const auto& c : cases) {
        for (const Fields& before : {Fields{2021, 1, 15, 12, 0, 0}, Fields{2021, 7, 15, 12, 0, 0}}) {
            SCOPED_TRACE(std::to_string(c.local.day) + " " + std::to_string(c.local.hour) + ":" +
                         std::to_string(c.local.minute) + " after month " + std::to_string(before.month));
            ASSERT_TRUE(From(before));
            EXPECT_EQ(From(c.local), c.moment);
        }
    }
}

#ifdef _WIN32
// Local time is the Windows zone's, whatever TZ says: MSYS, Cygwin and other
// tools set it to names such as "Asia/Tokyo", which the C runtime reads as UTC.
TEST(CalendarTest, TheWindowsZoneHoldsWhateverTzSays) {
    REQUIRE_ZONE(kJapan);
    for (const char* tz :
         {"Asia/Tokyo", "UTC0", "CET-1CEST,M3.5.0,M10.5.0/3", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(tz != nullptr ? tz : "(no TZ)");
        const testing::ScopedEnvironmentVariable env("TZ", tz);
        ReloadTimeZone();
        const auto local = ToLocal(kSave2004);
        ASSERT_TRUE(local);
        EXPECT_EQ(local->hour, 9);
        EXPECT_EQ(FromLocal(2004, 7, 5, 9, 3, 8), kSave2004);
        EXPECT_EQ(FormatLocal(kSave2004, "%H%M%S"), "090308");
    }
    ReloadTimeZone();
}
#endif

TEST(CalendarTest, SystemClockIsWithinTheSupportedRange) {
    const TimeValue now = SystemClock().Now();
    EXPECT_GT(now, FromLocal(2020, 1, 1, 0, 0, 0).value_or(kLastMoment));
    EXPECT_TRUE(ToLocal(now));
}

}  // namespace
}  // namespace harukopier::platform
