// Failures told apart by side, through whole runs with faults injected at the
// file-operation layer. A failure of the destination leaves the copy
// incomplete: no final name, no old copy removed, no source time recorded. A
// failure of single source files leaves the copy as good as it can be.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "backup_fixture.h"
#include "platform/file_faults.h"
#include "platform/path_text.h"

namespace harukopier::backup::testing {
namespace {

namespace fs = std::filesystem;
using platform::FileStep;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr const char* kGoodCopy = "KobexA20240101120000";
constexpr const char* kNewCopy = "KobexA20240305070809";

struct FaultCase {
    const char* name;
    FileStep step;
    const char* pathEnd;  // relative to the source or the copy folder
    int code;
    RunResult expected;
};

class FaultSideTest : public BackupTest, public ::testing::WithParamInterface<FaultCase> {
protected:
    // The setting: one good copy, a count limit of 1.
    FaultSideTest() {
        fs::create_directories(dir / "src/sub");
        fs::create_directories(dir / "dst" / kGoodCopy);
        WriteFileBytes(dir / "src/a.txt", "a");
        WriteFileBytes(dir / "src/sub/b.txt", "b");
        WriteFileBytes(dir / "src/z.txt", "z");
        WriteFileBytes(dir / "dst" / kGoodCopy / "a.txt", "good");
        SetFolderCourse("KobexProf A", dir.Utf8("src"), DestinationValue("dst"));
        SetCountLimit("KobexProf A", 1);
    }

    static std::string End(const char* relative) {
        return Utf8(platform::PathFromUtf8(relative).make_preferred());
    }
};

TEST_P(FaultSideTest, TheSideOfTheFailureDecidesWhatTheRunKeeps) {
    const FaultCase& c = GetParam();
    FaultTable faults({{c.step, End(c.pathEnd), c.code}});
    RunReport report;
    {
        const platform::ScopedFaultInjector injected(faults);
        report = Run();
    }
    ASSERT_GT(faults.hits(), 0) << "the fault was never met";
    EXPECT_EQ(report.result, c.expected) << LogText();
    EXPECT_GT(report.failures, 0);
    if (c.expected == RunResult::CopyIncomplete) {
        // The only good copy survives, nothing carries a final name that is not complete.
        EXPECT_THAT(CopyFolders("dst"), ElementsAre(kGoodCopy));
        EXPECT_EQ(ReadFileBytes(dir / "dst" / kGoodCopy / "a.txt"), "good");
        EXPECT_FALSE(HasRecordedTime());
        EXPECT_TRUE(report.copyFolder.empty());
        EXPECT_THAT(LogText(), HasSubstr("KobexProf A: コピーを完了できませんでした、コピーフォルダー なし"));
        EXPECT_THAT(LogText(), HasSubstr("古いコピーは削除せず、元の時刻も記録しません"));
    } else {
        EXPECT_THAT(CopyFolders("dst"), ElementsAre(kNewCopy));
        EXPECT_TRUE(HasRecordedTime());
        EXPECT_EQ(report.copyFolder, platform::JoinPath(dir.Utf8("dst"), kNewCopy));
        EXPECT_EQ(ReadFileBytes(dir / "dst" / kNewCopy / "z.txt"), "z");
        EXPECT_THAT(LogText(),
                    HasSubstr("KobexProf A: 完了（失敗あり）、コピーフォルダー " + report.copyFolder));
    }
    EXPECT_THAT(LogText(), HasSubstr("に失敗しました: "));
}

using os_code::kAccessDenied;
using os_code::kDiskFull;
using os_code::kFileNotFound;
using os_code::kLocked;
using os_code::kQuotaFull;
using os_code::kReadOnlyVolume;

INSTANTIATE_TEST_SUITE_P(
    Faults, FaultSideTest,
    ::testing::Values(
        // The destination fails: the copy is incomplete.
        FaultCase{"DiskFull", FileStep::WriteTarget, "sub/b.txt", kDiskFull, RunResult::CopyIncomplete},
        FaultCase{"QuotaFull", FileStep::WriteTarget, "a.txt", kQuotaFull, RunResult::CopyIncomplete},
        FaultCase{"ReadOnlyVolume", FileStep::CreateFolder, ".partial/sub", kReadOnlyVolume,
                  RunResult::CopyIncomplete},
        FaultCase{"SubfolderRefused", FileStep::CreateFolder, ".partial/sub", kAccessDenied,
                  RunResult::CopyIncomplete},
        FaultCase{"IoError", FileStep::WriteTarget, "z.txt", os_code::kIoError, RunResult::CopyIncomplete},
        FaultCase{"WriteRefused", FileStep::WriteTarget, "z.txt", kAccessDenied, RunResult::CopyIncomplete},
        // Nothing at all could be copied from a source that was found.
        FaultCase{"NothingReadable", FileStep::ReadSource, ".txt", kAccessDenied, RunResult::CopyIncomplete},
        // The destination refuses one entry (a file too large for it, a name it
        // cannot hold): it is left out, the copy is kept.
        FaultCase{"FileTooLarge", FileStep::WriteTarget, "sub/b.txt", os_code::kFileTooLarge,
                  RunResult::CompletedWithFailures},
        FaultCase{"NameRefused", FileStep::WriteTarget, "a.txt", os_code::kInvalidName,
                  RunResult::CompletedWithFailures},
        FaultCase{"FolderNameRefused", FileStep::CreateFolder, ".partial/sub", os_code::kInvalidName,
                  RunResult::CompletedWithFailures},
        // Single source files fail: the copy is as good as it can be.
        FaultCase{"SourceFileUnreadable", FileStep::ReadSource, "src/a.txt", kAccessDenied,
                  RunResult::CompletedWithFailures},
        FaultCase{"SourceFileLocked", FileStep::ReadSource, "src/a.txt", kLocked,
                  RunResult::CompletedWithFailures},
        FaultCase{"SourceFileVanished", FileStep::ReadSource, "src/sub/b.txt", kFileNotFound,
                  RunResult::CompletedWithFailures},
        FaultCase{"SourceFolderUnreadable", FileStep::ListFolder, "src/sub", kAccessDenied,
                  RunResult::CompletedWithFailures}),
    [](const auto& param) { return std::string(param.param.name); });

// The copy folder removed during the copy (by a cleaning tool, say): some
// volumes report a refused name as "not found" too, but the folder is gone.
TEST_F(FaultSideTest, ACopyFolderThatVanishesLeavesTheCopyIncomplete) {
    FaultTable faults({});
    bool removed = false;
    faults.Watch([&](FileStep step, std::string_view path) {
        if (step == FileStep::WriteTarget && path.ends_with("z.txt") && !removed) {
            std::error_code ec;
            fs::remove_all(dir / "dst" / (std::string(kNewCopy) + ".partial"), ec);
            removed = !fs::exists(dir / "dst" / (std::string(kNewCopy) + ".partial"));
        }
    });
    RunReport report;
    {
        const platform::ScopedFaultInjector injected(faults);
        report = Run();
    }
    if (!removed) {
        GTEST_SKIP() << "this system keeps a folder that the program holds open";
    }
    EXPECT_EQ(report.result, RunResult::CopyIncomplete) << LogText();
    EXPECT_THAT(CopyFolders("dst"), ElementsAre(kGoodCopy));
    EXPECT_EQ(ReadFileBytes(dir / "dst" / kGoodCopy / "a.txt"), "good");
    EXPECT_FALSE(HasRecordedTime());
}

TEST_F(FaultSideTest, ADestinationFailureStopsTheCopyAndTheNextRunMakesAFullCopy) {
    FaultTable faults({{FileStep::WriteTarget, "a.txt", kDiskFull}});
    int writesAfterTheFault = 0;
    faults.Watch([&](FileStep step, std::string_view) {
        writesAfterTheFault += step == FileStep::WriteTarget && faults.hits() > 0 ? 1 : 0;
    });
    {
        const platform::ScopedFaultInjector injected(faults);
        ASSERT_EQ(Run().result, RunResult::CopyIncomplete);
    }
    EXPECT_EQ(writesAfterTheFault, 0);
    EXPECT_FALSE(fs::exists(dir / "dst" / (std::string(kNewCopy) + ".partial")));

    // Room again: the next scheduled run copies everything and only then prunes.
    SetForceFlag(1);
    context.now = Tick(8, 0, 0);
    const RunReport report = Run();
    ASSERT_EQ(report.result, RunResult::Completed) << LogText();
    EXPECT_THAT(CopyFolders("dst"), ElementsAre("KobexA20240305080000"));
    EXPECT_EQ(ReadFileBytes(dir / "dst/KobexA20240305080000/sub/b.txt"), "b");
}

TEST_F(FaultSideTest, AFileCourseWhoseListedFilesCannotBeWrittenIsIncomplete) {
    SetFileCourse("KobexProf A", {dir.Utf8("src/a.txt"), dir.Utf8("src/z.txt")}, DestinationValue("dst"));
    FaultTable faults({{FileStep::WriteTarget, "a.txt", kDiskFull}});
    int attempts = 0;
    faults.Watch([&](FileStep step, std::string_view) { attempts += step == FileStep::WriteTarget ? 1 : 0; });
    const platform::ScopedFaultInjector injected(faults);
    EXPECT_EQ(Run().result, RunResult::CopyIncomplete);
    EXPECT_EQ(attempts, 1);  // z.txt was not tried after the disk was full
    EXPECT_THAT(CopyFolders("dst"), ElementsAre(kGoodCopy));
    EXPECT_FALSE(HasRecordedTime());
}

// A source holding only empty folders copies no file and fails nothing: complete.
TEST_F(FaultSideTest, ASourceOfEmptyFoldersIsACompleteCopy) {
    fs::remove_all(dir / "src");
    fs::create_directories(dir / "src/empty/inner");
    EXPECT_EQ(Run().result, RunResult::Completed) << LogText();
    EXPECT_THAT(CopyFolders("dst"), ElementsAre(kNewCopy));
}

}  // namespace
}  // namespace harukopier::backup::testing
