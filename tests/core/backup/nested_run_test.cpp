// Runs nested inside a folder copy, as timer ticks handed on between entries.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "backup_fixture.h"
#include "platform/path_text.h"

namespace harukopier::backup::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

// A backup run hands on events between entries, and these tests use that moment to start further
// runs on the same engine and context from inside the callback. The fixture sets up two folder
// courses, A and B, which share one destination, so that nested runs meet in the same folder. The
// runs also share the tick time and the run markers in the context, and the tests check that
// neither run disturbs the other's copy.
class NestedRunTest : public BackupTest {
protected:
    NestedRunTest() {
        for (const char* course : {"a", "b"}) {
            // Three folders of four files give the 12 copied files expected of each course.
            for (int folder = 0; folder < 3; ++folder) {
                const fs::path sub = dir / "src" / course / ("sub" + std::to_string(folder));
                fs::create_directories(sub);
                for (int file = 0; file < 4; ++file) {
                    // The content names the course and the file number, so sub2/f3 of course b
                    // holds "b3" and a mix-up between courses would show.
                    WriteFileBytes(sub / ("f" + std::to_string(file)),
                                   std::string(course) + std::to_string(file));
                }
            }
        }
        fs::create_directories(dir / "dst");
        SetFolderCourse("KobexProf A", dir.Utf8("src/a"), DestinationValue("dst"));
        SetFolderCourse("KobexProf B", dir.Utf8("src/b"), DestinationValue("dst"));
        context.pump = &pump;
    }

    FakeEventPump pump;
};

TEST_F(NestedRunTest, AnotherCourseCompletesInsideAndTheSameCourseIsRefused) {
    std::vector<RunReport> nested;
    pump.OnEvent([&](int call) {
        if (call == 7) {
            // A tick sets the tick time anew and starts course B, then course A again.
            context.now = Tick(7, 9, 0);
            nested.push_back(engine->RunBackup(context, CourseOf('B')));
            // The outer run still holds its course name as marker while the finished nested run
            // has already put "b" in its own; this held marker goes with the refusal of course A
            // below.
            EXPECT_EQ(context.runMarkers[0], "KobexProf A");
            EXPECT_EQ(context.runMarkers[1], "b");
            nested.push_back(engine->RunBackup(context, CourseOf('A')));
        }
    });
    const RunReport outer = Run();

    ASSERT_EQ(nested.size(), 2U);
    EXPECT_EQ(nested[0].result, RunResult::Completed);
    EXPECT_EQ(nested[0].filesCopied, 12);
    EXPECT_EQ(nested[1].result, RunResult::AlreadyRunning);
    // The outer copy keeps the name fixed before the copy began and finishes whole.
    EXPECT_EQ(outer.result, RunResult::Completed);
    EXPECT_EQ(outer.filesCopied, 12);
    EXPECT_THAT(CopyFolders("dst", 'A'), ElementsAre("KobexA20240305070809"));
    // The nested copy is named by the tick set in the callback, 07:09:00, while the outer one
    // keeps 07:08:09.
    EXPECT_THAT(CopyFolders("dst", 'B'), ElementsAre("KobexB20240305070900"));
    EXPECT_EQ(Snapshot(dir / "dst/KobexA20240305070809").size(), Snapshot(dir / "src/a").size());
    EXPECT_EQ(ReadFileBytes(dir / "dst/KobexB20240305070900/sub2/f3"), "b3");
    EXPECT_EQ(context.runMarkers[0], "a");
    EXPECT_EQ(context.runMarkers[1], "b");
    EXPECT_TRUE(HasRecordedTime("KobexProf A"));
    EXPECT_TRUE(HasRecordedTime("KobexProf B"));
}

TEST_F(NestedRunTest, ANestedRunOfAnotherCourseMayItselfHandOnEvents) {
    int depth = 0;
    int deepest = 0;
    pump.OnEvent([&](int) {
        // Counts the callbacks now on the stack; the nested run's own events enter this same
        // callback at depth 2.
        ++depth;
        deepest = std::max(deepest, depth);
        // Course B is started only from the outermost callback and only while its marker shows it
        // neither running nor finished, so it runs once and leaves one copy.
        if (depth == 1 && context.runMarkers[1] != "KobexProf B" && context.runMarkers[1] != "b") {
            EXPECT_EQ(engine->RunBackup(context, CourseOf('B')).result, RunResult::Completed);
        }
        --depth;
    });
    EXPECT_EQ(Run().result, RunResult::Completed);
    EXPECT_EQ(deepest, 2);
    EXPECT_EQ(CopyFolders("dst", 'B').size(), 1U);
}

TEST_F(NestedRunTest, ANestedRunWithTheSameDestinationLeavesTheOuterPartialCopyAlone) {
    // The limit makes the nested run clear old copies in the very folder where the outer partial
    // copy is growing.
    SetCountLimit("KobexProf B", 1);
    bool ran = false;
    pump.OnEvent([&](int) {
        // Once the outer copy is being written (it is planned first).
        if (!ran && fs::is_directory(dir / "dst/KobexA20240305070809.partial")) {
            // Set before the nested run, because that run's events come back here while the
            // partial folder still exists and would start yet another run.
            ran = true;
            context.now = Tick(7, 10, 0);
            EXPECT_EQ(engine->RunBackup(context, CourseOf('B')).result, RunResult::Completed);
            EXPECT_TRUE(fs::is_directory(dir / "dst/KobexA20240305070809.partial"));
        }
    });
    EXPECT_EQ(Run().result, RunResult::Completed);
    // Without this the test would pass even if the partial folder had never been seen.
    EXPECT_TRUE(ran);
    EXPECT_THAT(CopyFolders("dst", 'A'), ElementsAre("KobexA20240305070809"));
}

}  // namespace
}  // namespace harukopier::backup::testing
