// The tray icon, its popup menu and the commands of the menu.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_texts.h"
#include "core/app/main_window_fixture.h"

namespace harukopier::app {
namespace {

using testing::CourseOf;
namespace key = settings::key;

// Gives a command as a short text, so a test can compare a whole menu as strings: OpenCourse('B')
// becomes "course B". The switch has no default; a verb outside its cases falls through to "?".
std::string Describe(Command command) {
    switch (command.verb) {
        case Command::Verb::OpenCourse:
            return std::string("course ") + command.courseLetter;
        case Command::Verb::BackupNow:
            return "back up now";
        case Command::Verb::About:
            return "about";
        case Command::Verb::Exit:
            return "exit";
        case Command::Verb::CloseRequested:
            return "close";
    }
    return "?";
}

// One line per menu item, in menu order. A checked item ends in " *", so the text alone shows
// which courses count as active.
std::vector<std::string> Describe(const std::vector<MenuItem>& items) {
    std::vector<std::string> lines;
    lines.reserve(items.size());
    for (const MenuItem& item : items) {
        // The separator test comes first because command is dereferenced only for the other items.
        lines.push_back(item.separator()
                            ? "----"
                            : Describe(*item.command) + ": " + item.text + (item.checked ? " *" : ""));
    }
    return lines;
}

// The first two kinds of click must leave no menu behind, so the single menu at the end can only
// come from the context click.
TEST_F(MainWindowTest, OnlyTheContextClickOpensTheMenu) {
    for (const TrayClick click : {TrayClick::Primary, TrayClick::Double}) {
        dlg.OnTrayClick(click);
    }
    EXPECT_TRUE(front.menus.empty());
    dlg.OnTrayClick(TrayClick::Context);
    EXPECT_EQ(front.menus.size(), 1U);
}

// The menu is built from the settings as they stand at each click. They change between two clicks
// with no word to dlg, and the second menu must show the change.
TEST_F(MainWindowTest, MenuHasItsItemsInOrderWithActiveCoursesCheckedAsStoredNow) {
    world.Set(CourseOf('A'), {{key::kAction, "1"}});
    world.Set(CourseOf('C'), {{key::kAction, "1"}});
    // A value of 2 does not count as active: F stays unchecked in the first menu, so the check
    // mark needs exactly 1.
    world.Set(CourseOf('F'), {{key::kAction, "2"}});
    dlg.OnTrayClick(TrayClick::Context);
    world.Set(CourseOf('A'), {{key::kAction, "0"}});
    world.Set(CourseOf('G'), {{key::kAction, "1"}});
    dlg.OnTrayClick(TrayClick::Context);

    // Fatal, as the lines below index both menus.
    ASSERT_EQ(front.menus.size(), 2U);
    EXPECT_EQ(Describe(front.menus[0]), (std::vector<std::string>{
                                            "course A: A\u3000コース *",
                                            "course B: B\u3000コース",
                                            "course C: C\u3000コース *",
                                            "course D: D\u3000コース",
                                            "course E: E\u3000コース",
                                            "course F: F\u3000コース",
                                            "course G: G\u3000コース",
                                            "----",
                                            "back up now: 今すぐバックアップ\u3000!!",
                                            "about: バージョン情報",
                                            "----",
                                            "exit: 終了",
                                        }));
    // Items 0, 2 and 6 are courses A, C and G: A was switched off between the clicks, C was left
    // alone and G was switched on.
    EXPECT_FALSE(front.menus[1][0].checked);
    EXPECT_TRUE(front.menus[1][2].checked);
    EXPECT_TRUE(front.menus[1][6].checked);
}

TEST_F(MainWindowTest, CommandsReachTheirHandlers) {
    // The fake menu answers with the commands queued here, so the click runs the whole path from
    // menu to handler.
    front.menuChoices = {Command::About()};
    dlg.OnTrayClick(TrayClick::Context);
    EXPECT_EQ(front.versionBoxes, std::vector<std::string>{"Harukopier Version 1.04"});

    // The version item of the system menu comes as the same command.
    dlg.OnCommand(Command::About());
    EXPECT_EQ(front.versionBoxes.size(), 2U);

    EXPECT_FALSE(front.quitRequested);
    // A close request ends the program without a question, unlike the Exit command: no box may
    // have been shown by the end.
    dlg.OnCommand(Command::CloseRequested());
    EXPECT_TRUE(front.quitRequested);
    EXPECT_TRUE(front.boxes.empty());
}

// One answer to the exit question, and whether the program ends on it.
struct ExitCase {
    const char* name;
    BoxAnswer answer;
    bool ends;
};

TEST_F(MainWindowTest, ExitAsksAndEndsUnlessTheAnswerIsNo) {
    const ExitCase cases[] = {{"No", BoxAnswer::No, false}, {"Yes", BoxAnswer::Yes, true}};
    for (const ExitCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases share one dlg and one front, so each starts by putting back the icon and
        // clearing the quit flag and the boxes. Otherwise the second case would count the box of
        // the first.
        front.AddTrayIcon(kTrayTip);
        front.quitRequested = false;
        front.boxes.clear();
        front.boxAnswers = {c.answer};
        front.menuChoices = {Command::Exit()};

        dlg.OnTrayClick(TrayClick::Context);

        ASSERT_EQ(front.boxes.size(), 1U);
        EXPECT_EQ(front.boxes[0].text, "Harukopierを終了します。");
        EXPECT_EQ(front.boxes[0].caption, "Harukopier");
        EXPECT_EQ(front.boxes[0].buttons, BoxButtons::YesNo);
        EXPECT_EQ(front.boxes[0].icon, BoxIcon::Warning);
        // Icon and quit flag move together: No leaves the icon and asks for no quit, Yes removes
        // the icon and asks for it.
        EXPECT_EQ(front.trayIconShown, !c.ends);
        EXPECT_EQ(front.quitRequested, c.ends);
    }
}

TEST_F(MainWindowTest, DestroyRemovesTheIconAndStopsEveryTimer) {
    world.Set(CourseOf('D'), {{key::kAction, "1"}});
    dlg.Start();
    // Without a timer known to be armed, the check for an empty table at the end would prove
    // nothing.
    ASSERT_TRUE(front.IsArmed(testing::IntervalTimer('D')));
    dlg.OnDestroy();
    EXPECT_FALSE(front.trayIconShown);
    EXPECT_TRUE(front.armed.empty());
}

// Starts with courses A and B active and their timers running, the state in which a course dialog
// is opened.
class CourseDialogTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // The courses must be stored before Start, which arms timers for the courses it finds
        // active.
        for (const char letter : {'A', 'B'}) {
            world.Set(CourseOf(letter), {{key::kAction, "1"}});
        }
        dlg.Start();
        // Drops the calls made during start-up, so a test can compare the complete list of what
        // its own command caused.
        front.calls.clear();
    }
};

TEST_F(CourseDialogTest, ADialogRunsWithItsCourseStoppedAndRearmsItAfterwards) {
    // Runs while the fake dialog is open, in the middle of the command, and so sees the state that
    // is gone again once the command returns.
    front.whileCourseDialogOpen = [&](char letter) {
        EXPECT_EQ(letter, 'B');
        // Courses count from 1 here, so B is 2; 0 means that no dialog is open.
        EXPECT_EQ(dlg.pendingCourse(), 2);
        EXPECT_FALSE(front.IsArmed(testing::IntervalTimer('B')));
        EXPECT_FALSE(front.IsArmed(testing::DayTimer('B')));
        EXPECT_TRUE(front.IsArmed(testing::IntervalTimer('A'))) << "other courses keep ticking";
    };
    front.menuChoices = {Command::OpenCourse('B')};
    dlg.OnTrayClick(TrayClick::Context);

    // All three timers of B stop before the dialog opens. After it closes, the interval timer
    // comes back directly, but the day timer only through a delay timer of 1000 ms.
    EXPECT_EQ(front.calls, (std::vector<std::string>{
                               "menu", "kill B interval", "kill B day", "kill B day-arm", "course dialog B",
                               "course dialog closed B", "arm B interval 60000", "arm B day-arm 1000"}));
    EXPECT_EQ(dlg.pendingCourse(), 0);
    // The day timer follows one second later, without blocking the thread.
    clock.Advance(1);
    // The delay timer works once: firing it removes it and arms the day timer in its place.
    front.Fire(testing::DelayedDayArmTimer('B'));
    EXPECT_FALSE(front.IsArmed(testing::DelayedDayArmTimer('B')));
    EXPECT_EQ(front.armed.at(testing::DayTimer('B')), 1000);
}

TEST_F(CourseDialogTest, ACourseMadeInactiveInItsDialogKeepsNoTimers) {
    // A was active and had timers. The value stored while the dialog is open decides what is armed
    // afterwards, not the one from before.
    front.whileCourseDialogOpen = [&](char) { world.Set(CourseOf('A'), {{key::kAction, "0"}}); };
    dlg.OnCommand(Command::OpenCourse('A'));
    EXPECT_FALSE(front.IsArmed(testing::IntervalTimer('A')));
    EXPECT_FALSE(front.IsArmed(testing::DayTimer('A')));
    EXPECT_FALSE(front.IsArmed(testing::DelayedDayArmTimer('A')));
}

TEST_F(CourseDialogTest, ACourseMadeActiveInItsDialogGetsItsTimersAtOnce) {
    // E was inactive at start and had no timers. Closing its dialog is enough to arm them; the day
    // timer again waits behind its delay timer.
    front.whileCourseDialogOpen = [&](char) { world.Set(CourseOf('E'), {{key::kAction, "1"}}); };
    dlg.OnCommand(Command::OpenCourse('E'));
    EXPECT_TRUE(front.IsArmed(testing::IntervalTimer('E')));
    EXPECT_TRUE(front.IsArmed(testing::DelayedDayArmTimer('E')));
}

TEST_F(CourseDialogTest, ASecondDialogFromTheTrayRearmsItsOwnCourseAndTheOuterOneItsOwn) {
    // This function is entered twice, nested: for A, whose branch opens B from the tray, and then
    // for B inside that call. The letter tells the two levels apart.
    front.whileCourseDialogOpen = [&](char letter) {
        if (letter == 'A') {
            front.menuChoices = {Command::OpenCourse('B')};
            dlg.OnTrayClick(TrayClick::Context);
            // B's dialog has closed by now, so the pending course must be A's again (1), not 0.
            EXPECT_EQ(dlg.pendingCourse(), 1);
            EXPECT_TRUE(front.IsArmed(testing::IntervalTimer('B')))
                << "B was re-armed when its dialog closed";
            // A's own dialog is still open, so closing the inner one must not have started A's
            // timers.
            EXPECT_FALSE(front.IsArmed(testing::IntervalTimer('A')));
        } else {
            EXPECT_EQ(dlg.pendingCourse(), 2);
            // A's dialog is open already: it comes to the front instead of a second one.
            dlg.OnCommand(Command::OpenCourse('A'));
            dlg.OnCommand(Command::OpenCourse('B'));
        }
    };
    dlg.OnCommand(Command::OpenCourse('A'));

    // Four open commands give two dialogs. The two sent from inside B's dialog only raise the
    // windows that are already there.
    EXPECT_EQ(front.courseDialogs, (std::vector<char>{'A', 'B'}));
    EXPECT_EQ(front.raised, (std::vector<char>{'A', 'B'}));
    EXPECT_EQ(dlg.pendingCourse(), 0);
    EXPECT_TRUE(front.IsArmed(testing::IntervalTimer('A')));
    EXPECT_TRUE(front.IsArmed(testing::DelayedDayArmTimer('A')));
    EXPECT_TRUE(front.IsArmed(testing::IntervalTimer('B')));
    EXPECT_TRUE(front.IsArmed(testing::DelayedDayArmTimer('B')));
}

}  // namespace
}  // namespace harukopier::app
