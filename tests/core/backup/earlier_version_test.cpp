// A source entry that cannot be read (locked, no access, an I/O error, a folder
// that cannot be listed) keeps the version of the course's newest copy, so a
// copy that lacks it never takes that copy's place in the history; an entry
// deleted by its owner is left out. The entries are tried again, any number.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "backup/course_state.h"
#include "backup_fixture.h"
#include "child_process.h"
#include "platform/file_faults.h"
#include "platform/file_ops.h"
#include "platform/path_text.h"
#include "settings/keys.h"

namespace harukopier::backup::testing {
namespace {

namespace fs = std::filesystem;
using platform::FileStep;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* kFirst = "KobexA20240305070809";
constexpr const char* kSecond = "KobexA20240305080000";

class EarlierVersionTest : public BackupTest {
protected:
    EarlierVersionTest() {
        fs::create_directories(dir / "src/sub/deep");
        fs::create_directories(dir / "dst");
        WriteFileBytes(dir / "src/a.txt", "a v1");
        WriteFileBytes(dir / "src/sub/b.txt", "b v1");
        WriteFileBytes(dir / "src/sub/deep/c.txt", "c v1");
        SetFolderCourse("KobexProf A", dir.Utf8("src"), DestinationValue("dst"));
        SetCountLimit("KobexProf A", 1);
    }

    // The first copy, then the source's files all rewritten.
    void FirstCopyThenNewVersions() {
        ASSERT_EQ(Run().result, RunResult::Completed);
        WriteFileBytes(dir / "src/a.txt", "a v2");
        WriteFileBytes(dir / "src/sub/b.txt", "b v2");
        WriteFileBytes(dir / "src/sub/deep/c.txt", "c v2");
        context.now = Tick(8, 0, 0);
        SetForceFlag(0);
    }

    // A path's end as the platform writes it.
    static std::string End(const char* relative) {
        return Utf8(platform::PathFromUtf8(relative).make_preferred());
    }

    RunReport SecondRunWith(FaultTable& faults) {
        const platform::ScopedFaultInjector injected(faults);
        return Run();
    }

    fs::path Second() const { return dir / "dst" / kSecond; }
    std::vector<std::string> Unreadable() const {
        return ReadCourseState(CourseStateFile(SettingsFile(), 'A')).unreadable;
    }
};

// With a count limit of 1 the first copy, the only one holding the file, goes
// once the second is made: the second holds the first's version of it.
TEST_F(EarlierVersionTest, AnUnreadableFileKeepsTheNewestCopysVersion) {
    FirstCopyThenNewVersions();
    FaultTable faults({{FileStep::ReadSource, End("src/a.txt"), os_code::kLocked}});
    const RunReport report = SecondRunWith(faults);
    ASSERT_EQ(report.result, RunResult::CompletedWithFailures) << LogText();
    EXPECT_EQ(report.earlierVersionsKept, 1);
    EXPECT_THAT(CopyFolders("dst"), ElementsAre(kSecond));
    EXPECT_EQ(ReadFileBytes(Second() / "a.txt"), "a v1");
    EXPECT_EQ(ReadFileBytes(Second() / "sub/b.txt"), "b v2");
    EXPECT_THAT(LogText(), HasSubstr(dir.Utf8("src/a.txt") + " は読めなかったため、前回のコピーにある版"));
    EXPECT_THAT(Unreadable(), ElementsAre(dir.Utf8("src/a.txt")));
}

// The hardlink key decides only how the earlier version is placed (a copy of
// it, not a link): it is carried forward all the same.
TEST_F(EarlierVersionTest, WithTheHardlinkKeyAtZeroTheEarlierVersionIsCopiedForward) {
    ASSERT_TRUE(store->SetInt(settings::kRootSection, settings::kHardLinkKey, 0));
    FirstCopyThenNewVersions();
    FaultTable faults({{FileStep::ReadSource, End("src/a.txt"), os_code::kLocked},
                       {FileStep::ListFolder, End("src/sub/deep"), os_code::kAccessDenied}});
    const RunReport report = SecondRunWith(faults);
    ASSERT_EQ(report.result, RunResult::CompletedWithFailures) << LogText();
    EXPECT_EQ(report.earlierVersionsKept, 2);
    EXPECT_THAT(CopyFolders("dst"), ElementsAre(kSecond));
    EXPECT_EQ(ReadFileBytes(Second() / "a.txt"), "a v1");
    EXPECT_EQ(ReadFileBytes(Second() / "sub/b.txt"), "b v2");
    EXPECT_EQ(ReadFileBytes(Second() / "sub/deep/c.txt"), "c v1");
    EXPECT_EQ(report.filesShared, 0);
}

// A folder that cannot be listed keeps the newest copy's whole tree of it.
TEST_F(EarlierVersionTest, AFolderThatCannotBeListedKeepsTheNewestCopysTree) {
    FirstCopyThenNewVersions();
    FaultTable faults({{FileStep::ListFolder, End("src/sub"), os_code::kAccessDenied}});
    const RunReport report = SecondRunWith(faults);
    ASSERT_EQ(report.result, RunResult::CompletedWithFailures) << LogText();
    EXPECT_EQ(report.earlierVersionsKept, 1);
    EXPECT_EQ(ReadFileBytes(Second() / "a.txt"), "a v2");
    EXPECT_EQ(ReadFileBytes(Second() / "sub/b.txt"), "b v1");
    EXPECT_EQ(ReadFileBytes(Second() / "sub/deep/c.txt"), "c v1");
    EXPECT_THAT(Unreadable(), ElementsAre(dir.Utf8("src/sub")));
}

// An entry removed by its owner after it was listed is left out: it was
// deleted, not lost.
TEST_F(EarlierVersionTest, AFileThatVanishedDuringTheRunIsLeftOut) {
    FirstCopyThenNewVersions();
    FaultTable faults({{FileStep::ReadSource, End("src/a.txt"), os_code::kFileNotFound}});
    const RunReport report = SecondRunWith(faults);
    ASSERT_EQ(report.result, RunResult::CompletedWithFailures) << LogText();
    EXPECT_EQ(report.earlierVersionsKept, 0);
    EXPECT_FALSE(fs::exists(Second() / "a.txt"));
    EXPECT_THAT(Unreadable(), ElementsAre());
}

// Without an earlier version the entry is missing from the copy and tried again.
TEST_F(EarlierVersionTest, AnUnreadableNewFileIsMissingAndTriedAgain) {
    FirstCopyThenNewVersions();
    WriteFileBytes(dir / "src/new.txt", "new");
    FaultTable faults({{FileStep::ReadSource, End("src/new.txt"), os_code::kAccessDenied}});
    const RunReport report = SecondRunWith(faults);
    ASSERT_EQ(report.result, RunResult::CompletedWithFailures) << LogText();
    EXPECT_EQ(report.earlierVersionsKept, 0);
    EXPECT_FALSE(fs::exists(Second() / "new.txt"));
}

#ifndef _WIN32
// The same with real rights, in a process of an ordinary user (root reads
// everything): a file readable for the first copy and not for the second.
TEST_F(EarlierVersionTest, AFileWhoseRightsWereTakenAwayKeepsItsEarlierVersion) {
    if (!RunningAsRoot()) {
        GTEST_SKIP() << "needs root to run the backup as another user";
    }
    const auto unprivilegedRun = [&] {
        OpenToEveryone(dir.path());
        fs::permissions(dir / "src/a.txt", fs::perms::none);
        return RunInChild({.unprivileged = true}, [&] {
            settings::ProfileStore childStore(SettingsFile());
            RunLog childLog(LogFile());
            BackupEngine childEngine(childStore, childLog, clock);
            const RunReport report = childEngine.RunBackup(context, CourseOf('A'));
            return report.earlierVersionsKept == 1 ? static_cast<int>(report.result) : 100;
        });
    };
    FirstCopyThenNewVersions();
    EXPECT_EQ(unprivilegedRun(), static_cast<int>(RunResult::CompletedWithFailures)) << LogText();
    EXPECT_THAT(CopyFolders("dst"), ElementsAre(kSecond));
    EXPECT_EQ(ReadFileBytes(Second() / "a.txt"), "a v1");
    EXPECT_EQ(ReadFileBytes(Second() / "sub/b.txt"), "b v2");
}
#endif

// Refuses to read every file in the folder "locked" of the source.
class LockedFolder final : public platform::FaultInjector {
public:
    int FaultFor(FileStep step, std::string_view path) override {
        const std::string folder = std::string("locked") + platform::kPathSeparator;
        return step == FileStep::ReadSource && path.find(folder) != std::string_view::npos
                   ? os_code::kAccessDenied
                   : 0;
    }
};

// Every entry that could not be read is tried again, however many: backing up
// a profile meets thousands of locked files. The list lives beside the
// settings file, which stays short.
TEST_F(EarlierVersionTest, EveryUnreadableEntryIsTriedAgainWithNoCap) {
    constexpr int kFiles = 300;
    fs::create_directories(dir / "src/locked");
    for (int i = 0; i < kFiles; ++i) {
        WriteFileBytes(dir / "src/locked" / ("f" + std::to_string(i)), "x");
    }
    LockedFolder locked;
    {
        const platform::ScopedFaultInjector injected(locked);
        ASSERT_EQ(Run().result, RunResult::CompletedWithFailures) << LogText();
    }
    const std::vector<std::string> kept = Unreadable();
    EXPECT_EQ(kept.size(), static_cast<std::size_t>(kFiles));
    EXPECT_THAT(kept, ::testing::Contains(dir.Utf8("src/locked/f299")));
    EXPECT_LT(ReadFileBytes(SettingsFile()).size(), 2000U);
    // None of them could be read by this run's means, as the fault still
    // stands for the check; with the fault gone every one is readable again.
    SetForceFlag(1);
    context.now = Tick(8, 0, 0);
    const RunReport retried = Run();
    ASSERT_EQ(retried.result, RunResult::Completed) << "the files are readable again";
    EXPECT_EQ(ReadFileBytes(platform::PathFromUtf8(retried.copyFolder) / "locked/f299"), "x");
    EXPECT_THAT(Unreadable(), ElementsAre());
}

}  // namespace
}  // namespace harukopier::backup::testing
