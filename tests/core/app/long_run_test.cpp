// A run that takes minutes, on a front end that delivers no tick of a timer
// inside that timer's own handler (as Qt does): while the copy runs, only the
// other timers tick and move the tick time on.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app/main_window_fixture.h"
#include "platform/file_ops.h"

namespace harukopier::app {
namespace {

using platform::TimeValue;
using testing::CourseOf;
using testing::Local;
namespace key = settings::key;

class LongRunTest : public MainWindowTest {
protected:
    static constexpr int kFiles = 40;
    static constexpr int kSecondsPerEntry = 5;  // a copy of 40 entries: 200 s

    // A source whose file "file0.txt" is edited every second: every run of the
    // course makes a copy folder, so the copy folders show every run.
    void MakeBusySource(const settings::Course& course) {
        world.MakeFolderCourse(course, kFiles);
        const std::string source = std::string("src") + course.letter;
        for (int i = 0; i < kFiles; ++i) {
            Date(source + "/file" + std::to_string(i) + ".txt", Local(2024, 7, 1, 7, 0, 0));
        }
        Date(source, Local(2024, 7, 1, 7, 0, 0));
        m_editedFile = source + "/file0.txt";
    }

    // One second of the program's life: the edit, the day timer's tick and, every
    // 60 s since the arming, the interval timer's tick.
    void Second(schedule::TimerId intervalTimer, schedule::TimerId dayTimer) {
        clock.Advance(1);
        ++m_seconds;
        Date(m_editedFile, clock.Now());
        front.Fire(dayTimer);
        if (m_seconds % 60 == 0) {
            front.Fire(intervalTimer);
        }
    }

    void Date(const std::string& relative, TimeValue moment) {
        ASSERT_TRUE(platform::SetLastWriteTime(world.dir.Utf8(relative), moment).ok()) << relative;
    }

    int m_seconds = 0;
    std::string m_editedFile;
};

TEST_F(LongRunTest, AnIntervalRunKeepsTheStepOfItsScheduleFromItsStart) {
    // C every 5 minutes from 08:00:00. Its copy at 08:05:00 takes 200 s, in which
    // the day timer ticks every second and the interval timer is held.
    const settings::Course& c = CourseOf('C');
    MakeBusySource(c);
    world.Set(c, {{key::kByInterval, "1"}, {key::kIntervalMinutes, "1"}, {key::kIntervalCount, "5"}});
    world.SetTime(c, settings::kIntervalReferenceKeys, clock.Now());
    dlg.Start();
    ASSERT_TRUE(front.holdNestedTicks);

    // Only the first copy takes time: a run that follows it at once is quick.
    int pumpedSeconds = 0;
    front.onPump = [&] {
        if (Running() != 'C' || pumpedSeconds >= kFiles * kSecondsPerEntry) {
            return;
        }
        for (int i = 0; i < kSecondsPerEntry; ++i) {
            ++pumpedSeconds;
            Second(testing::IntervalTimer('C'), testing::DayTimer('C'));
        }
    };
    while (clock.Now() < Local(2024, 7, 1, 8, 5, 0)) {
        Second(testing::IntervalTimer('C'), testing::DayTimer('C'));
    }
    front.onPump = nullptr;
    ASSERT_GT(pumpedSeconds, 60) << "the copy handed on more than a minute of ticks";
    EXPECT_GT(front.heldTicks, 0) << "the interval timer ticked inside its own handler";
    // The run wrote the tick that started it, not the tick time that the day
    // timer's ticks had moved on to the end of the copy.
    EXPECT_EQ(settings::ToMoment(
                  settings::ReadTimeFields(world.store, c.section, settings::kIntervalReferenceKeys)),
              Local(2024, 7, 1, 8, 5, 0));

    // The next runs come every five minutes from the start of the long one.
    while (clock.Now() < Local(2024, 7, 1, 8, 20, 0)) {
        Second(testing::IntervalTimer('C'), testing::DayTimer('C'));
    }
    EXPECT_EQ(world.CopyFolders(c),
              (std::vector<std::string>{"KobexC20240701080500", "KobexC20240701081000",
                                        "KobexC20240701081500", "KobexC20240701082000"}));
}

struct IntervalRunCase {
    const char* name;
    const char* minutes;  // the period
    int runSeconds;       // how long each run copies
    std::vector<std::string> runs;
};

class IntervalRunTest : public LongRunTest, public ::testing::WithParamInterface<IntervalRunCase> {};

// Every run of the course copies for a few seconds or for longer than the
// period, while the day timer ticks every second and moves the tick time on.
// Runs start one period apart, start to start; a tick held while the course
// runs starts nothing, and no two runs start within one period.
TEST_P(IntervalRunTest, RunsStartOnePeriodApartHoweverLongEachCopies) {
    const IntervalRunCase& run = GetParam();
    const settings::Course& c = CourseOf('C');
    MakeBusySource(c);
    world.Set(c, {{key::kByInterval, "1"}, {key::kIntervalMinutes, "1"}, {key::kIntervalCount, run.minutes}});
    world.SetTime(c, settings::kIntervalReferenceKeys, clock.Now());
    dlg.Start();

    // Each run takes its seconds at its first handed-on event; every tick of the
    // interval timer that may start a run gives that run its time.
    int budget = 0;
    front.onPump = [&] {
        while (Running() == 'C' && budget > 0) {
            --budget;
            Second(testing::IntervalTimer('C'), testing::DayTimer('C'));
        }
    };
    while (clock.Now() < Local(2024, 7, 1, 8, 8, 30)) {
        if ((m_seconds + 1) % 60 == 0) {
            budget = run.runSeconds;
        }
        Second(testing::IntervalTimer('C'), testing::DayTimer('C'));
    }
    front.onPump = nullptr;

    std::vector<std::string> started;
    for (const std::string& name : world.CopyFolders(c)) {
        started.push_back(name.substr(name.size() - 6));
    }
    EXPECT_EQ(started, run.runs);
}

INSTANTIATE_TEST_SUITE_P(
    FewSecondsAndLongerThanThePeriod, IntervalRunTest,
    ::testing::Values(
        IntervalRunCase{"EveryMinuteRunsOf4s",
                        "1",
                        4,
                        {"080100", "080200", "080300", "080400", "080500", "080600", "080700", "080800"}},
        IntervalRunCase{"Every2MinutesRunsOf5s", "2", 5, {"080200", "080400", "080600", "080800"}},
        // Longer than the period: the next run comes at the first step after the end.
        IntervalRunCase{"EveryMinuteRunsOf90s", "1", 90, {"080100", "080300", "080500", "080700"}},
        IntervalRunCase{"Every2MinutesRunsOf150s", "2", 150, {"080200", "080600"}}),
    [](const ::testing::TestParamInfo<IntervalRunCase>& param) { return std::string(param.param.name); });

TEST_F(LongRunTest, ADayRunThatHandsOnMinutesOfTicksRunsOnce) {
    // D every day at 9:00; its 09:00:00 copy takes 200 s, in which the interval
    // timer ticks and the day timer is held.
    const settings::Course& d = CourseOf('D');
    MakeBusySource(d);
    world.Set(d, {{key::kByDay, "1"}, {key::kEveryDay, "1"}, {key::kHour, "9"}});
    clock.Set(Local(2024, 7, 1, 8, 58, 0));
    dlg.Start();

    int pumpedSeconds = 0;
    front.onPump = [&] {
        if (Running() != 'D' || pumpedSeconds >= kFiles * kSecondsPerEntry) {
            return;
        }
        for (int i = 0; i < kSecondsPerEntry; ++i) {
            ++pumpedSeconds;
            Second(testing::IntervalTimer('D'), testing::DayTimer('D'));
        }
    };
    while (clock.Now() < Local(2024, 7, 1, 9, 10, 0)) {
        Second(testing::IntervalTimer('D'), testing::DayTimer('D'));
    }

    EXPECT_GT(pumpedSeconds, 60);
    EXPECT_GT(front.heldTicks, 0);
    EXPECT_EQ(world.CopyFolders(d), std::vector<std::string>{"KobexD20240701090000"});
}

}  // namespace
}  // namespace harukopier::app
