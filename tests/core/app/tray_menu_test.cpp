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

std::vector<std::string> Describe(const std::vector<MenuItem>& items) {
    std::vector<std::string> lines;
    lines.reserve(items.size());
    for (const MenuItem& item : items) {
        lines.push_back(item.separator
                            ? "----"
                            : std::to_string(item.commandId) + " " + item.text + (item.checked ? " *" : ""));
    }
    return lines;
}

TEST_F(MainWindowTest, OnlyTheRightButtonOpensTheMenu) {
    for (const int message : {tray_mouse::kMove, tray_mouse::kLeftButtonDown, tray_mouse::kLeftButtonUp,
                              tray_mouse::kLeftButtonDoubleClick, tray_mouse::kRightButtonUp, 0}) {
        dlg.OnTrayNotify(message);
    }
    EXPECT_TRUE(front.menus.empty());
    dlg.OnTrayNotify(tray_mouse::kRightButtonDown);
    EXPECT_EQ(front.menus.size(), 1U);
}

TEST_F(MainWindowTest, MenuHasItsItemsInOrderWithActiveCoursesCheckedAsStoredNow) {
    world.Set(CourseOf('A'), {{key::kAction, "1"}});
    world.Set(CourseOf('C'), {{key::kAction, "1"}});
    world.Set(CourseOf('F'), {{key::kAction, "2"}});
    dlg.OnTrayNotify(tray_mouse::kRightButtonDown);
    world.Set(CourseOf('A'), {{key::kAction, "0"}});
    world.Set(CourseOf('G'), {{key::kAction, "1"}});
    dlg.OnTrayNotify(tray_mouse::kRightButtonDown);

    ASSERT_EQ(front.menus.size(), 2U);
    EXPECT_EQ(Describe(front.menus[0]), (std::vector<std::string>{
                                            "32780 A\u3000コース *",
                                            "32781 B\u3000コース",
                                            "32782 C\u3000コース *",
                                            "32783 D\u3000コース",
                                            "32788 E\u3000コース",
                                            "32789 F\u3000コース",
                                            "32790 G\u3000コース",
                                            "----",
                                            "32792 今すぐバックアップ\u3000!!",
                                            "32778 バージョン情報",
                                            "----",
                                            "32779 終了",
                                        }));
    EXPECT_FALSE(front.menus[1][0].checked);
    EXPECT_TRUE(front.menus[1][2].checked);
    EXPECT_TRUE(front.menus[1][6].checked);
}

TEST_F(MainWindowTest, CommandsReachTheirHandlers) {
    front.menuChoices = {kCommandAbout};
    dlg.OnTrayNotify(tray_mouse::kRightButtonDown);
    EXPECT_EQ(front.versionBoxes, std::vector<std::string>{"Harukopier Version 1.04"});

    EXPECT_TRUE(dlg.OnSysCommand(16));
    EXPECT_TRUE(dlg.OnSysCommand(0x13));  // the low four bits do not count
    EXPECT_FALSE(dlg.OnSysCommand(0xF060));
    EXPECT_EQ(front.versionBoxes.size(), 3U);

    EXPECT_FALSE(dlg.OnCommand(32784));
    EXPECT_FALSE(front.quitRequested);
    EXPECT_TRUE(dlg.OnCommand(kCommandOk));
    EXPECT_TRUE(front.quitRequested);
    EXPECT_TRUE(front.boxes.empty());
}

struct ExitCase {
    const char* name;
    BoxAnswer answer;
    bool ends;
};

TEST_F(MainWindowTest, ExitAsksAndEndsUnlessTheAnswerIsNo) {
    const ExitCase cases[] = {{"No", BoxAnswer::No, false}, {"Yes", BoxAnswer::Yes, true}};
    for (const ExitCase& c : cases) {
        SCOPED_TRACE(c.name);
        front.AddTrayIcon(kTrayTip);
        front.quitRequested = false;
        front.boxes.clear();
        front.boxAnswers = {c.answer};
        front.menuChoices = {kCommandExit};

        dlg.OnTrayNotify(tray_mouse::kRightButtonDown);

        ASSERT_EQ(front.boxes.size(), 1U);
        EXPECT_EQ(front.boxes[0].text, "Harukopierを終了します。");
        EXPECT_EQ(front.boxes[0].caption, "Harukopier");
        EXPECT_EQ(front.boxes[0].buttons, BoxButtons::YesNo);
        EXPECT_EQ(front.boxes[0].icon, BoxIcon::Warning);
        EXPECT_EQ(front.trayIconShown, !c.ends);
        EXPECT_EQ(front.quitRequested, c.ends);
    }
}

TEST_F(MainWindowTest, DestroyRemovesTheIconAndStopsEveryTimer) {
    world.Set(CourseOf('D'), {{key::kAction, "1"}});
    dlg.Start();
    ASSERT_TRUE(front.IsArmed(4));
    dlg.OnDestroy();
    EXPECT_FALSE(front.trayIconShown);
    EXPECT_TRUE(front.armed.empty());
}

class CourseDialogTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        for (const char letter : {'A', 'B'}) {
            world.Set(CourseOf(letter), {{key::kAction, "1"}});
        }
        dlg.Start();
        front.calls.clear();
    }
};

TEST_F(CourseDialogTest, ADialogRunsWithItsCourseStoppedAndRearmsItAfterwards) {
    front.whileCourseDialogOpen = [&](char letter) {
        EXPECT_EQ(letter, 'B');
        EXPECT_EQ(dlg.pendingCourse(), 2);
        EXPECT_FALSE(front.IsArmed(2));
        EXPECT_FALSE(front.IsArmed(22));
        EXPECT_TRUE(front.IsArmed(1)) << "other courses keep ticking";
    };
    front.menuChoices = {CourseOf('B').menuCommandId};
    dlg.OnTrayNotify(tray_mouse::kRightButtonDown);

    EXPECT_EQ(front.calls,
              (std::vector<std::string>{"menu", "kill 2", "kill 22", "kill 1002", "course dialog B",
                                        "course dialog closed B", "arm 2 60000", "arm 1002 1000"}));
    EXPECT_EQ(dlg.pendingCourse(), 0);
    // The day timer follows one second later, without blocking the thread.
    clock.Advance(1);
    front.Fire(1002);
    EXPECT_FALSE(front.IsArmed(1002));
    EXPECT_EQ(front.armed.at(22), 1000);
}

TEST_F(CourseDialogTest, ACourseMadeInactiveInItsDialogKeepsNoTimers) {
    front.whileCourseDialogOpen = [&](char) { world.Set(CourseOf('A'), {{key::kAction, "0"}}); };
    dlg.OnCommand(CourseOf('A').menuCommandId);
    EXPECT_FALSE(front.IsArmed(1));
    EXPECT_FALSE(front.IsArmed(11));
    EXPECT_FALSE(front.IsArmed(1001));
}

TEST_F(CourseDialogTest, ACourseMadeActiveInItsDialogGetsItsTimersAtOnce) {
    front.whileCourseDialogOpen = [&](char) { world.Set(CourseOf('E'), {{key::kAction, "1"}}); };
    dlg.OnCommand(CourseOf('E').menuCommandId);
    EXPECT_TRUE(front.IsArmed(5));
    EXPECT_TRUE(front.IsArmed(1005));
}

TEST_F(CourseDialogTest, ASecondDialogFromTheTrayRearmsItsOwnCourseAndTheOuterOneItsOwn) {
    front.whileCourseDialogOpen = [&](char letter) {
        if (letter == 'A') {
            front.menuChoices = {CourseOf('B').menuCommandId};
            dlg.OnTrayNotify(tray_mouse::kRightButtonDown);
            EXPECT_EQ(dlg.pendingCourse(), 1);
            EXPECT_TRUE(front.IsArmed(2)) << "B was re-armed when its dialog closed";
            EXPECT_FALSE(front.IsArmed(1));
        } else {
            EXPECT_EQ(dlg.pendingCourse(), 2);
            // A's dialog is open already: it comes to the front instead of a second one.
            dlg.OnCommand(CourseOf('A').menuCommandId);
            dlg.OnCommand(CourseOf('B').menuCommandId);
        }
    };
    dlg.OnCommand(CourseOf('A').menuCommandId);

    EXPECT_EQ(front.courseDialogs, (std::vector<char>{'A', 'B'}));
    EXPECT_EQ(front.raised, (std::vector<char>{'A', 'B'}));
    EXPECT_EQ(dlg.pendingCourse(), 0);
    EXPECT_TRUE(front.IsArmed(1));
    EXPECT_TRUE(front.IsArmed(1001));
    EXPECT_TRUE(front.IsArmed(2));
    EXPECT_TRUE(front.IsArmed(1002));
}

}  // namespace
}  // namespace harukopier::app
