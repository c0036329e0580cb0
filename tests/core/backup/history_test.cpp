// The count limit and the removal of old copy folders, through whole runs.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "backup_fixture.h"
#include "child_process.h"
#include "platform/file_faults.h"
#include "platform/file_ops.h"
#include "platform/path_text.h"
#include "settings/keys.h"

namespace harukopier::backup::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::Not;

class HistoryTest : public BackupTest {
protected:
    HistoryTest() {
        fs::create_directories(dir / "src/sub");
        fs::create_directories(dir / "dst");
        WriteFileBytes(dir / "src/a.txt", "a");
        WriteFileBytes(dir / "src/sub/b.txt", "b");
        SetFolderCourse("KobexProf A", dir.Utf8("src"), DestinationValue("dst"));
    }

    // An old copy folder with a file and a nested subfolder.
    void MakeOldCopy(const std::string& name) {
        fs::create_directories(dir / "dst" / name / "nested/deeper");
        WriteFileBytes(dir / "dst" / name / "old.txt", name);
        WriteFileBytes(dir / "dst" / name / "nested/deeper/x.txt", "x");
    }

    static std::string Stamp(int day) {
        return "202401" + std::string(day < 10 ? "0" : "") + std::to_string(day) + "120000";
    }
};

// ---- how many stay ----

struct LimitCase {
    const char* name;
    int existing;
    int limit;
    int remaining;  // copy folders after the run, the new one included
};

class CountLimitTest : public HistoryTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(CountLimitTest, KeepsAtMostTheLimitWithTheNewCopyAndRemovesTheOldest) {
    const LimitCase& c = GetParam();
    std::vector<std::string> names;
    for (int day = 1; day <= c.existing; ++day) {
        names.push_back("KobexA" + Stamp(day));
        MakeOldCopy(names.back());
    }
    SetCountLimit("KobexProf A", c.limit);
    ASSERT_EQ(Run().result, RunResult::Completed);
    names.push_back("KobexA20240305070809");
    const std::vector<std::string> expected(names.end() - c.remaining, names.end());
    EXPECT_THAT(CopyFolders("dst"), ElementsAreArray(expected));
}

INSTANTIATE_TEST_SUITE_P(
    Limits, CountLimitTest,
    ::testing::Values(LimitCase{"NoCopyYet", 0, 3, 1}, LimitCase{"FewerThanLimitMinusOne", 1, 3, 2},
                      LimitCase{"LimitMinusOne", 2, 3, 3}, LimitCase{"AtTheLimit", 3, 3, 3},
                      LimitCase{"WellOverTheLimit", 9, 3, 3}, LimitCase{"LimitOne", 4, 1, 1},
                      // Mended: a limit below 1 (hand-edited file) removes nothing.
                      LimitCase{"LimitZero", 4, 0, 5}, LimitCase{"LimitNegative", 4, -2, 5}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(HistoryTest, CountLimitOffRemovesNothing) {
    for (int day = 1; day <= 4; ++day) {
        MakeOldCopy("KobexA" + Stamp(day));
    }
    ASSERT_TRUE(store->SetString("KobexProf A", settings::key::kCountLimit, "1").ok());
    ASSERT_EQ(Run().result, RunResult::Completed);
    EXPECT_EQ(CopyFolders("dst").size(), 5U);
}

TEST_F(HistoryTest, MissingCountKeyRemovesNothingAndSaysWhy) {
    for (int day = 1; day <= 4; ++day) {
        MakeOldCopy("KobexA" + Stamp(day));
    }
    ASSERT_TRUE(store->SetInt("KobexProf A", settings::key::kCountLimitOn, 1).ok());
    ASSERT_EQ(Run().result, RunResult::Completed);
    EXPECT_EQ(CopyFolders("dst").size(), 5U);
    EXPECT_THAT(LogText(),
                HasSubstr("KobexProf A: 保存数の上限 0 が 1 より小さいため、古いコピーは削除しません"));
}

TEST_F(HistoryTest, OtherCoursesInTheSameDestinationAreNeverTouched) {
    for (int day = 1; day <= 10; ++day) {
        MakeOldCopy("KobexA" + Stamp(day));
        MakeOldCopy("KobexB" + Stamp(day));
    }
    SetCountLimit("KobexProf A", 5);
    ASSERT_EQ(Run().result, RunResult::Completed);
    EXPECT_EQ(CopyFolders("dst", 'A').size(), 5U);
    EXPECT_EQ(CopyFolders("dst", 'A').front(), "KobexA" + Stamp(7));
    EXPECT_EQ(CopyFolders("dst", 'B').size(), 10U);
}

// Mended: any folder whose title began like a copy folder used to be counted,
// and a name with an extension aimed the removal at another path.
TEST_F(HistoryTest, OnlyFoldersWhoseWholeNameIsACopyFolderAreRemoved) {
    const std::vector<std::string> lookalikes = {
        "KobexA2024_old",        "KobexA20230101000000.zip", "KobexA20230101000000x",
        "KobexA2023010100000",   "kobexA20230101000000",     "KobexA2023010100000a",
        "XKobexA20230101000000", "KobexA20230101000000_",    "KobexA20230101000000.1",
    };
    for (const auto& name : lookalikes) {
        MakeOldCopy(name);
    }
    WriteFileBytes(dir / "dst/KobexA20220101000000", "a file named like a copy folder");
    MakeOldCopy("KobexA20210101000000");
    SetCountLimit("KobexProf A", 1);
    const TreeState before = Snapshot(dir / "dst");
    ASSERT_EQ(Run().result, RunResult::Completed);
    for (const auto& name : lookalikes) {
        EXPECT_TRUE(fs::exists(dir / "dst" / name / "old.txt")) << name;
    }
    EXPECT_TRUE(fs::is_regular_file(dir / "dst/KobexA20220101000000"));
    EXPECT_FALSE(fs::exists(dir / "dst/KobexA20210101000000"));
    TreeState after = Snapshot(dir / "dst");
    std::erase_if(after, [](const auto& item) { return item.first.rfind("KobexA20240305070809", 0) == 0; });
    TreeState expected = before;
    std::erase_if(expected,
                  [](const auto& item) { return item.first.rfind("KobexA20210101000000", 0) == 0; });
    EXPECT_EQ(after, expected);
}

TEST_F(HistoryTest, ACopyFolderThatIsALinkIsNotFollowedOrRemoved) {
    fs::create_directories(dir / "elsewhere");
    WriteFileBytes(dir / "elsewhere/precious.txt", "keep");
    std::error_code ec;
    fs::create_directory_symlink(dir / "elsewhere", dir / "dst/KobexA20200101000000", ec);
    if (ec) {
        GTEST_SKIP() << "symbolic links cannot be created here (Windows rights): " << ec.message();
    }
    SetCountLimit("KobexProf A", 1);
    ASSERT_EQ(Run().result, RunResult::Completed);
    EXPECT_EQ(ReadFileBytes(dir / "elsewhere/precious.txt"), "keep");
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / "dst/KobexA20200101000000")));
}

// Mended: old copies went before the new one existed, so a limit of 1 and a
// failed copy left nothing.
TEST_F(HistoryTest, OldCopiesStayWhenTheNewCopyCannotBeMade) {
    MakeOldCopy("KobexA" + Stamp(1));
    SetCountLimit("KobexProf A", 1);
    fs::remove_all(dir / "src");
    EXPECT_EQ(Run().result, RunResult::SourceUnavailable);
    EXPECT_THAT(CopyFolders("dst"), ElementsAre("KobexA" + Stamp(1)));
    EXPECT_EQ(ReadFileBytes(dir / "dst" / ("KobexA" + Stamp(1)) / "old.txt"), "KobexA" + Stamp(1));
}

TEST_F(HistoryTest, TheNewCopyIsKeptEvenWhenOlderNamesSortAfterIt) {
    // A clock set back: existing copies carry later stamps than the new one.
    MakeOldCopy("KobexA20300101000000");
    MakeOldCopy("KobexA20310101000000");
    SetCountLimit("KobexProf A", 2);
    ASSERT_EQ(Run().result, RunResult::Completed);
    EXPECT_THAT(CopyFolders("dst"), ElementsAre("KobexA20240305070809", "KobexA20310101000000"));
}

// A copy named by a clock nine hours ahead (a dual-boot machine reading the
// hardware clock as UTC), then corrected, is no newer for its name: the
// history is the order in which the copies were made. The version of a file
// that cannot be read comes from the copy made last, and the count limit
// removes the copy made first.
TEST_F(HistoryTest, TheOrderIsTheOrderTheCopiesWereMadeNotTheirNames) {
    SetCountLimit("KobexProf A", 2);
    WriteFileBytes(dir / "src/a.txt", "version one");
    context.now = Tick(16, 0, 0);
    ASSERT_EQ(Run().result, RunResult::Completed);
    WriteFileBytes(dir / "src/a.txt", "v2");
    context.now = Tick(7, 10, 0);
    SetForceFlag(0);
    ASSERT_EQ(Run().result, RunResult::Completed);
    EXPECT_THAT(CopyFolders("dst"), ElementsAre("KobexA20240305071000", "KobexA20240305160000"));

    // Edited again, then locked while the run reads it.
    WriteFileBytes(dir / "src/a.txt", "version three");
    context.now = Tick(7, 20, 0);
    SetForceFlag(0);
    FaultTable locked({{platform::FileStep::ReadSource, "a.txt", os_code::kLocked}});
    RunReport third;
    {
        const platform::ScopedFaultInjector injected(locked);
        third = Run();
    }
    ASSERT_EQ(third.result, RunResult::CompletedWithFailures) << LogText();
    EXPECT_THAT(CopyFolders("dst"), ElementsAre("KobexA20240305071000", "KobexA20240305072000"));
    EXPECT_EQ(ReadFileBytes(dir / "dst/KobexA20240305071000/a.txt"), "v2");
    EXPECT_EQ(ReadFileBytes(dir / "dst/KobexA20240305072000/a.txt"), "v2");

    // A copy the record does not know (put back by hand) takes its place by its name.
    MakeOldCopy("KobexA20240305071500");
    context.now = Tick(7, 30, 0);
    SetForceFlag(0);
    ASSERT_EQ(Run().result, RunResult::Completed);
    EXPECT_THAT(CopyFolders("dst"), ElementsAre("KobexA20240305072000", "KobexA20240305073000"));
}

TEST_F(HistoryTest, RemovalTakesLinksInsideACopyAsLinks) {
    MakeOldCopy("KobexA" + Stamp(1));
    fs::create_directories(dir / "outside");
    WriteFileBytes(dir / "outside/precious.txt", "keep");
    std::error_code ec;
    fs::create_directory_symlink(dir / "outside", dir / "dst" / ("KobexA" + Stamp(1)) / "link", ec);
    if (ec) {
        GTEST_SKIP() << "symbolic links cannot be created here (Windows rights): " << ec.message();
    }
    fs::create_symlink(dir / "outside/precious.txt", dir / "dst" / ("KobexA" + Stamp(1)) / "filelink");
    SetCountLimit("KobexProf A", 1);
    ASSERT_EQ(Run().result, RunResult::Completed);
    EXPECT_THAT(CopyFolders("dst"), ElementsAre("KobexA20240305070809"));
    EXPECT_EQ(ReadFileBytes(dir / "outside/precious.txt"), "keep");
}

TEST_F(HistoryTest, RemovalHasNoPathLengthLimit) {
    fs::path deep = dir / "dst" / ("KobexA" + Stamp(1));
    for (int i = 0; i < 8; ++i) {
        deep /= std::string(40, static_cast<char>('k' + i));
    }
    fs::create_directories(deep);
    WriteFileBytes(deep / "far.txt", "far");
    ASSERT_GT(Utf8(deep).size(), 300U);
    SetCountLimit("KobexProf A", 1);
    const RunReport report = Run();
    EXPECT_EQ(report.result, RunResult::Completed);
    EXPECT_THAT(CopyFolders("dst"), ElementsAre("KobexA20240305070809"));
}

// Mended: copies of read-only files are read-only, and a copy folder holding one
// could never be removed, so the history grew without bound.
TEST_F(HistoryTest, ReadOnlyEntriesInAnOldCopyAreRemoved) {
    const fs::path old = dir / "dst" / ("KobexA" + Stamp(1));
    const auto makeReadOnlyCopy = [&] {
        MakeOldCopy("KobexA" + Stamp(1));
        WriteFileBytes(old / "nested/ro.txt", "read-only");
        const auto noWrite = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
        fs::permissions(old / "nested/ro.txt", noWrite, fs::perm_options::remove);
        // On POSIX a folder's write bit decides whether its entries can go.
        fs::permissions(old / "nested/deeper", noWrite, fs::perm_options::remove);
        fs::permissions(old / "nested", noWrite, fs::perm_options::remove);
    };
    SetCountLimit("KobexProf A", 1);
#ifdef _WIN32
    makeReadOnlyCopy();
    ASSERT_EQ(Run().result, RunResult::Completed) << LogText();
#else
    // Root deletes in read-only folders anyway: the program's user owns the old
    // copy and runs the backup, as an ordinary user.
    OpenToEveryone(dir.path());
    const int result = RunInChild({.unprivileged = true}, [&] {
        makeReadOnlyCopy();
        settings::ProfileStore childStore(SettingsFile());
        RunLog childLog(LogFile());
        BackupEngine childEngine(childStore, childLog, clock);
        return static_cast<int>(childEngine.RunBackup(context, CourseOf('A')).result);
    });
    ASSERT_EQ(result, static_cast<int>(RunResult::Completed)) << LogText();
#endif
    EXPECT_THAT(CopyFolders("dst"), ElementsAre("KobexA20240305070809"));
    EXPECT_FALSE(fs::exists(old));
}

TEST_F(HistoryTest, ACopyFolderThatCannotBeRemovedIsLoggedAndTheOthersGo) {
    MakeOldCopy("KobexA" + Stamp(1));
    MakeOldCopy("KobexA" + Stamp(2));
    SetCountLimit("KobexProf A", 1);
#ifdef _WIN32
    // A file held open without delete sharing cannot be deleted.
    std::ifstream held(dir / "dst" / ("KobexA" + Stamp(1)) / "old.txt");
    ASSERT_TRUE(held.is_open());
    const RunReport report = Run();
    const RunResult result = report.result;
#else
    // A folder of another owner without write permission: the run's user can
    // neither delete in it nor make it writable.
    if (!RunningAsRoot()) {
        GTEST_SKIP() << "needs root to give the folder another owner than the run's user";
    }
    OpenToEveryone(dir.path());
    fs::permissions(dir / "dst" / ("KobexA" + Stamp(1)), fs::perms(0555));
    const auto result = static_cast<RunResult>(RunInChild({.unprivileged = true}, [&] {
        settings::ProfileStore childStore(SettingsFile());
        RunLog childLog(LogFile());
        BackupEngine childEngine(childStore, childLog, clock);
        return static_cast<int>(childEngine.RunBackup(context, CourseOf('A')).result);
    }));
#endif
    EXPECT_EQ(result, RunResult::CompletedWithFailures);
    // Either the copy could not even be renamed and stays whole, or it left the
    // history and its remains wait under a name that is no copy folder's.
    const std::vector<std::string> folders = CopyFolders("dst");
    EXPECT_THAT(folders, Contains("KobexA20240305070809"));
    EXPECT_THAT(folders, Not(Contains("KobexA" + Stamp(2))));
    if (fs::exists(dir / "dst" / ("KobexA" + Stamp(1)))) {
        EXPECT_EQ(ReadFileBytes(dir / "dst" / ("KobexA" + Stamp(1)) / "old.txt"), "KobexA" + Stamp(1));
        EXPECT_EQ(ReadFileBytes(dir / "dst" / ("KobexA" + Stamp(1)) / "nested/deeper/x.txt"), "x");
    } else {
        EXPECT_THAT(folders, Contains("KobexA" + Stamp(1) + ".removing"));
    }
    EXPECT_THAT(LogText(), HasSubstr("KobexA" + Stamp(1)));
    EXPECT_THAT(LogText(), HasSubstr("KobexProf A: 完了（失敗あり）"));
}

// Mended: a copy being pruned kept its copy folder's name while half deleted,
// so a run cut short left a folder that looked like a complete copy.
TEST_F(HistoryTest, ACopyLeavesTheHistoryUnderAnotherNameBeforeItIsDeleted) {
    MakeOldCopy("KobexA" + Stamp(1));
    fs::create_directories(dir / "dst/KobexB20240101120000.removing");
    fs::create_directories(dir / "dst/KobexA20240101120000.removing.keep");
    SetCountLimit("KobexProf A", 1);
    // Deleting old.txt fails, as a removal cut short would leave it; every
    // deletion also checks that no copy folder name is half emptied meanwhile.
    FaultTable faults({{platform::FileStep::Remove, "old.txt", os_code::kAccessDenied}});
    bool halfEmptiedCopy = false;
    faults.Watch([&](platform::FileStep step, std::string_view) {
        if (step == platform::FileStep::Remove) {
            halfEmptiedCopy |= fs::exists(dir / "dst" / ("KobexA" + Stamp(1)));
        }
    });
    {
        const platform::ScopedFaultInjector injected(faults);
        ASSERT_EQ(Run().result, RunResult::CompletedWithFailures) << LogText();
    }
    EXPECT_FALSE(halfEmptiedCopy);
    EXPECT_EQ(ReadFileBytes(dir / "dst" / ("KobexA" + Stamp(1) + ".removing") / "old.txt"),
              "KobexA" + Stamp(1));
    EXPECT_FALSE(fs::exists(dir / "dst" / ("KobexA" + Stamp(1))));

    // The course's next run removes the remains, and only its own.
    context.now = Tick(8, 0, 0);
    ASSERT_EQ(Run().result, RunResult::Completed) << LogText();
    EXPECT_THAT(CopyFolders("dst"),
                ElementsAre("KobexA20240101120000.removing.keep", "KobexA20240305080000"));
    EXPECT_TRUE(fs::exists(dir / "dst/KobexB20240101120000.removing"));
}

}  // namespace
}  // namespace harukopier::backup::testing
