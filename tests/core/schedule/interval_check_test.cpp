// The interval schedule on ticks of a course's interval timer, against the real
// settings file, backup engine and folders.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/schedule/backup_world.h"
#include "fakes/fake_clock.h"
#include "fakes/test_support.h"
#include "schedule/interval_check.h"
#include "settings/keys.h"

namespace harukopier::schedule {
namespace {

using platform::TimeValue;
using testing::KeyValues;
using testing::Local;
using testing::LocalText;
namespace key = settings::key;

// As with the day tests, ticks are plain calls. What carries over from one to the next is the
// previous tick in memory and the reference time in the settings file, which a completed run moves
// forward.
class IntervalCheckTest : public ::testing::Test {
protected:
    void SetUp() override { world.MakeFolderCourse(course); }

    // The run takes no time on the test's clock: it ends at the tick time.
    Outcome Tick(TimeValue now) {
        // The check gets this fake clock as well as the context, and both must show the tick time,
        // or the reference stored after a run would differ from it. The engine inside world keeps
        // the machine's clock.
        clock.Set(now);
        context.now = now;
        return CheckIntervalSchedule({world.store, world.engine}, clock, context, memory, course);
    }

    // Reads the file again rather than any cached moment, so it shows what a run really stored; it
    // is empty when the stored fields do not convert.
    std::optional<TimeValue> Reference() const {
        return settings::ToMoment(
            settings::ReadTimeFields(world.store, course.section, settings::kIntervalReferenceKeys));
    }

    testing::ScopedTimeZone zone{"JST-9"};
    testing::BackupWorld world;
    const settings::Course& course = testing::CourseOf('C');
    testing::FakeClock clock;
    backup::RunContext context;
    CourseTickMemory memory;
};

// Sets both radios, because hours win when both are on. The period P is the count itself.
KeyValues Minutes(std::string count) {
    return {{key::kByInterval, "1"},
            {key::kIntervalMinutes, "1"},
            {key::kIntervalHours, "0"},
            {key::kIntervalCount, std::move(count)}};
}
// P is the count times 60: "2" gives 120 minutes.
KeyValues Hours(std::string count) {
    return {{key::kByInterval, "1"},
            {key::kIntervalMinutes, "0"},
            {key::kIntervalHours, "1"},
            {key::kIntervalCount, std::move(count)}};
}

// A negative secondsSinceReference puts the reference after the tick. An empty previousTickBefore
// makes this the first tick, and a negative one means that the previous tick read a later time, as
// after the clock was set back.
struct IntervalCase {
    const char* name;
    KeyValues keys;
    int secondsSinceReference;              // tick time - reference time
    std::optional<int> previousTickBefore;  // seconds between the previous tick and this one
    bool due;
};

// E is the whole minutes from the reference to the tick, cut toward zero, so -59 seconds gives E =
// 0. A first tick is due when E is a multiple of P, zero included; a later tick is due only if a
// multiple was reached since the previous one.
TEST_F(IntervalCheckTest, DecidesFromPeriodElapsedMinutesAndPreviousTick) {
    // The late tick shows the difference: 961 seconds gives E = 16, and 120 seconds earlier E was
    // 14, so 15 was passed and the run is due. In the same minute, 921 and 901 seconds both give
    // 15, so nothing new was reached. With -600 seconds E is -10, a multiple of 5 but not of 3.
    const IntervalCase cases[] = {
        {"minutes, first tick at E = 15", Minutes("15"), 15 * 60 + 1, std::nullopt, true},
        {"minutes, first tick at E = 14", Minutes("15"), 14 * 60 + 59, std::nullopt, false},
        {"minutes, zero-padded count", Minutes("05"), 10 * 60, std::nullopt, true},
        {"hours: P = 120 minutes, E = 120", Hours("2"), 120 * 60, std::nullopt, true},
        {"hours: P = 120 minutes, E = 60", Hours("2"), 60 * 60, std::nullopt, false},
        {"both radios: hours win, E = 2",
         {{key::kByInterval, "1"},
          {key::kIntervalMinutes, "1"},
          {key::kIntervalHours, "1"},
          {key::kIntervalCount, "2"}},
         2 * 60,
         std::nullopt,
         false},
        {"both radios: hours win, E = 120",
         {{key::kByInterval, "1"},
          {key::kIntervalMinutes, "1"},
          {key::kIntervalHours, "1"},
          {key::kIntervalCount, "2"}},
         120 * 60,
         std::nullopt,
         true},
        {"interval switched off",
         {{key::kByInterval, "0"}, {key::kIntervalMinutes, "1"}, {key::kIntervalCount, "1"}},
         60,
         std::nullopt,
         false},
        {"on/off tested for 1 exactly",
         {{key::kByInterval, "2"}, {key::kIntervalMinutes, "1"}, {key::kIntervalCount, "1"}},
         60,
         std::nullopt,
         false},
        {"neither radio",
         {{key::kByInterval, "1"},
          {key::kIntervalMinutes, "0"},
          {key::kIntervalHours, "0"},
          {key::kIntervalCount, "1"}},
         60,
         std::nullopt,
         false},
        {"empty count", Minutes(""), 60, std::nullopt, false},
        {"course inactive",
         {{key::kAction, "0"},
          {key::kByInterval, "1"},
          {key::kIntervalMinutes, "1"},
          {key::kIntervalCount, "1"}},
         60,
         std::nullopt,
         false},
        {"E = 0 just after the reference", Minutes("15"), 30, std::nullopt, true},
        {"E = 0 up to 59 s before the reference", Minutes("15"), -59, std::nullopt, true},
        {"negative E, a multiple of P", Minutes("5"), -600, std::nullopt, true},
        {"negative E, no multiple of P", Minutes("3"), -600, std::nullopt, false},
        {"negative count by hand: |P| counts", Minutes("-5"), 600, std::nullopt, true},
        {"regular tick reaches a multiple", Minutes("15"), 15 * 60 + 1, 60, true},
        {"regular tick between multiples", Minutes("15"), 16 * 60 + 1, 60, false},
        // The tick came late: E jumped from 14 to 16 across 15.
        {"late tick passed a multiple", Minutes("15"), 16 * 60 + 1, 120, true},
        // A second tick inside the same minute finds no new multiple.
        {"second tick in the same minute", Minutes("15"), 15 * 60 + 21, 20, false},
        // The run of the previous tick moved the reference to that tick: E is 0 again.
        {"tick 20 s after the run that moved the reference", Minutes("5"), 20, 20, false},
        {"clock set back between ticks", Minutes("15"), 15 * 60 + 1, -300, false},
    };
    const TimeValue now = Local(2024, 7, 5, 10, 15, 21);
    for (const IntervalCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left, so that the keys written next are the only ones
        // switched on.
        world.Set(course, {{key::kAction, "1"},
                           {key::kByInterval, "0"},
                           {key::kIntervalMinutes, "0"},
                           {key::kIntervalHours, "0"},
                           {key::kIntervalCount, ""}});
        world.Set(course, c.keys);
        const TimeValue reference = now - c.secondsSinceReference;
        // Written again for each case, since a due case before it has moved the stored reference
        // to now.
        world.SetTime(course, settings::kIntervalReferenceKeys, reference);
        memory = {};
        if (c.previousTickBefore) {
            // Planted directly instead of by a real tick, which could itself run the course and
            // move the reference.
            memory.previousIntervalTick = now - *c.previousTickBefore;
        }

        const Outcome outcome = Tick(now);

        EXPECT_TRUE(outcome.faults.empty());
        ASSERT_EQ(outcome.runs.size(), c.due ? 1U : 0U);
        EXPECT_EQ(Reference(), c.due ? now : reference) << "reference moves to the tick time after a run";
        // The tick is remembered even when the interval or the course is off.
        EXPECT_EQ(memory.previousIntervalTick, now);
    }
}

TEST_F(IntervalCheckTest, EveryFifteenMinutesCountsFromTheTickOfTheLastRun) {
    world.Set(course, Minutes("15"));
    // The first tick, at 10:01:21, is 61 seconds on, so E = 1 and it does not run; with E = 0 a
    // first tick would.
    world.SetTime(course, settings::kIntervalReferenceKeys, Local(2024, 7, 5, 10, 0, 20));
    std::vector<std::string> runs;
    // At 10:15:21 E is 15 (901 seconds) and the reference moves there, so 10:30:21 is exactly 900
    // seconds on. The next run would be at 10:45:21, after the loop ends.
    for (TimeValue tick = Local(2024, 7, 5, 10, 1, 21); tick <= Local(2024, 7, 5, 10, 40, 21); tick += 60) {
        if (!Tick(tick).runs.empty()) {
            runs.push_back(LocalText(tick));
            EXPECT_EQ(Reference(), tick);
        }
    }
    EXPECT_EQ(runs, (std::vector<std::string>{"2024-07-05 10:15:21", "2024-07-05 10:30:21"}));
    EXPECT_EQ(world.CopyFolders(course),
              (std::vector<std::string>{"KobexC20240705101521", "KobexC20240705103021"}));
}

TEST_F(IntervalCheckTest, LateAndDoubleTicksRunOncePerPeriod) {
    // Every 5 minutes from 10:00:00. The tick due at E = 5 comes late (E = 6), and
    // another tick follows 20 s after the run, when E is 0 again.
    world.Set(course, Minutes("5"));
    world.SetTime(course, settings::kIntervalReferenceKeys, Local(2024, 7, 5, 10, 0, 0));
    // E goes 1, 2, 3, 4 and then 6 at 10:06:10, which passes 5 and runs. From that new reference
    // 10:06:30 gives 0 and 10:10:10 gives 4, so the next run comes at 10:11:10 with E = 5.
    const std::vector<TimeValue> ticks = {
        Local(2024, 7, 5, 10, 1, 0),   Local(2024, 7, 5, 10, 2, 0),   Local(2024, 7, 5, 10, 3, 0),
        Local(2024, 7, 5, 10, 4, 30),  Local(2024, 7, 5, 10, 6, 10),  Local(2024, 7, 5, 10, 6, 30),
        Local(2024, 7, 5, 10, 7, 10),  Local(2024, 7, 5, 10, 8, 10),  Local(2024, 7, 5, 10, 9, 10),
        Local(2024, 7, 5, 10, 10, 10), Local(2024, 7, 5, 10, 11, 10), Local(2024, 7, 5, 10, 12, 10),
    };
    std::vector<std::string> runs;
    for (const TimeValue tick : ticks) {
        if (!Tick(tick).runs.empty()) {
            runs.push_back(LocalText(tick));
        }
    }
    EXPECT_EQ(runs, (std::vector<std::string>{"2024-07-05 10:06:10", "2024-07-05 10:11:10"}));
}

TEST_F(IntervalCheckTest, UnconvertibleReferenceRunsAndWritesNothing) {
    world.Set(course, Minutes("1"));  // no reference keys at all: year 0
    const TimeValue now = Local(2024, 7, 5, 10, 0, 0);
    // The whole file is compared, so a write to any key would show, not only one to the reference.
    const std::string before = testing::ReadFileBytes(world.store.file());

    const Outcome outcome = Tick(now);

    EXPECT_TRUE(outcome.runs.empty());
    ASSERT_EQ(outcome.faults.size(), 1U);
    EXPECT_EQ(outcome.faults[0].which, StoredTime::IntervalReference);
    // Compares addresses: the fault must point to the very course object that was passed in.
    EXPECT_EQ(outcome.faults[0].course, &course);
    EXPECT_EQ(outcome.faults[0].fields, settings::StoredTimeFields{});
    EXPECT_FALSE(outcome.Converted(course, StoredTime::IntervalReference));
    EXPECT_EQ(testing::ReadFileBytes(world.store.file()), before);
    EXPECT_TRUE(world.CopyFolders(course).empty());
}

TEST_F(IntervalCheckTest, RecordedTimeThatStopsTheRunLeavesTheReference) {
    world.Set(course, Minutes("1"));
    // An hour before the tick, so E = 60 and the one-minute period is due: the run does start, and
    // only the recorded year 1900 stops it.
    const TimeValue reference = Local(2024, 7, 5, 9, 0, 0);
    world.SetTime(course, settings::kIntervalReferenceKeys, reference);
    world.Set(course, {{"_yEar", "1900"}, {"_mOn", "1"}, {"_dAy", "1"}});

    const Outcome outcome = Tick(Local(2024, 7, 5, 10, 0, 0));

    ASSERT_EQ(outcome.runs.size(), 1U);
    EXPECT_EQ(outcome.runs[0].report.result, backup::RunResult::RecordedTimeInvalid);
    ASSERT_EQ(outcome.faults.size(), 1U);
    EXPECT_EQ(outcome.faults[0].which, StoredTime::RecordedSource);
    EXPECT_EQ(outcome.faults[0].fields.year, 1900);
    // A stopped run is listed in runs but does not move the reference, unlike a completed one, so
    // the elapsed time still counts from 09:00:00.
    EXPECT_EQ(Reference(), reference);
}

}  // namespace
}  // namespace harukopier::schedule
