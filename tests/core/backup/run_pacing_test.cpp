// A run keeps the program responsive, tells how far it has got, and stops when
// the program ends.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "backup/run_pacer.h"
#include "backup_fixture.h"
#include "platform/path_text.h"

namespace harukopier::backup::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class ProgressRecorder final : public RunProgress {
public:
    struct Step {
        char letter;
        std::uint64_t files;
        std::uint64_t bytes;
    };
    void Progressed(char letter, std::uint64_t files, std::uint64_t bytes) override {
        steps.push_back({letter, files, bytes});
    }
    void Ended(char letter) override { ended.push_back(letter); }

    std::vector<Step> steps;
    std::vector<char> ended;
};

class RunPacingTest : public BackupTest {
protected:
    RunPacingTest() {
        fs::create_directories(dir / "src/sub");
        fs::create_directories(dir / "dst");
        for (int i = 0; i < 20; ++i) {
            WriteFileBytes(dir / "src/sub" / ("f" + std::to_string(i)), std::string(1000, 'x'));
        }
        SetFolderCourse("KobexProf A", dir.Utf8("src"), DestinationValue("dst"));
        context.pump = &pump;
        context.progress = &progress;
    }

    FakeEventPump pump;
    ProgressRecorder progress;
};

TEST_F(RunPacingTest, TheListenerHearsFilesAndBytesGrowAndTheEndOfEveryRun) {
    const RunReport report = Run();
    ASSERT_EQ(report.result, RunResult::Completed);
    ASSERT_FALSE(progress.steps.empty());
    for (std::size_t i = 1; i < progress.steps.size(); ++i) {
        EXPECT_GE(progress.steps[i].files, progress.steps[i - 1].files);
        EXPECT_GE(progress.steps[i].bytes, progress.steps[i - 1].bytes);
    }
    EXPECT_EQ(progress.steps.back().files, 20U);
    EXPECT_EQ(progress.steps.back().bytes, 20000U);
    EXPECT_EQ(report.bytesCopied, 20000U);
    // A run that does nothing is heard ending too.
    SetForceFlag(1);
    context.now = Tick(8, 0, 0);
    ASSERT_EQ(Run().result, RunResult::Unchanged);
    EXPECT_THAT(progress.ended, ElementsAre('A', 'A'));
}

// The program ends during the copy: the run stops at the next entry, keeps no
// copy under a final name, removes nothing and records nothing. Its unfinished
// folder goes at the course's next run.
TEST_F(RunPacingTest, ARequestToStopEndsTheCopyAndKeepsNothing) {
    SetCountLimit("KobexProf A", 1);
    fs::create_directories(dir / "dst/KobexA20240101000000");
    WriteFileBytes(dir / "dst/KobexA20240101000000/only.txt", "the only copy");
    int eventsAfterTheRequest = -1;
    pump.OnEvent([&](int) {
        if (eventsAfterTheRequest >= 0) {
            ++eventsAfterTheRequest;
        } else if (fs::exists(dir / "dst/KobexA20240305070809.partial/sub") &&
                   !fs::is_empty(dir / "dst/KobexA20240305070809.partial/sub")) {
            context.stopRequested = true;
            eventsAfterTheRequest = 0;
        }
    });
    const RunReport report = Run();
    EXPECT_EQ(report.result, RunResult::Stopped);
    EXPECT_LE(eventsAfterTheRequest, 1);
    EXPECT_THAT(CopyFolders("dst"), ElementsAre("KobexA20240101000000", "KobexA20240305070809.partial"));
    const auto copied = std::distance(fs::directory_iterator(dir / "dst/KobexA20240305070809.partial/sub"),
                                      fs::directory_iterator());
    EXPECT_LT(copied, 6) << "the copy went on after the request";
    EXPECT_FALSE(HasRecordedTime());

    context.stopRequested = false;
    pump.OnEvent(nullptr);
    context.now = Tick(8, 0, 0);
    ASSERT_EQ(Run().result, RunResult::Completed);
    EXPECT_THAT(CopyFolders("dst"), ElementsAre("KobexA20240305080000"));
}

// Stopping while the run still plans writes nothing at all.
TEST_F(RunPacingTest, ARequestToStopWhilePlanningWritesNothing) {
    pump.OnEvent([&](int) { context.stopRequested = true; });
    EXPECT_EQ(Run().result, RunResult::Stopped);
    EXPECT_THAT(CopyFolders("dst"), IsEmpty());
    EXPECT_FALSE(HasRecordedTime());
    EXPECT_THAT(progress.ended, ElementsAre('A'));
}

}  // namespace
}  // namespace harukopier::backup::testing

namespace harukopier::backup::testing {
namespace {

// Within the copy of one large file, a waiting event is handed on at most
// every 100 ms, so the tray menu and the end of the session are answered.
TEST(RunPacerTest, WithinAFileHandsOnAnEventAtMostEvery100Milliseconds) {
    FakeEventPump pump;
    RunContext context;
    context.pump = &pump;
    TempDir dir;
    RunLog log(dir / "run.log");
    RunTally tally(log, "KobexProf A");
    RunPacer pacer(context, 'A', tally);
    EXPECT_TRUE(pacer.Copied(1));
    EXPECT_TRUE(pacer.Copied(2));
    EXPECT_EQ(pump.calls(), 0) << "just begun";
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    EXPECT_TRUE(pacer.Copied(3));
    EXPECT_EQ(pump.calls(), 1);
    EXPECT_TRUE(pacer.Copied(4));
    EXPECT_EQ(pump.calls(), 1);
    context.stopRequested = true;
    EXPECT_FALSE(pacer.Copied(5)) << "the program is ending: the copy stops";
}

}  // namespace
}  // namespace harukopier::backup::testing
