// Start-up runs, timer arming and tick dispatch of the seven courses.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/schedule/backup_world.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_timers.h"
#include "fakes/test_support.h"
#include "schedule/scheduler.h"
#include "settings/keys.h"

namespace harukopier::schedule {
namespace {

using platform::TimeValue;
using testing::CourseOf;
using testing::DayTimer;
using testing::DelayedDayArmTimer;
using testing::IntervalTimer;
using testing::Local;
namespace key = settings::key;

// GoogleTest builds a new fixture for each test, so stored settings, recorded timer calls and the
// clock never carry over. Members initialise in declaration order: the zone comes before the
// clock, whose start value is a local time, and the scheduler comes last because it is built from
// the world, the timers and the clock.
class SchedulerTest : public ::testing::Test {
protected:
    // Joins the letters in run order, so one string comparison checks both which courses ran and
    // in what order. An empty string means that nothing ran; faults do not show here.
    std::string Letters(const Outcome& outcome) const {
        std::string letters;
        for (const RunRecord& run : outcome.runs) {
            letters += run.course->letter;
        }
        return letters;
    }

    testing::ScopedTimeZone zone{"JST-9"};
    testing::BackupWorld world;
    testing::FakeClock clock{Local(2024, 7, 1, 8, 59, 59)};
    testing::FakeTimers timers;
    Scheduler scheduler{{world.store, world.engine}, timers, clock};
    backup::RunContext context;
};

TEST_F(SchedulerTest, StartupRunsActiveStartupCoursesInOrderAndGoesOnPastABadOne) {
    // Every course first gets a setup that would run at start-up. The overrides below must follow
    // this loop, or it would overwrite them.
    for (const settings::Course& course : settings::kCourses) {
        world.MakeFolderCourse(course);
        world.Set(course, {{key::kAtStartup, "1"}});
    }
    world.Set(CourseOf('B'), {{key::kAction, "0"}});     // start-up check alone is not enough
    world.Set(CourseOf('C'), {{key::kAtStartup, "0"}});  // active alone is not enough
    world.Set(CourseOf('E'), {{key::kAction, "2"}});     // only 1 counts as active
    world.Set(CourseOf('D'), {{"_yEar", "1900"}, {"_mOn", "1"}, {"_dAy", "1"}});
    context.now = clock.Now();

    const Outcome outcome = scheduler.RunStartupBackups(context);

    // B, C and E drop out through their settings. D stays in the list although it also reports a
    // fault, and F and G after it show that the fault does not end the loop.
    EXPECT_EQ(Letters(outcome), "ADFG");
    ASSERT_EQ(outcome.faults.size(), 1U);
    EXPECT_EQ(outcome.faults[0].course, &CourseOf('D'));
    EXPECT_EQ(outcome.faults[0].which, StoredTime::RecordedSource);
    EXPECT_EQ(world.CopyFolders(CourseOf('G')), std::vector<std::string>{"KobexG20240701085959"});
    EXPECT_TRUE(world.CopyFolders(CourseOf('C')).empty());
    EXPECT_TRUE(timers.calls.empty()) << "start-up runs arm nothing";
}

TEST_F(SchedulerTest, ArmsIntervalThenDayTimerOfEveryActiveCourse) {
    world.Set(CourseOf('A'), {{key::kAction, "1"}});
    world.Set(CourseOf('B'), {{key::kAction, "2"}});
    world.Set(CourseOf('C'), {{key::kAction, "1"}});
    world.Set(CourseOf('G'), {{key::kAction, "1"}});
    scheduler.ArmActiveCourses();
    // Comparing the whole list also proves what is absent: nothing for B, whose action is 2, nor
    // for D, E and F, which are given no action here.
    EXPECT_EQ(timers.calls,
              (std::vector<std::string>{"arm A interval 60000", "arm A day 1000", "arm C interval 60000",
                                        "arm C day 1000", "arm G interval 60000", "arm G day 1000"}));
}

TEST_F(SchedulerTest, DispatchesTicksByTimerIdentity) {
    // Every course: interval of one minute (due on every first tick) and every day
    // at 9:00, armed at 08:59:59 and ticked at 09:00:00.
    for (const settings::Course& course : settings::kCourses) {
        world.MakeFolderCourse(course, 0);
        world.Set(course, {{key::kByInterval, "1"},
                           {key::kIntervalMinutes, "1"},
                           {key::kIntervalCount, "1"},
                           {key::kByDay, "1"},
                           {key::kEveryDay, "1"},
                           {key::kHour, "9"}});
        // The reference time lies an hour before the tick, far more than the one-minute interval.
        world.SetTime(course, settings::kIntervalReferenceKeys, Local(2024, 7, 1, 8, 0, 0));
    }
    // Arming has to happen while the clock still reads 08:59:59, because a day timer looks only at
    // hours that come after its arming.
    scheduler.ArmActiveCourses();
    context.now = Local(2024, 7, 1, 9, 0, 0);
    struct DispatchCase {
        TimerId id;
        const char* ran;
    };
    // A and G are expected for both of their timers at the same tick time, so a run by interval
    // does not use up the run by day. B is a valid course that is due, so its empty result comes
    // from the unknown kind alone.
    const DispatchCase cases[] = {
        {IntervalTimer('A'), "A"},     {IntervalTimer('G'), "G"},
        {DayTimer('A'), "A"},          {DayTimer('D'), "D"},
        {DayTimer('G'), "G"},          {IntervalTimer(0), ""},  // no course
        {IntervalTimer('H'), ""},      {DayTimer('H'), ""},
        {DayTimer('a'), ""},                                                    // letters match exactly
        {DelayedDayArmTimer('H'), ""}, {{'B', static_cast<TimerKind>(7)}, ""},  // no kind
    };
    for (const DispatchCase& c : cases) {
        SCOPED_TRACE(testing::TimerText(c.id));
        EXPECT_EQ(Letters(scheduler.OnTimer(c.id, context)), c.ran);
    }
}

// Stands for a long copy that hands no timer tick on: it takes `duration` on
// the clock, at its first entry.
class SlowCopyPump final : public backup::EventPump {
public:
    SlowCopyPump(testing::FakeClock& clock, TimeValue duration) : m_clock(clock), m_duration(duration) {}
    // The exchange hands over the duration once and leaves 0. The first call moves the clock by
    // 1200 seconds and later calls by nothing, however many entries are copied.
    void PumpOne() override { m_clock.Advance(std::exchange(m_duration, 0)); }

private:
    testing::FakeClock& m_clock;
    TimeValue m_duration;
};

TEST_F(SchedulerTest, AnIntervalRunLongerThanThePeriodIsNotFollowedAtOnceByAnother) {
    // Every 15 minutes; the run of 09:00:00 copies for 20 minutes and no tick is
    // handled meanwhile, so the tick time stays at 09:00:00.
    const settings::Course& course = CourseOf('C');
    world.MakeFolderCourse(course, 3);
    world.Set(course, {{key::kByInterval, "1"}, {key::kIntervalMinutes, "1"}, {key::kIntervalCount, "15"}});
    // With a reference of 08:45:00 and a period of 15 minutes, the course is due exactly at
    // 09:00:00.
    world.SetTime(course, settings::kIntervalReferenceKeys, Local(2024, 7, 1, 8, 45, 0));
    clock.Set(Local(2024, 7, 1, 8, 59, 0));
    scheduler.ArmActiveCourses();
    SlowCopyPump slowCopy(clock, 20 * 60);
    context.pump = &slowCopy;

    // The tick time is read once, before the dispatch, so it stays put while the pump moves the
    // clock during the run.
    auto tick = [&] {
        context.now = clock.Now();  // as the main window sets the tick time
        return Letters(scheduler.OnTimer(IntervalTimer('C'), context));
    };
    clock.Set(Local(2024, 7, 1, 9, 0, 0));
    ASSERT_EQ(tick(), "C");
    ASSERT_EQ(clock.Now(), Local(2024, 7, 1, 9, 20, 0)) << "the copy took 20 minutes";
    EXPECT_EQ(settings::ToMoment(
                  settings::ReadTimeFields(world.store, course.section, settings::kIntervalReferenceKeys)),
              Local(2024, 7, 1, 9, 0, 0))
        << "the reference time is the tick time";

    // The timer's next ticks, once a minute: the next run comes at the next
    // multiple of 15 minutes after the end of the long one, and then every 15.
    std::vector<std::string> runs;
    // At 09:21 already 21 minutes have passed since the reference time, so a plain check for 15
    // elapsed minutes would run again at once. These later runs take no time, as the pump's
    // duration is used up.
    for (TimeValue at = Local(2024, 7, 1, 9, 21, 0); at <= Local(2024, 7, 1, 9, 50, 0); at += 60) {
        clock.Set(at);
        if (tick() == "C") {
            runs.push_back(testing::LocalText(at));
        }
    }
    EXPECT_EQ(runs, (std::vector<std::string>{"2024-07-01 09:30:00", "2024-07-01 09:45:00"}));
}

TEST_F(SchedulerTest, RearmStartsTheDayTimerOneSecondAfterTheIntervalTimer) {
    const settings::Course& course = CourseOf('C');
    world.MakeFolderCourse(course, 0);
    world.Set(course, {{key::kByDay, "1"}, {key::kEveryDay, "1"}, {key::kHour, "9"}});
    scheduler.Disarm(course);
    EXPECT_EQ(timers.calls, (std::vector<std::string>{"kill C interval", "kill C day", "kill C day-arm"}));
    // Cleared between steps so that each comparison sees only the calls of the step before it.
    timers.calls.clear();

    clock.Set(Local(2024, 7, 1, 8, 59, 58));
    EXPECT_TRUE(scheduler.Rearm(course));
    // The day timer itself is not armed yet; a separate day-arm timer stands in for it during the
    // first second.
    EXPECT_EQ(timers.calls, (std::vector<std::string>{"arm C interval 60000", "arm C day-arm 1000"}));
    timers.calls.clear();

    clock.Advance(1);
    context.now = clock.Now();
    EXPECT_TRUE(scheduler.OnTimer(DelayedDayArmTimer('C'), context).runs.empty());
    // The day-arm tick runs no backup. It kills its own timer before arming the day timer, so the
    // handover happens once.
    EXPECT_EQ(timers.calls, (std::vector<std::string>{"kill C day-arm", "arm C day 1000"}));

    // The day timer counts from its arming at 08:59:59: 09:00:00 is still ahead.
    context.now = Local(2024, 7, 1, 9, 0, 0);
    EXPECT_EQ(Letters(scheduler.OnTimer(DayTimer('C'), context)), "C");
}

TEST_F(SchedulerTest, RearmLeavesAnInactiveCourseWithoutTimers) {
    world.Set(CourseOf('E'), {{key::kAction, "0"}});
    EXPECT_FALSE(scheduler.Rearm(CourseOf('E')));
    // Not even a kill is recorded: taking down timers that still run is left to Disarm.
    EXPECT_TRUE(timers.calls.empty());
}

TEST_F(SchedulerTest, AnHourThatPassedBeforeTheArmingDoesNotRun) {
    const settings::Course& course = CourseOf('F');
    world.MakeFolderCourse(course, 0);
    world.Set(course, {{key::kByDay, "1"}, {key::kEveryDay, "1"}, {key::kHour, "9"}});
    // Arming at exactly 09:00:00 already counts as too late. The hour must lie after the arming,
    // whereas a tick falling exactly on the hour still runs, as the dispatch test shows.
    clock.Set(Local(2024, 7, 1, 9, 0, 0));
    scheduler.ArmActiveCourses();
    context.now = Local(2024, 7, 1, 9, 0, 1);
    EXPECT_TRUE(scheduler.OnTimer(DayTimer('F'), context).runs.empty());
}

}  // namespace
}  // namespace harukopier::schedule
