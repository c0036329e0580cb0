// The back-up-now command.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_texts.h"
#include "core/app/main_window_fixture.h"

namespace harukopier::app {
namespace {

using testing::CourseOf;
namespace key = settings::key;

// Runs the command against two active folder courses, B and F, and records what the force flag was
// while each one copied.
class BackupNowTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        world.MakeFolderCourse(CourseOf('B'));
        world.MakeFolderCourse(CourseOf('F'));
        dlg.Start();
        // Starting up makes calls of its own; clearing them here lets the tests count only what
        // the command causes.
        front.calls.clear();
        front.onPump = [&] {
            const std::string seen = std::string(1, Running()) + std::to_string(world.ForceFlag());
            // Only changes are kept, so many pumps within one run leave a single entry, while a
            // flag that flipped during a run would add another.
            if (flagsDuringRuns.empty() || flagsDuringRuns.back() != seen) {
                flagsDuringRuns.push_back(seen);
            }
        };
    }

    // Without the tick after the clock moves, a second backup would be named with the earlier
    // time.
    void NextTick(int seconds) {
        clock.Advance(seconds);
        dlg.OnTimer(testing::NoCourseTimer());  // any tick sets the tick time that names the copies
    }

    std::vector<std::string> flagsDuringRuns;  // running course and force flag
};

TEST_F(BackupNowTest, BacksUpEveryActiveCourseForcedAndSetsTheFlagBackToOne) {
    front.menuChoices = {Command::BackupNow()};
    dlg.OnTrayClick(TrayClick::Context);
    // "B0" then "F0" means that the flag read 0 throughout both runs, in course order; it is back
    // at 1 only once the command has finished.
    EXPECT_EQ(flagsDuringRuns, (std::vector<std::string>{"B0", "F0"}));
    EXPECT_EQ(world.ForceFlag(), 1);

    // Again with nothing changed: each run is forced, although B's run (which has a
    // recorded source time now) puts the flag back to 1 before F's.
    NextTick(60);
    dlg.OnCommand(Command::BackupNow());
    EXPECT_EQ(world.ForceFlag(), 1);
    // The second folder is named 60 seconds after the first, 080100 after 080000. Its presence
    // shows that the unchanged source was copied again.
    EXPECT_EQ(world.CopyFolders(CourseOf('B')),
              (std::vector<std::string>{"KobexB20240701080000", "KobexB20240701080100"}));
    EXPECT_EQ(world.CopyFolders(CourseOf('F')),
              (std::vector<std::string>{"KobexF20240701080000", "KobexF20240701080100"}));
    EXPECT_EQ(front.CountCalls("arm"), 0) << "timers are not touched";
    EXPECT_EQ(front.CountCalls("kill"), 0);
}

// B's recorded time is spoiled after start-up, so the command itself has to meet the fault. F must
// still run with the flag at 0.
TEST_F(BackupNowTest, AnUnreadableRecordedTimeSkipsOnlyItsCourseAndIsToldOnce) {
    world.Set(CourseOf('B'), {{"_yEar", "1900"}, {"_mOn", "1"}, {"_dAy", "1"}});
    dlg.OnCommand(Command::BackupNow());
    EXPECT_EQ(flagsDuringRuns, std::vector<std::string>{"F0"});
    EXPECT_EQ(world.ForceFlag(), 1);
    EXPECT_TRUE(world.CopyFolders(CourseOf('B')).empty());
    ASSERT_EQ(front.boxes.size(), 1U);
    // The box has to name the course that was skipped.
    EXPECT_NE(front.boxes[0].text.find("B\u3000コース"), std::string::npos);

    NextTick(60);
    dlg.OnCommand(Command::BackupNow());
    EXPECT_EQ(front.boxes.size(), 1U) << "the same fault is not shown twice";
    // Two copies for F after two commands show that B's fault held up neither round.
    EXPECT_EQ(world.CopyFolders(CourseOf('F')).size(), 2U);
}

TEST_F(BackupNowTest, WithNoActiveCourseOnlyTheFlagIsWritten) {
    world.Set(CourseOf('B'), {{key::kAction, "0"}});
    world.Set(CourseOf('F'), {{key::kAction, "0"}});
    // The flag starts at 0 here, so the 1 expected at the end can only come from the command, not
    // from the set-up.
    ASSERT_TRUE(world.store.SetInt(settings::kRootSection, settings::kForceFlagKey, 0).ok());
    dlg.OnCommand(Command::BackupNow());
    EXPECT_TRUE(flagsDuringRuns.empty());
    EXPECT_EQ(world.ForceFlag(), 1);
}

}  // namespace
}  // namespace harukopier::app
