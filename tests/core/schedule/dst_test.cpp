// Day rules on the days that daylight saving time begins and ends, in a zone that
// has them (Central European Time). On Windows they run where the process's
// Windows zone is that one (the Wine suites run them again in Europe/Berlin).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/schedule/backup_world.h"
#include "fakes/test_support.h"
#include "schedule/day_check.h"
#include "settings/keys.h"

namespace harukopier::schedule {
namespace {

using platform::TimeValue;
using testing::Local;
using testing::LocalText;
namespace key = settings::key;

constexpr TimeValue kSpringChangeUtc = 1711846800;  // 2024-03-31 01:00 UTC: 02:00 CET becomes 03:00 CEST
constexpr TimeValue kAutumnChangeUtc = 1729990800;  // 2024-10-27 01:00 UTC: 03:00 CEST becomes 02:00 CET
constexpr TimeValue kHour = 3600;

// The local reading, marked where the autumn night reads an hour twice.
std::string Reading(TimeValue moment) {
    const bool firstOfTwo = moment >= kAutumnChangeUtc - 3600 && moment < kAutumnChangeUtc;
    return LocalText(moment) + (firstOfTwo ? " CEST" : "");
}

class DaylightSavingTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testing::ZoneAvailable(kCentralEurope)) {
            GTEST_SKIP() << "the Windows zone is not Central European in this process";
        }
        world.MakeFolderCourse(course);
        world.Set(course, {{key::kByDay, "1"}});
    }

    // Ticks every second through (from, to] and returns the local readings of the
    // ticks that ran the course.
    std::vector<std::string> TickThrough(TimeValue from, TimeValue to) {
        memory = {};
        memory.DayArmed(from);
        std::vector<std::string> runs;
        for (TimeValue tick = from + 1; tick <= to; ++tick) {
            context.now = tick;
            if (!CheckDaySchedule({world.store, world.engine}, context, memory, course).runs.empty()) {
                runs.push_back(Reading(tick));
            }
        }
        return runs;
    }

    static constexpr const char* kCentralEurope = "CET-1CEST,M3.5.0,M10.5.0/3";
    testing::ScopedTimeZone zone{kCentralEurope};
    testing::BackupWorld world;
    const settings::Course& course = testing::CourseOf('B');
    backup::RunContext context;
    CourseTickMemory memory;
};

struct ChangeDayCase {
    const char* name;
    const char* hour;
    TimeValue from;
    TimeValue to;
    std::vector<std::string> runs;
};

TEST_F(DaylightSavingTest, EveryDayRunsOnceOnTheDaysTheClockChanges) {
    const ChangeDayCase cases[] = {
        // 02:00 does not exist that night: the run comes when the clock jumps past it.
        {"spring, hour 2 is skipped",
         "2",
         kSpringChangeUtc - 3610,
         kSpringChangeUtc + 10,
         {"2024-03-31 03:00:00"}},
        {"spring, hour 3", "3", kSpringChangeUtc - 10, kSpringChangeUtc + 10, {"2024-03-31 03:00:00"}},
        {"spring, hour 1", "1", kSpringChangeUtc - 3610, kSpringChangeUtc - 3590, {"2024-03-31 01:00:00"}},
        {"spring, hour 9",
         "9",
         kSpringChangeUtc + 6 * kHour - 10,
         kSpringChangeUtc + 6 * kHour + 10,
         {"2024-03-31 09:00:00"}},
        // 02:00 comes twice that night: the first time only.
        {"autumn, hour 2 read twice",
         "2",
         kAutumnChangeUtc - 3610,
         kAutumnChangeUtc + 10,
         {"2024-10-27 02:00:00 CEST"}},
        {"autumn, hour 3", "3", kAutumnChangeUtc - 10, kAutumnChangeUtc + 3610, {"2024-10-27 03:00:00"}},
        {"autumn, hour 9",
         "9",
         kAutumnChangeUtc + 7 * kHour - 10,
         kAutumnChangeUtc + 7 * kHour + 10,
         {"2024-10-27 09:00:00"}},
    };
    for (const ChangeDayCase& c : cases) {
        SCOPED_TRACE(c.name);
        world.Set(course, {{key::kEveryDay, "1"}, {key::kHour, c.hour}});
        EXPECT_EQ(TickThrough(c.from, c.to), c.runs);
    }
}

TEST_F(DaylightSavingTest, EveryOtherDayCountsWholePeriodsOf86400Seconds) {
    // Saved at 10:00 the day before the clock goes forward. The 10:00 of the change
    // day is only 23 hours later (D = 0), that of the next day 47 hours (D = 1).
    world.Set(course, {{key::kEveryNDays, "1"}, {key::kDayInterval, "1"}, {key::kHour, "10"}});
    world.SetTime(course, settings::kDayReferenceKeys, Local(2024, 3, 30, 10, 0, 0));
    std::vector<std::string> runs;
    for (int day = 31; day <= 33; ++day) {
        const TimeValue ten = Local(2024, 3, day, 10, 0, 0);
        const std::vector<std::string> found = TickThrough(ten - 2, ten + 2);
        runs.insert(runs.end(), found.begin(), found.end());
    }
    EXPECT_EQ(runs, (std::vector<std::string>{"2024-03-31 10:00:00", "2024-04-02 10:00:00"}));
}

}  // namespace
}  // namespace harukopier::schedule
