// Unchanged files shared between copies (hard links), the fit check before a
// copy, the capacity limit and the free space told after a run, on the real
// file system.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "backup/copy_folder_name.h"
#include "backup_fixture.h"
#include "platform/file_faults.h"
#include "platform/file_ops.h"
#include "platform/path_text.h"
#include "settings/keys.h"

namespace harukopier::backup::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

platform::FileIdentity IdentityOf(const fs::path& path) {
    const auto facts = platform::InspectFile(Utf8(path));
    EXPECT_TRUE(facts) << Utf8(path);
    return facts ? facts.value().identity : platform::FileIdentity{};
}

// The files of a copy folder, relative to it.
std::vector<std::string> FilesIn(const fs::path& root) {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) {
            files.push_back(Utf8(entry.path().lexically_relative(root)));
        }
    }
    return files;
}

class SpaceTest : public BackupTest {
protected:
    SpaceTest() {
        fs::create_directories(dir / "src/sub/deep");
        fs::create_directories(dir / "dst");
        WriteFileBytes(dir / "src/a.txt", "alpha");
        WriteFileBytes(dir / "src/sub/b.txt", "bravo");
        WriteFileBytes(dir / "src/sub/deep/c.txt", "charlie");
        WriteFileBytes(dir / "src/sub/ro.txt", "read only");
        fs::permissions(dir / "src/sub/ro.txt",
                        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
        SetFolderCourse("KobexProf A", dir.Utf8("src"), DestinationValue("dst"));
        SetForceFlag(0);
    }

    static constexpr const char* kFirst = "KobexA20240305070809";
    static constexpr const char* kSecond = "KobexA20240305080000";

    RunReport SecondRun() {
        context.now = Tick(8, 0, 0);
        SetForceFlag(0);
        return Run();
    }
    fs::path First() const { return dir / "dst" / kFirst; }
    fs::path Second() const { return dir / "dst" / kSecond; }

    bool Shared(const std::string& relative) const {
        return IdentityOf(First() / relative) == IdentityOf(Second() / relative);
    }
};

// ---- sharing unchanged files ----

TEST_F(SpaceTest, ASecondRunOfAnUnchangedTreeLinksEveryFileAndBothCopiesAreWhole) {
    ASSERT_EQ(Run().result, RunResult::Completed);
    const TreeState first = Snapshot(First());
    const RunReport second = SecondRun();
    ASSERT_EQ(second.result, RunResult::Completed);
    EXPECT_EQ(second.filesCopied, 4);
    EXPECT_EQ(Snapshot(Second()), first);
    EXPECT_EQ(Snapshot(First()), first);
    for (const std::string& file : FilesIn(Second())) {
        EXPECT_TRUE(Shared(file)) << file;
    }
    EXPECT_THAT(LogText(), HasSubstr("前のコピーと共有したファイル 4 件、新たにコピーしたファイル 0 件"));
}

struct ChangeCase {
    const char* name;
    std::function<void(const fs::path& src, platform::TimeValue later)> change;
    const char* changed;  // relative path of the file that must be a copy of its own
};

class ChangedFileTest : public SpaceTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(ChangedFileTest, IsCopiedAndTheRestLinked) {
    ASSERT_EQ(Run().result, RunResult::Completed);
    GetParam().change(dir / "src", Later());
    ASSERT_EQ(SecondRun().result, RunResult::Completed);
    EXPECT_EQ(Snapshot(Second()), Snapshot(dir / "src"));
    for (const std::string& file : FilesIn(Second())) {
        if (fs::path(file) == fs::path(GetParam().changed)) {
            EXPECT_FALSE(fs::exists(First() / file) && Shared(file)) << file;
        } else {
            EXPECT_TRUE(Shared(file)) << file;
        }
    }
    EXPECT_THAT(LogText(), HasSubstr("新たにコピーしたファイル 1 件"));
}

INSTANTIATE_TEST_SUITE_P(Changes, ChangedFileTest,
                         ::testing::Values(ChangeCase{"OtherContents",
                                                      [](const fs::path& src, platform::TimeValue later) {
                                                          WriteFileBytes(src / "sub/b.txt", "bravo, longer");
                                                          SetLastWrite(src / "sub/b.txt", later);
                                                      },
                                                      "sub/b.txt"},
                                           // Same size and contents, only the time moved: taken as changed.
                                           ChangeCase{"OtherTimeOnly",
                                                      [](const fs::path& src, platform::TimeValue later) {
                                                          SetLastWrite(src / "sub/deep/c.txt", later);
                                                      },
                                                      "sub/deep/c.txt"},
                                           ChangeCase{"OtherAttributes",
                                                      [](const fs::path& src, platform::TimeValue /*later*/) {
                                                          const auto time =
                                                              fs::last_write_time(src / "a.txt");
                                                          fs::permissions(src / "a.txt",
                                                                          fs::perms::owner_write,
                                                                          fs::perm_options::remove);
                                                          fs::last_write_time(src / "a.txt", time);
                                                      },
                                                      "a.txt"},
                                           ChangeCase{"NewFile",
                                                      [](const fs::path& src, platform::TimeValue /*later*/) {
                                                          WriteFileBytes(src / "sub/new.txt", "new");
                                                      },
                                                      "sub/new.txt"}),
                         [](const ::testing::TestParamInfo<ChangeCase>& tested) {
                             return std::string(tested.param.name);
                         });

TEST_F(SpaceTest, AFileListSharesItsUnchangedFilesByName) {
    SetFileCourse("KobexProf A", {dir.Utf8("src/a.txt"), dir.Utf8("src/sub/b.txt")}, DestinationValue("dst"));
    ASSERT_EQ(Run().result, RunResult::Completed);
    WriteFileBytes(dir / "src/sub/b.txt", "bravo, changed");
    SetLastWrite(dir / "src/sub/b.txt", Later());
    ASSERT_EQ(SecondRun().result, RunResult::Completed);
    EXPECT_TRUE(Shared("a.txt"));
    EXPECT_FALSE(Shared("b.txt"));
    EXPECT_EQ(ReadFileBytes(Second() / "b.txt"), "bravo, changed");
}

TEST_F(SpaceTest, TheHardlinkKeyAtZeroCopiesEveryFile) {
    ASSERT_TRUE(store->SetInt(settings::kRootSection, settings::kHardLinkKey, 0));
    ASSERT_EQ(Run().result, RunResult::Completed);
    ASSERT_EQ(SecondRun().result, RunResult::Completed);
    for (const std::string& file : FilesIn(Second())) {
        EXPECT_FALSE(Shared(file)) << file;
    }
    EXPECT_EQ(Snapshot(Second()), Snapshot(First()));
    EXPECT_THAT(LogText(), Not(HasSubstr("前のコピーと共有")));
}

TEST_F(SpaceTest, OnlyAWholeCopyFolderOfTheCourseIsLinkedTo) {
    ASSERT_EQ(Run().result, RunResult::Completed);
    // Newer than the copy, but not copies: a partial one, another course's.
    fs::copy(First(), dir / "dst/KobexA20240305075959.partial", fs::copy_options::recursive);
    fs::copy(First(), dir / "dst/KobexB20240305075959", fs::copy_options::recursive);
    ASSERT_EQ(SecondRun().result, RunResult::Completed);
    EXPECT_TRUE(Shared("a.txt"));
}

// Where the destination refuses a hard link to a file (one of too many links,
// a share that links some files only) the file is copied, with no failure.
class RefusedLinkTest : public SpaceTest, public ::testing::WithParamInterface<int> {};

TEST_P(RefusedLinkTest, FallsBackToCopying) {
    ASSERT_EQ(Run().result, RunResult::Completed);
    FaultTable faults({{platform::FileStep::HardLink, ".txt", GetParam()}});
    platform::ScopedFaultInjector injected(faults);
    const RunReport second = SecondRun();
    EXPECT_EQ(second.result, RunResult::Completed);
    EXPECT_EQ(second.failures, 0);
    EXPECT_EQ(faults.hits(), 4);
    EXPECT_EQ(Snapshot(Second()), Snapshot(First()));
    for (const std::string& file : FilesIn(Second())) {
        EXPECT_FALSE(Shared(file)) << file;
    }
    EXPECT_THAT(LogText(), HasSubstr("前のコピーと共有したファイル 0 件、新たにコピーしたファイル 4 件"));
}

#ifdef _WIN32
// ERROR_NOT_SAME_DEVICE, ERROR_INVALID_FUNCTION (FAT), ERROR_TOO_MANY_LINKS, ERROR_ACCESS_DENIED
INSTANTIATE_TEST_SUITE_P(Refusals, RefusedLinkTest, ::testing::Values(17, 1, 1142, 5));
#else
// EXDEV, EPERM (vfat), EMLINK, EACCES
INSTANTIATE_TEST_SUITE_P(Refusals, RefusedLinkTest, ::testing::Values(18, 1, 31, 13));
#endif

// Fails the removal of each matching entry once, as a refusal for lack of rights.
class RefuseOnce final : public platform::FaultInjector {
public:
    explicit RefuseOnce(std::string pathEnd) : m_pathEnd(std::move(pathEnd)) {}
    int FaultFor(platform::FileStep step, std::string_view path) override {
        if (step != platform::FileStep::Remove || !path.ends_with(m_pathEnd) || m_refused) {
            return 0;
        }
        m_refused = true;
        return os_code::kAccessDenied;
    }

private:
    std::string m_pathEnd;
    bool m_refused = false;
};

TEST_F(SpaceTest, RemovingTheOlderCopyLeavesTheNewerWholeWithItsAttributes) {
    ASSERT_EQ(Run().result, RunResult::Completed);
    ASSERT_EQ(SecondRun().result, RunResult::Completed);
    ASSERT_TRUE(Shared("sub/ro.txt"));
    const TreeState second = Snapshot(Second());
    SetCountLimit("KobexProf A", 2);
    context.now = Tick(9, 0, 0);
    SetForceFlag(0);
    // A removal refused once (a read-only folder) must not make the shared file writable.
    RefuseOnce refuse(platform::JoinPath(platform::JoinPath(kRemovingSuffix, "sub"), "ro.txt"));
    {
        platform::ScopedFaultInjector injected(refuse);
        ASSERT_EQ(Run().result, RunResult::Completed);
    }
    EXPECT_THAT(CopyFolders("dst"), ElementsAre(kSecond, "KobexA20240305090000"));
    EXPECT_EQ(Snapshot(Second()), second);
    EXPECT_EQ(fs::status(Second() / "sub/ro.txt").permissions() & fs::perms::owner_write, fs::perms::none);
}

// ---- the fit check ----

class FitTest : public SpaceTest, public ::testing::WithParamInterface<int> {
protected:
    // A sparse source file larger than the destination's free space: it takes
    // no room itself, but its copy would.
    bool AddFileLargerThanFreeSpace(const fs::path& path) {
        const auto free = platform::FreeSpaceOf(dir.Utf8("dst"));
        if (!free) {
            return false;
        }
        std::error_code ec;
        WriteFileBytes(path, "");
        fs::resize_file(path, free.value() + (std::uint64_t{1} << 30), ec);
        return !ec;
    }
};

TEST_P(FitTest, ACopyThatCannotFitStartsNoRunAndLosesNothing) {
    ASSERT_TRUE(store->SetInt("KobexProf A", settings::key::kDiskWarning, GetParam()));
    ASSERT_EQ(Run().result, RunResult::Completed);
    if (!AddFileLargerThanFreeSpace(dir / "src/huge.bin")) {
        GTEST_SKIP() << "this file system takes no file larger than its free space";
    }
    SetCountLimit("KobexProf A", 1);
    const TreeState before = Snapshot(dir / "dst");
    // The course's own leftover of a run cut short goes before the check.
    fs::create_directories(dir / "dst/KobexA20240305071000.partial");
    const bool recordedBefore = HasRecordedTime();
    // Should the run go ahead after all, it must not fill the disk.
    FaultTable neverWritten({{platform::FileStep::WriteTarget, "huge.bin", os_code::kDiskFull}});
    platform::ScopedFaultInjector injected(neverWritten);

    const RunReport report = SecondRun();

    EXPECT_EQ(report.result, RunResult::NotEnoughSpace);
    EXPECT_GT(report.bytesNeeded, report.bytesFree);
    EXPECT_EQ(Snapshot(dir / "dst"), before) << "nothing written or removed";
    EXPECT_EQ(HasRecordedTime(), recordedBefore);
    EXPECT_THAT(LogText(), HasSubstr("の空き容量が足りません（必要 "));
    EXPECT_THAT(LogText(), HasSubstr("、空き "));
}

INSTANTIATE_TEST_SUITE_P(WarningOnAndOff, FitTest, ::testing::Values(1, 0));

TEST_F(FitTest, FilesThatWillBeLinkedCostNothing) {
    if (!AddFileLargerThanFreeSpace(dir / "dst/huge.bin")) {
        GTEST_SKIP() << "this file system takes no file larger than its free space";
    }
    // The same sparse file in the source and in the newest copy: linked, not copied.
    ASSERT_EQ(Run().result, RunResult::Completed);
    fs::rename(dir / "dst/huge.bin", dir / "src/huge.bin");
    fs::create_hard_link(dir / "src/huge.bin", First() / "huge.bin");
    FaultTable neverWritten({{platform::FileStep::WriteTarget, "huge.bin", os_code::kDiskFull}});
    platform::ScopedFaultInjector injected(neverWritten);
    const RunReport report = SecondRun();
    EXPECT_EQ(report.result, RunResult::Completed);
    EXPECT_TRUE(Shared("huge.bin"));
}

// Where the destination makes no hard links (FAT, exFAT, shares) the same
// file would be copied: it counts at its size and the run is refused up front.
TEST_F(FitTest, FilesThatWouldBeLinkedCountWhereLinksCannotBeMade) {
    if (!AddFileLargerThanFreeSpace(dir / "dst/huge.bin")) {
        GTEST_SKIP() << "this file system takes no file larger than its free space";
    }
    ASSERT_EQ(Run().result, RunResult::Completed);
    fs::rename(dir / "dst/huge.bin", dir / "src/huge.bin");
    fs::create_hard_link(dir / "src/huge.bin", First() / "huge.bin");
    FaultTable noLinks({{platform::FileStep::HardLink, "", os_code::kNoHardLinks},
                        {platform::FileStep::WriteTarget, "huge.bin", os_code::kDiskFull}});
    platform::ScopedFaultInjector injected(noLinks);
    const RunReport report = SecondRun();
    EXPECT_EQ(report.result, RunResult::NotEnoughSpace) << LogText();
    EXPECT_GT(report.bytesNeeded, report.bytesFree);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir / "dst")) {
        left.push_back(Utf8(entry.path().filename()));
    }
    EXPECT_THAT(left, ElementsAre(kFirst)) << "nothing else written, nothing removed";
}

TEST_F(SpaceTest, AFreeSpaceThatCannotBeReadLetsTheCopyGoAhead) {
    FaultTable faults({{platform::FileStep::FreeSpace, "", os_code::kAccessDenied}});
    platform::ScopedFaultInjector injected(faults);
    const RunReport report = Run();
    EXPECT_EQ(report.result, RunResult::Completed);
    EXPECT_FALSE(report.freeSpace) << "not known";
    EXPECT_THAT(LogText(), HasSubstr("空き容量を確かめられません"));
}

TEST_F(SpaceTest, TheFreeSpaceIsToldOnlyWithTheWarningOn) {
    const RunReport on = Run();
    ASSERT_TRUE(on.freeSpace);
    EXPECT_GT(*on.freeSpace, 0U);
    ASSERT_TRUE(store->SetInt("KobexProf A", settings::key::kDiskWarning, 0));
    EXPECT_FALSE(SecondRun().freeSpace);
}

// ---- the capacity limit ----

struct OldFile {
    int day;  // of the copy folder holding it
    const char* name;
    std::uint64_t mib;   // its size (sparse: it takes no room)
    int sharedWith = 0;  // > 0: a hard link to the file of the copy of that day
};

struct CapacityCase {
    const char* name;
    std::vector<OldFile> files;
    std::vector<int> remainingDays;  // old copies left after the run, oldest first
};

class CapacityTest : public SpaceTest, public ::testing::WithParamInterface<CapacityCase> {
protected:
    static std::string CopyName(int day) { return "KobexA2024030" + std::to_string(day) + "120000"; }
    // A sparse file of `mib` MiB in the copy of `day`, made by hand.
    void SparseFileInCopy(int day, const char* name, std::uint64_t mib) const {
        fs::create_directories(dir / "dst" / CopyName(day));
        WriteFileBytes(dir / "dst" / CopyName(day) / name, "");
        fs::resize_file(dir / "dst" / CopyName(day) / name, mib * kMiB);
    }
};

TEST_P(CapacityTest, RemovesTheOldestCopiesCountingSharedFilesOnce) {
    for (const OldFile& file : GetParam().files) {
        const fs::path folder = dir / "dst" / CopyName(file.day);
        fs::create_directories(folder);
        if (file.sharedWith > 0) {
            fs::create_hard_link(dir / "dst" / CopyName(file.sharedWith) / file.name, folder / file.name);
        } else {
            WriteFileBytes(folder / file.name, "");
            fs::resize_file(folder / file.name, file.mib * kMiB);
        }
    }
    ASSERT_TRUE(store->SetInt("KobexProf A", settings::key::kCapacityLimitOn, 1));
    ASSERT_TRUE(store->SetString("KobexProf A", settings::key::kCapacityLimit, "1"));
    const RunReport report = Run();
    ASSERT_EQ(report.result, RunResult::Completed);
    EXPECT_FALSE(report.newestOverCapacity);
    std::vector<std::string> expected;
    for (int day : GetParam().remainingDays) {
        expected.push_back(CopyName(day));
    }
    expected.push_back(kFirst);
    EXPECT_EQ(CopyFolders("dst"), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Limits, CapacityTest,
    ::testing::Values(
        CapacityCase{"UnderTheLimitNothingGoes", {{1, "x", 300}, {2, "y", 300}}, {1, 2}},
        // Counted twice the shared file would put the copies over 1 GiB.
        CapacityCase{"ASharedFileCountsOnce", {{1, "x", 300}, {2, "s", 500}, {3, "s", 0, 2}}, {1, 2, 3}},
        CapacityCase{"OldestGoUntilUnder", {{1, "x", 600}, {2, "y", 600}, {3, "z", 1}}, {2, 3}},
        // Removing the oldest frees nothing while a newer copy shares its file.
        CapacityCase{"ASharedFileFreesWithItsLastCopy", {{1, "s", 700}, {2, "s", 0, 1}, {3, "z", 500}}, {3}}),
    [](const ::testing::TestParamInfo<CapacityCase>& tested) { return std::string(tested.param.name); });

TEST_F(CapacityTest, TheNewestCopyStaysWhenItAloneIsOverTheLimit) {
    // A sparse 1.5 GiB file that the new copy links to the older copy, whose
    // name dates it after the file's last write and change: it holds the same
    // contents. (Its name lies ahead of the machine's clock, as change times
    // cannot be set back.)
    const std::string older = "KobexA20991231120000";
    fs::create_directories(dir / "dst" / older);
    WriteFileBytes(dir / "src/huge.bin", "");
    fs::resize_file(dir / "src/huge.bin", 1536 * kMiB);
    SetLastWrite(dir / "src/huge.bin", Tick(12, 0, 0, 1) - 86400);
    fs::create_hard_link(dir / "src/huge.bin", dir / "dst" / older / "huge.bin");
    ASSERT_TRUE(store->SetInt("KobexProf A", settings::key::kCapacityLimitOn, 1));
    ASSERT_TRUE(store->SetString("KobexProf A", settings::key::kCapacityLimit, "1"));
    FaultTable neverWritten({{platform::FileStep::WriteTarget, "huge.bin", os_code::kDiskFull}});
    platform::ScopedFaultInjector injected(neverWritten);
    const RunReport report = Run();
    ASSERT_EQ(report.result, RunResult::Completed);
    EXPECT_TRUE(report.newestOverCapacity);
    EXPECT_THAT(CopyFolders("dst"), ElementsAre(kFirst));
    EXPECT_EQ(fs::file_size(First() / "huge.bin"), 1536 * kMiB);
    EXPECT_THAT(LogText(), HasSubstr("最新のコピーは削除しません"));
}

TEST_F(CapacityTest, ALimitThatIsNoNumberRemovesNothing) {
    fs::create_directories(dir / "dst" / CopyName(1));
    WriteFileBytes(dir / "dst" / CopyName(1) / "x", "");
    fs::resize_file(dir / "dst" / CopyName(1) / "x", 2048 * kMiB);
    ASSERT_TRUE(store->SetInt("KobexProf A", settings::key::kCapacityLimitOn, 1));
    std::size_t copies = 1;
    for (const char* text : {"", "0", "-3", "1.5", "ギガ"}) {
        ASSERT_TRUE(store->SetString("KobexProf A", settings::key::kCapacityLimit, text));
        SetForceFlag(0);
        ASSERT_EQ(Run().result, RunResult::Completed) << text;
        // Each run adds a copy (under the next free name) and removes none.
        EXPECT_EQ(CopyFolders("dst").size(), ++copies) << text;
        EXPECT_EQ(CopyFolders("dst").front(), CopyName(1)) << text;
    }
}

}  // namespace
}  // namespace harukopier::backup::testing

namespace harukopier::backup::testing {
namespace {

// A copy never changes once made: what is known of it (its size, what it
// shares with the copy before it) is kept beside the settings, and the
// capacity check reads that instead of walking the copy again. Only a copy
// nothing is known of is walked, with the copy before it.
TEST_F(CapacityTest, WhatIsKnownOfACopySparesWalkingItAndWeighsTheSame) {
    SparseFileInCopy(1, "x", 600);
    SparseFileInCopy(2, "y", 300);
    ASSERT_TRUE(store->SetInt("KobexProf A", settings::key::kCapacityLimitOn, 1));
    ASSERT_TRUE(store->SetString("KobexProf A", settings::key::kCapacityLimit, "1"));
    ASSERT_EQ(Run().result, RunResult::Completed);  // 0.9 GiB: nothing goes
    EXPECT_EQ(CopyFolders("dst").size(), 3U);

    // A copy made meanwhile by other means, of which nothing is known.
    SparseFileInCopy(3, "z", 300);
    std::vector<std::string> walked;
    FaultTable watch({});
    watch.Watch([&](platform::FileStep step, std::string_view path) {
        for (int day : {1, 2, 3}) {
            // Listings for weighing, not those of a copy on its way out.
            if (step == platform::FileStep::ListFolder &&
                path.find(CopyName(day)) != std::string_view::npos &&
                path.find(".removing") == std::string_view::npos) {
                walked.push_back(CopyName(day));
            }
        }
    });
    RunReport report;
    {
        platform::ScopedFaultInjector injected(watch);
        report = SecondRun();
    }
    ASSERT_EQ(report.result, RunResult::Completed) << LogText();
    // 1.2 GiB: the oldest copy goes, weighed by what is known of it.
    EXPECT_THAT(CopyFolders("dst"), ElementsAre(CopyName(2), CopyName(3), kFirst, kSecond));
    EXPECT_EQ(std::count(walked.begin(), walked.end(), CopyName(1)), 0);
    EXPECT_GT(std::count(walked.begin(), walked.end(), CopyName(3)), 0);
}

// What is known of a copy holds only while the copy is as it was: a copy that
// someone added to by hand is weighed again, never by its old size.
TEST_F(CapacityTest, ACopyEditedByHandIsWeighedAgain) {
    SparseFileInCopy(1, "x", 100);
    SparseFileInCopy(2, "y", 100);
    ASSERT_TRUE(store->SetInt("KobexProf A", settings::key::kCapacityLimitOn, 1));
    ASSERT_TRUE(store->SetString("KobexProf A", settings::key::kCapacityLimit, "1"));
    ASSERT_EQ(Run().result, RunResult::Completed);
    EXPECT_EQ(CopyFolders("dst").size(), 3U);

    NextSecond();
    SparseFileInCopy(1, "added by hand", 900);
    ASSERT_EQ(SecondRun().result, RunResult::Completed) << LogText();
    EXPECT_THAT(CopyFolders("dst"), ElementsAre(CopyName(2), kFirst, kSecond));
}

}  // namespace
}  // namespace harukopier::backup::testing
