// Ending the program while a backup or a dialog runs underneath: every timer goes
// at once, the running copy is asked to stop, no further run starts, and the
// main loop ends.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "app/app_texts.h"
#include "core/app/main_window_fixture.h"

namespace harukopier::app {
namespace {

using testing::CourseOf;
namespace key = settings::key;

class EndingTest : public MainWindowTest {
protected:
    // Runs `end` once, from inside the first entry of `letter`'s copy.
    void EndDuringCopyOf(char letter, std::function<void()> end) {
        front.onPump = [this, letter, end = std::move(end)] {
            if (Running() == letter && !m_ended) {
                m_ended = true;
                dlg.context().progress->Progressed(letter, 1, 10);  // as the engine tells how far it is
                end();
                EXPECT_TRUE(front.armed.empty()) << "a timer outlived the end";
                EXPECT_TRUE(dlg.context().stopRequested);
                m_tipsAtEnd = front.tips.size();
            }
        };
    }

    // The exit command from the tray menu, answered Yes, as a user ends the program.
    void ExitFromTheMenu() {
        front.menuChoices.push_back(Command::Exit());
        dlg.OnTrayClick(TrayClick::Context);
    }

    // Every course that has a copy folder or a run in progress, A..G.
    std::string CoursesThatRan() const {
        std::string ran;
        for (const settings::Course& course : settings::kCourses) {
            if (!world.CopyFolders(course).empty()) {
                ran += course.letter;
            }
        }
        return ran;
    }

    // After the end: nothing runs any more, whatever still reaches the window.
    void ExpectNothingMoreRuns() {
        const std::string before = CoursesThatRan();
        const std::size_t notices = front.notices.size();
        front.onPump = nullptr;
        clock.Advance(24 * 60 * 60);
        for (const settings::Course& course : settings::kCourses) {
            dlg.OnTimer(testing::IntervalTimer(course.letter));
            dlg.OnTimer(testing::DayTimer(course.letter));
        }
        dlg.OnCommand(Command::BackupNow());
        dlg.OnTrayClick(TrayClick::Context);
        EXPECT_EQ(CoursesThatRan(), before);
        EXPECT_TRUE(front.armed.empty());
        EXPECT_EQ(front.menus.size(), m_menusBefore) << "no menu after the end";
        EXPECT_EQ(front.notices.size(), notices);
        EXPECT_FALSE(front.trayIconShown);
        EXPECT_TRUE(front.quitRequested);
        EXPECT_EQ(front.tips.size(), m_tipsAtEnd) << "the tip of an icon that is gone changed";
    }

    bool m_ended = false;
    std::size_t m_tipsAtEnd = 0;
    std::size_t m_menusBefore = 1;
};

TEST_F(EndingTest, ExitConfirmedDuringBackUpNowEndsBeforeTheNextCourse) {
    for (const char letter : {'B', 'D', 'F'}) {
        world.MakeFolderCourse(CourseOf(letter));
        world.Set(CourseOf(letter), {{key::kByInterval, "1"}, {key::kIntervalCount, "1"}});
    }
    dlg.Start();
    ASSERT_EQ(front.armed.size(), 6U);
    EndDuringCopyOf('B', [&] { ExitFromTheMenu(); });

    dlg.OnCommand(Command::BackupNow());

    ASSERT_TRUE(m_ended);
    EXPECT_EQ(front.boxes.back().text, kExitConfirmation);
    EXPECT_EQ(CoursesThatRan().find_first_of("DF"), std::string::npos) << "a run started after the end";
    EXPECT_EQ(world.ForceFlag(), 1) << "the force flag is left as the next start expects it";
    ExpectNothingMoreRuns();
}

TEST_F(EndingTest, AnEndFromOutsideDuringTheStartUpRunsArmsNoTimer) {
    // A session that ends, a posted close or a quit signal: the main window's Cancel.
    for (const char letter : {'A', 'C', 'E'}) {
        world.MakeFolderCourse(CourseOf(letter));
        world.Set(CourseOf(letter), {{key::kAtStartup, "1"}});
    }
    EndDuringCopyOf('A', [&] { dlg.OnCommand(Command::CloseRequested()); });
    m_menusBefore = 0;

    dlg.Start();

    ASSERT_TRUE(m_ended);
    EXPECT_EQ(CoursesThatRan().find_first_of("CE"), std::string::npos) << "a start-up run after the end";
    EXPECT_EQ(front.CountCalls("arm"), 0);
    EXPECT_TRUE(front.boxes.empty()) << "an end from outside asks nothing";
    ExpectNothingMoreRuns();
}

TEST_F(EndingTest, ExitConfirmedInsideACourseDialogDuringAScheduledRunRearmsNothing) {
    // E's dialog is open; inside it C's interval timer starts a run, and inside
    // that copy the user ends the program from the tray.
    world.MakeFolderCourse(CourseOf('C'));
    world.Set(CourseOf('C'),
              {{key::kByInterval, "1"}, {key::kIntervalMinutes, "1"}, {key::kIntervalCount, "1"}});
    world.SetTime(CourseOf('C'), settings::kIntervalReferenceKeys, clock.Now());
    EveryDayAt('E', "9");
    dlg.Start();
    EndDuringCopyOf('C', [&] { ExitFromTheMenu(); });
    front.whileCourseDialogOpen = [&](char) {
        clock.Advance(60);
        front.Fire(testing::IntervalTimer('C'));
        clock.Advance(60);
        front.Fire(testing::IntervalTimer('C'));  // no longer armed: nothing
    };

    dlg.OnCommand(Command::OpenCourse('E'));

    ASSERT_TRUE(m_ended);
    EXPECT_LE(world.CopyFolders(CourseOf('C')).size(), 1U) << "only the run that was copying";
    EXPECT_TRUE(front.armed.empty()) << "the closing dialog re-armed its course";
    EXPECT_EQ(dlg.pendingCourse(), 0);
    ExpectNothingMoreRuns();
}

TEST_F(EndingTest, ExitAnsweredNoDuringARunChangesNothing) {
    world.MakeFolderCourse(CourseOf('B'));
    world.MakeFolderCourse(CourseOf('D'));
    dlg.Start();
    front.onPump = [&] {
        if (Running() == 'B' && front.menus.empty()) {
            front.boxAnswers.push_back(BoxAnswer::No);
            ExitFromTheMenu();
            EXPECT_EQ(front.armed.size(), 4U) << "the timers of B and D stay";
        }
    };

    dlg.OnCommand(Command::BackupNow());

    EXPECT_FALSE(dlg.context().stopRequested);
    EXPECT_FALSE(front.quitRequested);
    EXPECT_EQ(CoursesThatRan(), "BD");
    EXPECT_TRUE(front.trayIconShown);
}

}  // namespace
}  // namespace harukopier::app
