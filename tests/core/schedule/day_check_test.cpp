// The day schedule on ticks of a course's day timer, against the real settings
// file, backup engine and folders. 2024-07-01 is a Monday.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/schedule/backup_world.h"
#include "fakes/test_support.h"
#include "schedule/day_check.h"
#include "settings/keys.h"

namespace harukopier::schedule {
namespace {

using platform::TimeValue;
using testing::KeyValues;
using testing::Local;
using testing::LocalText;
namespace key = settings::key;

// No timer runs here: a test arms the memory with a start time and then passes in tick times of
// its choice. DayArmed has to come before the first Tick, since a tick looks at the time after the
// previous tick (or the arming) up to and including itself.
class DayCheckTest : public ::testing::Test {
protected:
    void SetUp() override { world.MakeFolderCourse(course); }

    // Day switch on, every radio off, nothing else stored.
    void Reset() {
        // Settings outlive a case in a table loop, so this also puts back the action and day
        // switches that an earlier case turned off. A stored day reference is not cleared.
        world.Set(course, {{key::kAction, "1"},
                           {key::kByDay, "1"},
                           {key::kEveryDay, "0"},
                           {key::kWeekly, "0"},
                           {key::kEveryNDays, "0"},
                           {key::kHour, ""},
                           {key::kWeekday, ""},
                           {key::kDayInterval, ""}});
    }

    Outcome Tick(TimeValue now) {
        // The run takes its time from the context, so the copy folder is stamped with the tick
        // time and not with the machine's clock.
        context.now = now;
        return CheckDaySchedule({world.store, world.engine}, context, memory, course);
    }

    // Declared before world, so the zone is in force before anything converts a local time and is
    // restored last. This zone has no daylight saving, so adding 86400 seconds gives the same hour
    // on the next day.
    testing::ScopedTimeZone zone{"JST-9"};
    testing::BackupWorld world;
    const settings::Course& course = testing::CourseOf('E');
    backup::RunContext context;
    CourseTickMemory memory;
};

// Like the two builders below, gives only the keys that differ from Reset, and so has to be
// written after it.
KeyValues EveryDay(std::string hour) {
    return {{key::kEveryDay, "1"}, {key::kHour, std::move(hour)}};
}
// Weekday "2" is Monday: the cases expect it to run on 2024-07-01 and not on the day after.
KeyValues Weekly(std::string weekday, std::string hour) {
    return {{key::kWeekly, "1"}, {key::kWeekday, std::move(weekday)}, {key::kHour, std::move(hour)}};
}
// The rule is due when D, the whole periods of 86400 seconds from the reference to the hour, is a
// multiple of n + 1. With n = 1, saved at 15:00 and hour 10, day 1 is 19 hours on (D = 0, due),
// day 2 is 43 hours (D = 1, not due) and day 3 is 67 hours (D = 2, due).
KeyValues EveryNPlusOne(std::string n, std::string hour) {
    return {{key::kEveryNDays, "1"}, {key::kDayInterval, std::move(n)}, {key::kHour, std::move(hour)}};
}

// Without a dayReference the case writes none, and one from an earlier case may still be stored;
// the cases that leave it out use only the daily and weekly rules, which do not need it.
struct DayCase {
    const char* name;
    KeyValues keys;
    std::optional<TimeValue> dayReference;
    TimeValue previousTick;  // or the arming
    TimeValue tick;
    int runs;
};

// A rule is judged at the start of its hour, not at the tick. The previous tick is outside the
// window and the current one inside: from 08:59:59 to 09:00:00 there is a run, from 09:00:00 to
// 09:00:01 there is none.
TEST_F(DayCheckTest, RulesAreMetWhenTheirHourBeganSinceThePreviousTick) {
    const TimeValue mon0900 = Local(2024, 7, 1, 9, 0, 0);
    const TimeValue tue0900 = Local(2024, 7, 2, 9, 0, 0);
    // All three rules are due on Monday at 9: the weekday matches, and an interval of 0 makes n +
    // 1 = 1, which divides any D.
    const KeyValues allThree = {{key::kEveryDay, "1"}, {key::kWeekly, "1"},      {key::kEveryNDays, "1"},
                                {key::kWeekday, "2"},  {key::kDayInterval, "0"}, {key::kHour, "9"}};
    // For n = -3 the divisor is |-3 + 1| = 2, and 29 June 09:00 to 1 July 09:00 gives D = 2, so it
    // is due. For n = -1 the divisor would be 0, which must count as not due. A window that holds
    // 09:00 on several days still gives one run per rule.
    const DayCase cases[] = {
        {"every day, tick in the second 09:00:00", EveryDay("9"), {}, mon0900 - 1, mon0900, 1},
        {"every day, the tick after it", EveryDay("9"), {}, mon0900, mon0900 + 1, 0},
        {"every day, the tick before it", EveryDay("9"), {}, mon0900 - 2, mon0900 - 1, 0},
        // The thread was busy across 09:00:00: the first tick after it reads 09:00:03.
        {"every day, late tick", EveryDay("9"), {}, mon0900 - 1, mon0900 + 3, 1},
        {"every day, ticks held up by a long copy", EveryDay("9"), {}, mon0900 - 110, mon0900 + 160, 1},
        {"every day, zero-padded hour", EveryDay("09"), {}, mon0900 - 1, mon0900, 1},
        {"every day, absent hour is midnight",
         {{key::kEveryDay, "1"}},
         {},
         Local(2024, 7, 1, 23, 59, 59),
         Local(2024, 7, 2, 0, 0, 0),
         1},
        {"every day, hour 24 by hand",
         EveryDay("24"),
         {},
         Local(2024, 7, 1, 23, 59, 59),
         Local(2024, 7, 2, 0, 0, 0),
         0},
        {"day switch off",
         {{key::kByDay, "0"}, {key::kEveryDay, "1"}, {key::kHour, "9"}},
         {},
         mon0900 - 1,
         mon0900,
         0},
        {"course inactive",
         {{key::kAction, "0"}, {key::kEveryDay, "1"}, {key::kHour, "9"}},
         {},
         mon0900 - 1,
         mon0900,
         0},
        {"weekly on Monday, Monday 09:00", Weekly("2", "9"), {}, mon0900 - 1, mon0900, 1},
        {"weekly on Monday, Tuesday 09:00", Weekly("2", "9"), {}, tue0900 - 1, tue0900, 0},
        {"weekly, absent weekday never matches", Weekly("", "9"), {}, mon0900 - 1, mon0900, 0},
        // Monday 23:00 passed during a long copy; the tick comes on Tuesday.
        {"weekly, weekday judged at the hour",
         Weekly("2", "23"),
         {},
         Local(2024, 7, 1, 22, 59, 59),
         Local(2024, 7, 2, 0, 0, 5),
         1},
        // The Part's examples: "1" = every other day, hour 10:00.
        {"every other day, saved 15:00 day 0, day 1", EveryNPlusOne("1", "10"), Local(2024, 7, 1, 15, 0, 0),
         Local(2024, 7, 2, 9, 59, 59), Local(2024, 7, 2, 10, 0, 0), 1},
        {"every other day, saved 15:00 day 0, day 2", EveryNPlusOne("1", "10"), Local(2024, 7, 1, 15, 0, 0),
         Local(2024, 7, 3, 9, 59, 59), Local(2024, 7, 3, 10, 0, 0), 0},
        {"every other day, saved 15:00 day 0, day 3", EveryNPlusOne("1", "10"), Local(2024, 7, 1, 15, 0, 0),
         Local(2024, 7, 4, 9, 59, 59), Local(2024, 7, 4, 10, 0, 0), 1},
        {"every other day, saved 09:00 day 0, day 0", EveryNPlusOne("1", "10"), Local(2024, 7, 1, 9, 0, 0),
         Local(2024, 7, 1, 9, 59, 59), Local(2024, 7, 1, 10, 0, 0), 1},
        {"every other day, saved 09:00 day 0, day 1", EveryNPlusOne("1", "10"), Local(2024, 7, 1, 9, 0, 0),
         Local(2024, 7, 2, 9, 59, 59), Local(2024, 7, 2, 10, 0, 0), 0},
        {"every other day, saved 09:00 day 0, day 2", EveryNPlusOne("1", "10"), Local(2024, 7, 1, 9, 0, 0),
         Local(2024, 7, 3, 9, 59, 59), Local(2024, 7, 3, 10, 0, 0), 1},
        // Saved 22:00, hour 23: at 23:00 D is 0; the late tick at 00:30 would find D = 1.
        {"every other day, count judged at the hour", EveryNPlusOne("1", "23"), Local(2024, 7, 1, 22, 0, 0),
         Local(2024, 7, 1, 22, 59, 59), Local(2024, 7, 2, 0, 30, 0), 1},
        {"every N + 1 days, absent N works as every day", EveryNPlusOne("", "9"), Local(2024, 6, 1, 12, 0, 0),
         tue0900 - 1, tue0900, 1},
        {"every N + 1 days, N = -1 by hand is never due", EveryNPlusOne("-1", "9"),
         Local(2024, 6, 1, 12, 0, 0), tue0900 - 1, tue0900, 0},
        {"every N + 1 days, N = -3 by hand counts |N + 1|", EveryNPlusOne("-3", "9"),
         Local(2024, 6, 29, 9, 0, 0), mon0900 - 1, mon0900, 1},
        {"several radios at once: each rule runs", allThree, Local(2024, 6, 1, 12, 0, 0), mon0900 - 1,
         mon0900, 3},
        // Asleep from Monday 08:00 to Wednesday 10:00: one run, late; no catching up per day.
        {"every day, wake from sleep across the hour",
         EveryDay("9"),
         {},
         Local(2024, 7, 1, 8, 0, 0),
         Local(2024, 7, 3, 10, 0, 0),
         1},
        {"weekly, wake from sleep across Monday",
         Weekly("2", "9"),
         {},
         Local(2024, 6, 30, 8, 0, 0),
         Local(2024, 7, 2, 10, 0, 0),
         1},
        {"two ticks in the same second", EveryDay("9"), {}, mon0900, mon0900, 0},
    };
    for (const DayCase& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        world.Set(course, c.keys);
        if (c.dayReference) {
            world.SetTime(course, settings::kDayReferenceKeys, *c.dayReference);
        }
        // Many cases share Monday 09:00 and the cases are not in time order. A memory kept from
        // the case before would treat that hour as already done.
        memory = {};
        memory.DayArmed(c.previousTick);

        const Outcome outcome = Tick(c.tick);

        EXPECT_TRUE(outcome.faults.empty());
        EXPECT_EQ(static_cast<int>(outcome.runs.size()), c.runs);
        // The window moves up to the tick even when nothing ran or the course is off, so hours
        // that pass while it is off are not made up later.
        EXPECT_EQ(memory.dayWindowStart, c.tick);
    }
}

TEST_F(DayCheckTest, TicksEverySecondRunOnceAtTheHourWhetherLateOrDoubled) {
    Reset();
    world.Set(course, EveryDay("9"));
    const TimeValue hour = Local(2024, 7, 1, 9, 0, 0);
    memory.DayArmed(hour - 5);
    // Two ticks read 09:00:00 (one of them delayed); then a gap of four seconds.
    const std::vector<TimeValue> ticks = {hour - 4, hour - 3, hour - 2, hour - 1,
                                          hour,     hour,     hour + 4, hour + 5};
    std::vector<std::string> runs;
    for (const TimeValue tick : ticks) {
        // Only the first tick at 09:00:00 has the hour in its window. The second spans no time at
        // all, and the one at 09:00:04 starts from 09:00:00, which is excluded.
        if (!Tick(tick).runs.empty()) {
            runs.push_back(LocalText(tick));
        }
    }
    EXPECT_EQ(runs, std::vector<std::string>{"2024-07-01 09:00:00"});

    // The first tick after 09:00:00 is late: it still runs, once.
    memory = {};
    // Armed at 08:59:59 on the next day: the tick at 09:00:02 has the hour behind it and runs, and
    // the one at 09:00:03 starts after it.
    memory.DayArmed(hour + 86400 - 1);
    EXPECT_EQ(Tick(hour + 86400 + 2).runs.size(), 1U);
    EXPECT_EQ(Tick(hour + 86400 + 3).runs.size(), 0U);
}

TEST_F(DayCheckTest, AMomentNeverRunsARuleTwiceEvenWhenTheClockIsSetBack) {
    Reset();
    world.Set(course, EveryDay("9"));
    const TimeValue hour = Local(2024, 7, 1, 9, 0, 0);
    memory.DayArmed(hour - 1);
    EXPECT_EQ(Tick(hour).runs.size(), 1U);
    // The clock is set back half a minute and passes 09:00:00 again, second by second.
    std::size_t again = 0;
    // Goes from 08:59:30 to 09:00:01, so one of these ticks reads 09:00:00 with 08:59:59 before
    // it, which would be a run if the memory did not know that the moment was used.
    for (TimeValue tick = hour - 30; tick <= hour + 1; ++tick) {
        again += Tick(tick).runs.size();
    }
    EXPECT_EQ(again, 0U);
    // The same hour a day later is a new moment, so the block must not outlast the one that
    // already ran.
    EXPECT_EQ(Tick(hour + 86400).runs.size(), 1U);
}

TEST_F(DayCheckTest, UnconvertibleDayReferenceStopsTheTickAfterTheEarlierRules) {
    Reset();
    // No day reference has been stored in this test, so its fields are all at their defaults and
    // do not convert. Only the third rule needs it, which lets the daily rule run first.
    world.Set(course,
              {{key::kEveryDay, "1"}, {key::kEveryNDays, "1"}, {key::kDayInterval, "1"}, {key::kHour, "9"}});
    const TimeValue hour = Local(2024, 7, 1, 9, 0, 0);
    memory.DayArmed(hour - 1);

    Outcome outcome = Tick(hour);
    EXPECT_EQ(outcome.runs.size(), 1U) << "every day ran before rule 3 was tested";
    ASSERT_EQ(outcome.faults.size(), 1U);
    EXPECT_EQ(outcome.faults[0].which, StoredTime::DayReference);
    EXPECT_EQ(outcome.faults[0].fields, settings::StoredTimeFields{});

    // Between the hours no rule can be met and nothing is read; the fault is found
    // again when the next hour begins, whatever the rules' hour.
    outcome = Tick(hour + 5);
    EXPECT_TRUE(outcome.Empty());
    // Called only to move the window up to 09:59:59, so that the next tick covers just the start
    // of 10:00. The daily rule, set to 9, is then not due, yet the fault is reported.
    Tick(hour + 3599);
    outcome = Tick(hour + 3600);
    EXPECT_TRUE(outcome.runs.empty());
    EXPECT_EQ(outcome.faults.size(), 1U);
}

TEST_F(DayCheckTest, RecordedTimeThatStopsARunEndsTheTick) {
    Reset();
    // Both rules are due on this Monday at 9, so two runs would be possible. The recorded year
    // 1900 stops the first one, and the weekly rule is then not tried.
    world.Set(course, {{key::kEveryDay, "1"},
                       {key::kWeekly, "1"},
                       {key::kWeekday, "2"},
                       {key::kHour, "9"},
                       {"_yEar", "1900"},
                       {"_mOn", "1"},
                       {"_dAy", "1"}});
    const TimeValue hour = Local(2024, 7, 1, 9, 0, 0);
    memory.DayArmed(hour - 1);

    const Outcome outcome = Tick(hour);

    // An entry in runs means that a run was started, not that it made a copy; the report's result
    // tells which.
    ASSERT_EQ(outcome.runs.size(), 1U);
    EXPECT_EQ(outcome.runs[0].report.result, backup::RunResult::RecordedTimeInvalid);
    ASSERT_EQ(outcome.faults.size(), 1U);
    EXPECT_EQ(outcome.faults[0].which, StoredTime::RecordedSource);
    EXPECT_TRUE(world.CopyFolders(course).empty());
}

TEST_F(DayCheckTest, ADueRunMakesItsCopyFolderAtTheTickTime) {
    Reset();
    world.Set(course, EveryDay("9"));
    const TimeValue late = Local(2024, 7, 1, 9, 0, 2);
    memory.DayArmed(late - 3);
    ASSERT_EQ(Tick(late).runs.size(), 1U);
    // The stamp ends in 090002, the late tick, and not in 090000, the hour that made the run due.
    EXPECT_EQ(world.CopyFolders(course), std::vector<std::string>{"KobexE20240701090002"});
}

}  // namespace
}  // namespace harukopier::schedule
