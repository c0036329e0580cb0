// Start-up of the main window and ticks handled during folder copies.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app/main_window_fixture.h"

namespace harukopier::app {
namespace {

using testing::CourseOf;
using testing::Local;
namespace key = settings::key;

// Start-up runs come first, in course order, then the timers of the active courses are armed, and
// only then may a box open; the tests follow this order through the calls the fake front end
// records and through checks made inside its callbacks. Two further tests send ticks to the
// running window: one from inside a folder copy, to show which nested runs are allowed, and one
// for each kind of timer, to show that the tick time follows the clock. Settings and clock are set
// before Start, because the start-up runs and the arming happen within it.
TEST_F(MainWindowTest, StartupRunsCoursesAToGBeforeAnyTimerIsArmed) {
    for (const char letter : {'G', 'A', 'C'}) {  // set up out of order on purpose
        world.MakeFolderCourse(CourseOf(letter));
        world.Set(CourseOf(letter), {{key::kAtStartup, "1"}});
    }
    world.MakeFolderCourse(CourseOf('B'));  // active, no start-up run
    world.MakeFolderCourse(CourseOf('D'));
    world.Set(CourseOf('D'), {{key::kAction, "0"}, {key::kAtStartup, "1"}});  // start-up alone runs nothing
    std::string order;
    // Called while a copy hands on events, so these checks see the state during the runs and not
    // after them.
    front.onPump = [&] {
        EXPECT_TRUE(front.armed.empty()) << "a timer was armed before the start-up runs ended";
        EXPECT_TRUE(front.trayIconShown);
        EXPECT_EQ(world.ForceFlag(), 1);
        const char running = Running();
        // One copy can call this several times, so a letter is added only when it differs from the
        // last one: A, A, C, G gives ACG.
        if (order.empty() || order.back() != running) {
            order += running;
        }
    };

    dlg.Start();

    EXPECT_EQ(order, "ACG");
    EXPECT_EQ(front.calls.front(), "connect");
    EXPECT_EQ(front.calls[1], "tray add Harukopier");
    // Arming has to be the last thing Start does: two timers for each of the four active courses
    // A, B, C and G make the final 8 calls. D is switched off and gets none.
    const std::vector<std::string> arming(front.calls.end() - 8, front.calls.end());
    EXPECT_EQ(arming,
              (std::vector<std::string>{"arm A interval 60000", "arm A day 1000", "arm B interval 60000",
                                        "arm B day 1000", "arm C interval 60000", "arm C day 1000",
                                        "arm G interval 60000", "arm G day 1000"}));
    EXPECT_EQ(world.ForceFlag(), 1);
    EXPECT_EQ(dlg.pendingCourse(), 0);
    EXPECT_EQ(dlg.context().now, clock.Now());
    EXPECT_EQ(world.CopyFolders(CourseOf('A')), std::vector<std::string>{"KobexA20240701080000"});
    EXPECT_EQ(world.CopyFolders(CourseOf('G')), std::vector<std::string>{"KobexG20240701080000"});
    EXPECT_TRUE(world.CopyFolders(CourseOf('B')).empty());
    EXPECT_TRUE(world.CopyFolders(CourseOf('D')).empty());
    EXPECT_TRUE(front.boxes.empty());
}

TEST_F(MainWindowTest, StartupWithoutSettingsFileWritesTheForceFlagAndArmsNothing) {
    dlg.Start();
    EXPECT_EQ(world.ForceFlag(), 1);
    EXPECT_TRUE(front.armed.empty());
    // Position 0 means that the file begins with this section; a missing section would give npos
    // and fail.
    EXPECT_EQ(testing::ReadFileBytes(world.store.file()).find("[Kobex_root]"), 0U);
}

TEST_F(MainWindowTest, ACourseWithAnUnreadableRecordedTimeStopsNeitherRunsNorTimersOfTheOthers) {
    for (const char letter : {'A', 'B', 'C'}) {
        world.MakeFolderCourse(CourseOf(letter));
        world.Set(CourseOf(letter), {{key::kAtStartup, "1"}});
    }
    // A year that cannot be converted in the recorded source time makes B's start-up run stop with
    // a fault. B stands between A and C, so the test sees whether the pass goes on after it.
    world.Set(CourseOf('B'), {{"_yEar", "1900"}, {"_mOn", "1"}, {"_dAy", "1"}});
    front.whileBoxOpen = [&](const MessageBoxRequest&) {
        EXPECT_TRUE(front.IsArmed(testing::IntervalTimer('C')) && front.IsArmed(testing::DayTimer('C')))
            << "the box came before the timers";
    };

    dlg.Start();

    EXPECT_EQ(world.CopyFolders(CourseOf('A')).size(), 1U);
    EXPECT_TRUE(world.CopyFolders(CourseOf('B')).empty());
    EXPECT_EQ(world.CopyFolders(CourseOf('C')).size(), 1U);
    // B is included: its fault stops the run but not its timers.
    for (const char letter : {'A', 'B', 'C'}) {
        EXPECT_TRUE(front.IsArmed(testing::IntervalTimer(letter))) << letter;
        EXPECT_TRUE(front.IsArmed(testing::DayTimer(letter))) << letter;
    }
    EXPECT_EQ(world.ForceFlag(), 1);
    ASSERT_EQ(front.boxes.size(), 1U);
    EXPECT_EQ(front.boxes[0].caption, "Harukopier");
    EXPECT_EQ(front.boxes[0].icon, BoxIcon::Stop);
    EXPECT_EQ(front.boxes[0].buttons, BoxButtons::Ok);
    EXPECT_NE(front.boxes[0].text.find("B\u3000コース"), std::string::npos);
    EXPECT_NE(front.boxes[0].text.find("_yEar"), std::string::npos);
    EXPECT_NE(front.boxes[0].text.find("1900"), std::string::npos);
    EXPECT_NE(testing::ReadFileBytes(world.log.file()).find("1900"), std::string::npos) << "logged as well";
}

// A's interval run starts at 08:59:59. During its copy the clock moves to 09:00:00, where B's day
// tick runs B to its end inside A's run and A's own day tick is refused. Each copy folder carries
// the time of the tick that started its run.
TEST_F(MainWindowTest, TicksNestedInAFolderCopyRunOtherCoursesAndAreRefusedForTheSameCourse) {
    // A backs up every minute and every day at 9:00; B every day at 9:00.
    EveryDayAt('A', "9");
    world.Set(CourseOf('A'),
              {{key::kByInterval, "1"}, {key::kIntervalMinutes, "1"}, {key::kIntervalCount, "1"}});
    world.SetTime(CourseOf('A'), settings::kIntervalReferenceKeys, Local(2024, 7, 1, 8, 0, 0));
    EveryDayAt('B', "9");
    clock.Set(Local(2024, 7, 1, 8, 59, 58));
    dlg.Start();

    bool nested = false;
    front.onPump = [&] {
        if (nested) {
            return;
        }
        // Set before the ticks are fired, because B's copy calls this function again from inside;
        // otherwise the ticks would nest without end.
        nested = true;
        // 09:00:00 arrives while A copies: the day timers of B and of A itself tick.
        clock.Set(Local(2024, 7, 1, 9, 0, 0));
        front.Fire(testing::DayTimer('B'));
        front.Fire(testing::DayTimer('A'));
        EXPECT_EQ(Running(), 'A');
    };
    clock.Set(Local(2024, 7, 1, 8, 59, 59));
    front.Fire(testing::IntervalTimer('A'));

    EXPECT_TRUE(nested);
    EXPECT_EQ(world.CopyFolders(CourseOf('A')), std::vector<std::string>{"KobexA20240701085959"});
    EXPECT_EQ(world.CopyFolders(CourseOf('B')), std::vector<std::string>{"KobexB20240701090000"});
    // The reference is the tick that started the run, not the tick time that
    // the ticks handled during it moved on.
    EXPECT_EQ(settings::ToMoment(settings::ReadTimeFields(world.store, CourseOf('A').section,
                                                          settings::kIntervalReferenceKeys)),
              Local(2024, 7, 1, 8, 59, 59));
    // A marker equals the course's section while its run is in progress. The lower-case letters
    // show that both runs, the outer and the nested one, have put their markers back.
    EXPECT_EQ(dlg.context().runMarkers[0], "a");
    EXPECT_EQ(dlg.context().runMarkers[1], "b");

    // A's day rule met its 09:00:00 inside the copy, where the run was refused;
    // the next tick does not run it again.
    front.onPump = nullptr;
    // Still within the first minute of 9:00, one second after the refused tick, so a day rule that
    // had not counted that tick as used could start A now.
    clock.Set(Local(2024, 7, 1, 9, 0, 1));
    front.Fire(testing::DayTimer('A'));
    EXPECT_EQ(world.CopyFolders(CourseOf('A')).size(), 1U);
}

// No course is set up, so the tick time has to be taken before any decision about a course, even
// for a timer that belongs to none.
TEST_F(MainWindowTest, EachTickSetsTheTickTime) {
    dlg.Start();
    for (const schedule::TimerId id :
         {testing::IntervalTimer('A'), testing::DayTimer('A'), testing::IntervalTimer('E'),
          testing::DelayedDayArmTimer('B'), testing::NoCourseTimer()}) {
        // Moving on before every tick gives each one a time of its own, so a value left over from
        // the previous tick would show.
        clock.Advance(7);
        dlg.OnTimer(id);
        EXPECT_EQ(dlg.context().now, clock.Now()) << testing::TimerText(id);
    }
}

}  // namespace
}  // namespace harukopier::app
