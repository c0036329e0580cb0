// A run's awkward cases: the copy stays under a partial name until it is done,
// leftovers go, a destination that comes late or ends in a separator, an empty,
// relative or inner destination, deep folders. Each "Fault:" comment names the
// wrong behaviour its test would catch.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "backup/remove_tree.h"
#include "backup/run_tally.h"
#include "backup_fixture.h"
#include "platform/file_ops.h"
#include "platform/path_text.h"
#include "settings/keys.h"

namespace harukopier::backup::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

class RunEdgeCaseTest : public BackupTest {
protected:
    RunEdgeCaseTest() {
        fs::create_directories(dir / "src/sub");
        fs::create_directories(dir / "dst");
        WriteFileBytes(dir / "src/a.txt", "a");
        WriteFileBytes(dir / "src/sub/b.txt", "b");
        SetFolderCourse("KobexProf A", dir.Utf8("src"), DestinationValue("dst"));
    }
};

// Fault: old copies were removed before the new copy existed, and an
// interrupted copy looked like a finished one.
TEST_F(RunEdgeCaseTest, TheCopyIsMadeUnderAPartialNameAndRenamedWhenDone) {
    FakeEventPump pump;
    context.pump = &pump;
    bool sawPartialOnly = true;
    bool sawPartial = false;
    pump.OnEvent([&](int) {
        const std::vector<std::string> folders = CopyFolders("dst");
        sawPartialOnly &=
            folders.empty() || folders == std::vector<std::string>{"KobexA20240305070809.partial"};
        sawPartial |= !folders.empty();
    });
    ASSERT_EQ(Run().result, RunResult::Completed);
    EXPECT_GT(pump.calls(), 0);
    EXPECT_TRUE(sawPartialOnly);
    EXPECT_TRUE(sawPartial);
    EXPECT_THAT(CopyFolders("dst"), ElementsAre("KobexA20240305070809"));
}

TEST_F(RunEdgeCaseTest, LeftoverPartialFoldersOfTheCourseGoAtItsNextRun) {
    fs::create_directories(dir / "dst/KobexA20240101000000.partial/sub");
    WriteFileBytes(dir / "dst/KobexA20240101000000.partial/sub/half.txt", "half");
    fs::create_directories(dir / "dst/KobexB20240101000000.partial");
    fs::create_directories(dir / "dst/KobexA20240101000000.partial.keep");
    ASSERT_EQ(Run().result, RunResult::Completed);
    EXPECT_THAT(CopyFolders("dst"), ElementsAre("KobexA20240101000000.partial.keep", "KobexA20240305070809"));
    EXPECT_THAT(CopyFolders("dst", 'B'), ElementsAre("KobexB20240101000000.partial"));
}

// Fault: the source time was recorded after a run whose destination was
// missing, so plugging the backup drive back in backed nothing up.
TEST_F(RunEdgeCaseTest, ADestinationThatAppearsLaterIsBackedUpByTheNextScheduledRun) {
    fs::remove_all(dir / "dst");
    for (int forced : {0, 1}) {
        SetForceFlag(forced);
        EXPECT_EQ(Run().result, RunResult::CopyFolderFailed);
        EXPECT_FALSE(HasRecordedTime());
        EXPECT_FALSE(fs::exists(dir / "dst"));
    }
    EXPECT_THAT(LogText(), HasSubstr("KobexProf A: バックアップ先 \"" + dir.Utf8("dst") +
                                     "\" がフォルダーではありません"));
    fs::create_directories(dir / "dst");
    SetForceFlag(1);
    context.now = Tick(9, 0, 0);
    const RunReport report = Run();
    EXPECT_EQ(report.result, RunResult::Completed);
    EXPECT_EQ(report.filesCopied, 2);
    EXPECT_TRUE(HasRecordedTime());
}

TEST_F(RunEdgeCaseTest, AChangedSourceIsStillCopiedAfterARunWithoutDestination) {
    ASSERT_EQ(Run().result, RunResult::Completed);
    WriteFileBytes(dir / "src/sub/b.txt", "changed");
    SetLastWrite(dir / "src/sub/b.txt", Later());
    fs::rename(dir / "dst", dir / "unplugged");
    SetForceFlag(1);
    context.now = Tick(8, 0, 0);
    EXPECT_EQ(Run().result, RunResult::CopyFolderFailed);
    fs::rename(dir / "unplugged", dir / "dst");
    context.now = Tick(9, 0, 0);
    const RunReport report = Run();
    ASSERT_EQ(report.result, RunResult::Completed);
    EXPECT_EQ(ReadFileBytes(platform::PathFromUtf8(report.copyFolder) / "sub/b.txt"), "changed");
}

// Fault: a destination without its trailing separator made the history step
// search the wrong folder, so old copies were never removed.
TEST_F(RunEdgeCaseTest, DestinationWithOrWithoutTrailingSeparatorBehavesAlike) {
    for (const std::string& destination :
         {dir.Utf8("dst"), DestinationValue("dst"), DestinationValue("dst") + platform::kPathSeparator}) {
        SCOPED_TRACE(destination);
        fs::remove_all(dir / "dst");
        fs::create_directories(dir / "dst/KobexA20200101000000");
        fs::create_directories(dir / "dst/KobexA20200102000000");
        SetFolderCourse("KobexProf A", dir.Utf8("src"), destination);
        SetCountLimit("KobexProf A", 2);
        SetForceFlag(0);
        const RunReport report = Run();
        ASSERT_EQ(report.result, RunResult::Completed);
        EXPECT_EQ(report.copyFolder, platform::JoinPath(dir.Utf8("dst"), "KobexA20240305070809"));
        EXPECT_THAT(CopyFolders("dst"), ElementsAre("KobexA20200102000000", "KobexA20240305070809"));
    }
}

// Fault: an empty or relative destination wrote copy folders at the root of the
// current drive (or wherever the program happened to run).
TEST_F(RunEdgeCaseTest, EmptyOrRelativeDestinationCopiesAndWritesNothing) {
    fs::create_directories(dir / "cwd");
    const fs::path previous = fs::current_path();
    fs::current_path(dir / "cwd");
    const TreeState before = StateOutsideCopies();
    for (const std::string& destination :
         {std::string(), std::string("dst"), std::string("relative") + platform::kPathSeparator}) {
        SCOPED_TRACE(destination);
        SetFolderCourse("KobexProf A", dir.Utf8("src"), destination);
        const std::string settingsBefore = ReadFileBytes(SettingsFile());
        EXPECT_EQ(Run().result, RunResult::DestinationInvalid);
        EXPECT_EQ(ReadFileBytes(SettingsFile()), settingsBefore);
        EXPECT_THAT(LogText(),
                    HasSubstr("KobexProf A: バックアップ先 \"" + destination +
                              "\" がフォルダーの完全なパスではありません。バックアップしませんでした"));
    }
    fs::current_path(previous);
    EXPECT_EQ(StateOutsideCopies(), before);
    EXPECT_THAT(Snapshot(dir / "cwd"), IsEmpty());
    EXPECT_FALSE(HasRecordedTime());
}

// Fault: a destination inside the source folder was copied into itself again
// and again until the path limit.
class DestinationInSourceTest : public RunEdgeCaseTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(DestinationInSourceTest, TheRunsOwnCopiesAreNeitherCopiedNorCountedAsChanges) {
    const std::string destination = GetParam();
    fs::create_directories(dir / destination);
    SetFolderCourse("KobexProf A", dir.Utf8("src"), DestinationValue(destination));
    SetForceFlag(0);
    for (int run = 0; run < 2; ++run) {
        context.now = Tick(10, run, 0);
        const RunReport report = Run();
        ASSERT_EQ(report.result, RunResult::Completed);
        for (const auto& [path, what] : Snapshot(platform::PathFromUtf8(report.copyFolder))) {
            EXPECT_EQ(path.find("Kobex"), std::string::npos) << path;
            EXPECT_EQ(path.find("backups"), std::string::npos) << path;
        }
        EXPECT_EQ(ReadFileBytes(platform::PathFromUtf8(report.copyFolder) / "a.txt"), "a");
    }
    EXPECT_EQ(CopyFolders(destination).size(), 2U);
    SetForceFlag(1);
    context.now = Tick(11, 0, 0);
    EXPECT_EQ(Run().result, RunResult::Unchanged);
}

INSTANTIATE_TEST_SUITE_P(Destinations, DestinationInSourceTest,
                         ::testing::Values("src/backups", "src/sub", "src"));

TEST_F(RunEdgeCaseTest, AFileCourseWhoseDestinationIsTheWatchedFolderIsNotAlwaysChanged) {
    SetFileCourse("KobexProf A", {dir.Utf8("src/a.txt")}, DestinationValue("src"));
    SetCountLimit("KobexProf A", 2);
    ASSERT_EQ(Run().result, RunResult::Completed);
    SetForceFlag(1);
    context.now = Tick(8, 0, 0);
    EXPECT_EQ(Run().result, RunResult::Unchanged);
    WriteFileBytes(dir / "src/a.txt", "edited");
    SetLastWrite(dir / "src/a.txt", Later());
    EXPECT_EQ(Run().result, RunResult::Completed);
    EXPECT_THAT(CopyFolders("src"), ElementsAre("KobexA20240305070809", "KobexA20240305080000"));
}

// Fault: deep folders beyond 260 characters were silently left out.
TEST_F(RunEdgeCaseTest, DeepFoldersAreCopiedAndTheirChangesSeen) {
    fs::path deep = dir / "src";
    for (int i = 0; i < 8; ++i) {
        deep /= std::string(40, static_cast<char>('a' + i));
    }
    fs::create_directories(deep);
    WriteFileBytes(deep / "far.txt", "far");
    const fs::path relative = fs::relative(deep / "far.txt", dir / "src");
    RunReport report = Run();
    ASSERT_EQ(report.result, RunResult::Completed);
    EXPECT_EQ(ReadFileBytes(platform::PathFromUtf8(report.copyFolder) / relative), "far");
    WriteFileBytes(deep / "far.txt", "farther");
    SetLastWrite(deep / "far.txt", Later());
    SetForceFlag(1);
    context.now = Tick(8, 0, 0);
    report = Run();
    ASSERT_EQ(report.result, RunResult::Completed);
    EXPECT_EQ(ReadFileBytes(platform::PathFromUtf8(report.copyFolder) / relative), "farther");
}

#ifndef _WIN32
// Fault: a named pipe in the source counted as a failure, so a folder holding
// one raised a failure notice at every run, and its dates started runs.
TEST_F(RunEdgeCaseTest, APipeInTheSourceIsNoFailureAndNoChange) {
    ASSERT_EQ(::mkfifo((dir / "src/sub/pipe").c_str(), 0600), 0);
    SetLastWrite(dir / "src/sub", clock.Now() - 1000);
    const RunReport first = Run();
    EXPECT_EQ(first.result, RunResult::Completed) << LogText();
    EXPECT_EQ(first.notFilesSkipped, 1);
    EXPECT_THAT(LogText(), HasSubstr("ファイルではないため対象外のソケット・名前付きパイプなど 1 件"));
    // A pipe's time changes whenever someone writes to it.
    SetLastWrite(dir / "src/sub/pipe", clock.Now() + 30);
    clock.Set(clock.Now() + 60);
    context.now = clock.Now();
    SetForceFlag(1);
    EXPECT_EQ(Run().result, RunResult::Unchanged);
}
#endif

// Fault: the copy's folders were opened by their full paths, so a source of
// legal paths whose copy's paths passed the system's limit (4096 bytes on
// Linux; 260 characters for Windows calls without the long form) got no backup
// at all, and its unfinished copies could not be removed. Copy, links, the
// change test, removal of old copies and of leftovers all work at any depth.
TEST_F(RunEdgeCaseTest, PathsLongerThanTheSystemLimitAreBackedUpCheckedAndRemoved) {
#ifdef _WIN32
    constexpr int kLevels = 3;  // beyond 260 characters
#else
    constexpr int kLevels = 15;  // the copy's paths beyond 4096 bytes, the source's within
#endif
    const std::string longName(250, 'n');
    const std::string destination = Utf8(dir / "dst" / longName / longName);
    fs::create_directories(platform::PathFromUtf8(destination));
    fs::path deep = dir / "src";
    std::string relative;
    for (int i = 0; i < kLevels; ++i) {
        const std::string level(240, static_cast<char>('a' + i));
        deep /= level;
        relative += level + platform::kPathSeparator;
    }
    fs::create_directories(deep);
    WriteFileBytes(deep / "far.txt", "far away");
    SetLastWrite(deep / "far.txt", clock.Now() - 1000);
    SetFolderCourse("KobexProf A", dir.Utf8("src"), destination + platform::kPathSeparator);
    SetCountLimit("KobexProf A", 1);
    const auto far = [&](const std::string& copy) {
        return platform::JoinPath(platform::JoinPath(destination, copy), relative + "far.txt");
    };
#ifndef _WIN32
    ASSERT_GT(far("KobexA20240305070809").size(), 4096U);
#endif

    const RunReport first = Run();
    ASSERT_EQ(first.result, RunResult::Completed) << LogText();
    const auto copied = platform::InspectFile(far("KobexA20240305070809"));
    ASSERT_TRUE(copied) << copied.error().Describe();
    EXPECT_EQ(copied.value().size, 8U);

    // Nothing changed: the scheduled run finds so through the deep tree.
    clock.Set(clock.Now() + 60);
    context.now = Tick(8, 0, 0);
    SetForceFlag(1);
    EXPECT_EQ(Run().result, RunResult::Unchanged);

    // A deep edit is found; the new copy links what did not change, and the
    // old copy (count limit 1) and a leftover of a run cut short go.
    ASSERT_TRUE(platform::SetLastWriteTime(Utf8(deep / "far.txt"), clock.Now() - 10));
    const std::string leftover = platform::JoinPath(destination, "KobexA20240101000000.partial");
    ASSERT_TRUE(platform::CreateFolder(leftover));
    std::string leftoverDeep = leftover;
    for (int i = 0; i < kLevels + 2; ++i) {
        leftoverDeep = platform::JoinPath(leftoverDeep, std::string(240, 'p'));
        ASSERT_TRUE(platform::CreateFolder(leftoverDeep));
    }
    const RunReport second = Run();
    ASSERT_EQ(second.result, RunResult::Completed) << LogText();
    EXPECT_TRUE(platform::InspectFile(far("KobexA20240305080000")));
    EXPECT_FALSE(platform::InspectEntry(platform::JoinPath(destination, "KobexA20240305070809")));
    EXPECT_FALSE(platform::InspectEntry(leftover));
    EXPECT_EQ(second.failures, 0) << LogText();

    // The deep copy goes, so that the temporary folder can go too.
    RunTally tally(*log, "cleanup");
    EXPECT_TRUE(RemoveTree(platform::JoinPath(destination, "KobexA20240305080000"), tally));
}

}  // namespace
}  // namespace harukopier::backup::testing
