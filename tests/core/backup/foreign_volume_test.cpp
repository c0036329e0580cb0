// Backups on the volumes users really have: USB sticks and SD cards (exFAT,
// FAT32), Windows disks (NTFS), a source drive pulled during the copy, a
// destination filled by another program, a power cut after a run. Each volume
// is real, made on a loop device for the test (Linux, as root).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "backup_fixture.h"
#include "fakes/power_cut_volume.h"
#include "fakes/scratch_volume.h"
#include "platform/file_ops.h"
#include "platform/path_text.h"

namespace harukopier::backup::testing {
namespace {

namespace fs = std::filesystem;
using harukopier::testing::PowerCutVolume;
using harukopier::testing::ScratchVolume;
using harukopier::testing::VolumeKind;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr const char* kGoodCopy = "KobexA20240101120000";
constexpr const char* kNewCopy = "KobexA20240305070809";

fs::path FromUtf8(std::string_view text) {
    return platform::PathFromUtf8(text);
}

// A destination on a volume of its own; the source and the settings on the
// machine's disk.
class DestinationVolumeTest : public BackupTest {
protected:
    void UseDestination(const fs::path& folder) {
        fs::create_directories(dir / "src");
        destination = folder;
        SetFolderCourse("KobexProf A", dir.Utf8("src"), Utf8(folder) + platform::kPathSeparator);
    }
    std::vector<std::string> Copies() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(destination)) {
            names.push_back(Utf8(entry.path().filename()));
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path destination;
};

// ---- one entry the stick cannot hold ----

class StickTest : public DestinationVolumeTest, public ::testing::WithParamInterface<VolumeKind> {};
using CaseBlindStickTest = StickTest;

// A name legal on Linux that the stick refuses: that entry is left out and
// said so, the copy keeps its name, and every later run does the same.
TEST_P(StickTest, ANameTheStickCannotHoldIsLeftOutAndTheCopyKept) {
    auto stick = ScratchVolume::Make(GetParam(), dir / "stick");
    HARUKOPIER_ASSERT_VOLUME(stick);
    UseDestination(stick->MountPoint());
    WriteFileBytes(dir / "src" / FromUtf8("予定:12月.txt"), "refused");
    fs::create_directories(dir / "src" / FromUtf8("質問?"));
    WriteFileBytes(dir / "src" / FromUtf8("質問?") / "inside.txt", "refused with its folder");
    WriteFileBytes(dir / "src/ok.txt", "kept");
    fs::create_directories(dir / "src/sub");
    WriteFileBytes(dir / "src/sub/also.txt", "kept too");

    const RunReport report = Run();
    ASSERT_EQ(report.result, RunResult::CompletedWithFailures) << LogText();
    EXPECT_EQ(report.refusedEntries, 2);
    EXPECT_THAT(Copies(), ElementsAre(kNewCopy));
    EXPECT_EQ(ReadFileBytes(destination / kNewCopy / "ok.txt"), "kept");
    EXPECT_EQ(ReadFileBytes(destination / kNewCopy / "sub/also.txt"), "kept too");
    EXPECT_THAT(LogText(), HasSubstr("予定:12月.txt"));
    EXPECT_THAT(LogText(), HasSubstr("バックアップ先がこの名前またはこの大きさのファイルを扱えない"));
    EXPECT_TRUE(HasRecordedTime());

    SetForceFlag(0);
    context.now = Tick(8, 0, 0);
    EXPECT_EQ(Run().result, RunResult::CompletedWithFailures);
    EXPECT_EQ(Copies().size(), 2U);
}

// Two names that differ only in case, on a stick that does not tell them
// apart: the second never overwrites the first; it is left out, naming both.
TEST_P(CaseBlindStickTest, NamesThatDifferOnlyInCaseAreNeverMerged) {
    auto stick = ScratchVolume::Make(GetParam(), dir / "stick");
    HARUKOPIER_ASSERT_VOLUME(stick);
    UseDestination(stick->MountPoint());
    WriteFileBytes(dir / "src/Photo.JPG", "the first photo");
    WriteFileBytes(dir / "src/photo.jpg", "the second photo");
    fs::create_directories(dir / "src/Docs");
    fs::create_directories(dir / "src/docs");
    WriteFileBytes(dir / "src/Docs/a.txt", "in Docs");
    WriteFileBytes(dir / "src/docs/a.txt", "in docs");

    const RunReport report = Run();
    ASSERT_EQ(report.result, RunResult::CompletedWithFailures) << LogText();
    EXPECT_EQ(report.refusedEntries, 2);
    // One of each pair is there, whole and unmerged.
    const std::string photo = ReadFileBytes(destination / kNewCopy / "photo.jpg");
    EXPECT_TRUE(photo == "the first photo" || photo == "the second photo") << photo;
    const std::string doc = ReadFileBytes(destination / kNewCopy / "docs/a.txt");
    EXPECT_TRUE(doc == "in Docs" || doc == "in docs") << doc;
    EXPECT_EQ(
        std::distance(fs::directory_iterator(destination / kNewCopy / "docs"), fs::directory_iterator()), 1);
    EXPECT_THAT(LogText(), HasSubstr("大文字と小文字だけが違う名前の "));
    EXPECT_THAT(LogText(), HasSubstr("Photo.JPG"));
    EXPECT_THAT(LogText(), HasSubstr("photo.jpg"));
}

INSTANTIATE_TEST_SUITE_P(Sticks, StickTest,
                         ::testing::Values(VolumeKind::Exfat, VolumeKind::Fat32,
                                           VolumeKind::NtfsWindowsNames),
                         [](const auto& tested) {
                             std::string name(harukopier::testing::VolumeKindName(tested.param));
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

// NTFS keeps names that differ only in case apart (ntfs-3g writes them in the
// POSIX name space), so only the FAT family is case-blind here.
INSTANTIATE_TEST_SUITE_P(Sticks, CaseBlindStickTest, ::testing::Values(VolumeKind::Exfat, VolumeKind::Fat32),
                         [](const auto& tested) {
                             std::string name(harukopier::testing::VolumeKindName(tested.param));
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

// ---- the destination as a whole ----

// Another program fills the disk during the copy: the copy cannot be complete,
// the only good copy stays, nothing is recorded.
TEST_F(DestinationVolumeTest, ADiskFilledDuringTheCopyKeepsTheGoodCopy) {
    auto disk = ScratchVolume::Make(VolumeKind::Tmpfs, dir / "disk", 8 * harukopier::testing::kMiB);
    HARUKOPIER_ASSERT_VOLUME(disk);
    UseDestination(disk->MountPoint());
    fs::create_directories(destination / kGoodCopy);
    WriteFileBytes(destination / kGoodCopy / "a.txt", "good");
    for (int i = 0; i < 8; ++i) {
        WriteFileBytes(dir / "src" / ("f" + std::to_string(i)), std::string(std::size_t{256} * 1024, 'x'));
    }
    SetCountLimit("KobexProf A", 1);
    FakeEventPump pump;
    context.pump = &pump;
    bool filled = false;
    pump.OnEvent([&](int) {
        if (!filled && fs::exists(destination / (std::string(kNewCopy) + ".partial"))) {
            filled = true;
            // As much as the disk takes.
            std::ofstream filler(destination / "someone-else.bin", std::ios::binary);
            const std::string chunk(std::size_t{64} * 1024, 'z');
            while (filler.write(chunk.data(), static_cast<std::streamsize>(chunk.size())) && filler.flush()) {
            }
        }
    });
    const RunReport report = Run();
    ASSERT_TRUE(filled);
    EXPECT_EQ(report.result, RunResult::CopyIncomplete) << LogText();
    EXPECT_THAT(Copies(), ElementsAre(kGoodCopy, "someone-else.bin"));
    EXPECT_EQ(ReadFileBytes(destination / kGoodCopy / "a.txt"), "good");
    EXPECT_FALSE(HasRecordedTime());
}

// The leftover of a first backup killed by a shutdown must not make every
// later run "not enough space": the course's own leftovers go first.
TEST_F(DestinationVolumeTest, ALeftoverOfAKilledRunDoesNotMakeTheNextOneTooBig) {
    auto disk = ScratchVolume::Make(VolumeKind::Tmpfs, dir / "disk", 8 * harukopier::testing::kMiB);
    HARUKOPIER_ASSERT_VOLUME(disk);
    UseDestination(disk->MountPoint());
    fs::create_directories(destination / "KobexA20240101000000.partial");
    WriteFileBytes(destination / "KobexA20240101000000.partial/half.bin",
                   std::string(std::size_t{6} * 1024 * 1024, 'h'));
    WriteFileBytes(dir / "src/big.bin", std::string(std::size_t{3} * 1024 * 1024, 'b'));
    const RunReport report = Run();
    ASSERT_EQ(report.result, RunResult::Completed) << LogText();
    EXPECT_THAT(Copies(), ElementsAre(kNewCopy));
}

// On a stick without hard links every unchanged file is copied again, so the
// fit check counts it at its size: a run that cannot fit is refused up front
// instead of filling the stick and failing.
TEST_F(DestinationVolumeTest, WhereLinksCannotBeMadeUnchangedFilesCountAtTheirSize) {
    auto stick = ScratchVolume::Make(VolumeKind::Exfat, dir / "stick", 16 * harukopier::testing::kMiB);
    HARUKOPIER_ASSERT_VOLUME(stick);
    UseDestination(stick->MountPoint());
    const auto free = platform::FreeSpaceOf(Utf8(destination));
    ASSERT_TRUE(free);
    // More than half the stick: a second copy of it cannot fit beside the first.
    WriteFileBytes(dir / "src/big.bin", "");
    fs::resize_file(dir / "src/big.bin", free.value() / 10 * 6);
    // As the stick shows its files (all rights, whole seconds): the copy's
    // facts match the source's, so the file is planned as a link.
    fs::permissions(dir / "src/big.bin", fs::perms::all);
    SetLastWrite(dir / "src/big.bin", clock.Now() - 86400);
    ASSERT_EQ(Run().result, RunResult::Completed) << LogText();
    context.now += 3600;
    SetForceFlag(0);
    const RunReport second = Run();
    EXPECT_EQ(second.result, RunResult::NotEnoughSpace) << LogText();
    EXPECT_THAT(LogText(), HasSubstr("ハードリンクを作れない"));
    EXPECT_THAT(Copies(), ElementsAre(kNewCopy));
}

// ---- a source drive pulled during the copy ----

// A copy of part of the files must not replace a complete one: the source's
// drive is unmounted during the copy, with a count limit of 1.
TEST_F(BackupTest, ASourcePulledDuringTheCopyLeavesTheGoodCopyAlone) {
    auto drive = ScratchVolume::Make(VolumeKind::Tmpfs, dir / "drive");
    HARUKOPIER_ASSERT_VOLUME(drive);
    const fs::path source = drive->MountPoint();
    for (int i = 0; i < 20; ++i) {
        WriteFileBytes(source / ("f" + std::to_string(i)), "data");
    }
    fs::create_directories(dir / "dst" / kGoodCopy);
    WriteFileBytes(dir / "dst" / kGoodCopy / "f0", "good");
    SetFolderCourse("KobexProf A", Utf8(source), DestinationValue("dst"));
    SetCountLimit("KobexProf A", 1);
    FakeEventPump pump;
    context.pump = &pump;
    bool pulled = false;
    pump.OnEvent([&](int) {
        const fs::path partial = dir / "dst" / (std::string(kNewCopy) + ".partial");
        if (!pulled && fs::exists(partial) && !fs::is_empty(partial)) {
            pulled = true;
            EXPECT_TRUE(drive->Unmount().ok());
        }
    });
    const RunReport report = Run();
    ASSERT_TRUE(pulled);
    EXPECT_EQ(report.result, RunResult::SourceLost) << LogText();
    EXPECT_THAT(CopyFolders("dst"), ElementsAre(kGoodCopy));
    EXPECT_EQ(ReadFileBytes(dir / "dst" / kGoodCopy / "f0"), "good");
    EXPECT_FALSE(HasRecordedTime());
}

// ---- a power cut ----

// What the disk holds after a power cut: every copy under a final name is
// whole, and no time is recorded for a copy that is not. The layer drops every
// byte a file was not flushed with.
class PowerCutTest : public DestinationVolumeTest {
protected:
    // Says how a file differs without printing its bytes.
    static void ExpectSameBytes(const std::string& got, const std::string& want, const std::string& what) {
        if (got.size() != want.size()) {
            ADD_FAILURE() << what << " holds " << got.size() << " bytes, not " << want.size();
        } else if (got != want) {
            const auto at = std::mismatch(got.begin(), got.end(), want.begin()).first - got.begin();
            const auto zeros = std::count(got.begin(), got.end(), '\0');
            ADD_FAILURE() << what << " differs from byte " << at << " on (" << zeros << " zero bytes of "
                          << got.size() << ")";
        }
    }
    void MakeSource() {
        fs::create_directories(dir / "src/sub");
        for (int i = 0; i < 10; ++i) {
            WriteFileBytes(dir / "src/sub" / ("f" + std::to_string(i)),
                           std::string(4096, static_cast<char>('a' + i)));
        }
        WriteFileBytes(dir / "src/top.txt", "top");
    }
    // Every finished copy on the cut disk holds the source whole.
    void ExpectEveryFinishedCopyWhole(const fs::path& disk) const {
        for (const auto& entry : fs::directory_iterator(disk)) {
            const std::string name = Utf8(entry.path().filename());
            if (name.size() != 20 || !name.starts_with("KobexA")) {
                continue;
            }
            EXPECT_EQ(ReadFileBytes(entry.path() / "top.txt"), "top") << name;
            for (int i = 0; i < 10; ++i) {
                const std::string file = "sub/f" + std::to_string(i);
                ExpectSameBytes(ReadFileBytes(entry.path() / file),
                                std::string(4096, static_cast<char>('a' + i)), Utf8(entry.path() / file));
            }
        }
    }
};

TEST_F(PowerCutTest, AfterAFinishedRunTheCopyIsOnTheDisk) {
    auto disk = PowerCutVolume::Make(dir / "disk");
    HARUKOPIER_ASSERT_VOLUME(disk);
    MakeSource();
    UseDestination(disk->MountPoint());
    SetCountLimit("KobexProf A", 1);
    ASSERT_EQ(Run().result, RunResult::Completed) << LogText();
    ASSERT_TRUE(HasRecordedTime());
    const auto lost = disk->PowerCut();
    ASSERT_TRUE(lost.ok()) << lost.error().Describe();
    EXPECT_EQ(lost.value(), 0U) << "files that lost data";
    ASSERT_TRUE(fs::exists(disk->BackingFolder() / kNewCopy));
    ExpectEveryFinishedCopyWhole(disk->BackingFolder());
}

// A cut during the copy leaves the older copy whole and no new copy named.
TEST_F(PowerCutTest, ACutDuringTheCopyLeavesTheOlderCopyWhole) {
    auto disk = PowerCutVolume::Make(dir / "disk");
    HARUKOPIER_ASSERT_VOLUME(disk);
    MakeSource();
    UseDestination(disk->MountPoint());
    SetCountLimit("KobexProf A", 1);
    ASSERT_EQ(Run().result, RunResult::Completed) << LogText();
    WriteFileBytes(dir / "src/top.txt", "top");  // a change, so the next run copies
    FakeEventPump pump;
    context.pump = &pump;
    bool cut = false;
    pump.OnEvent([&](int) {
        const fs::path partial = destination / "KobexA20240305080000.partial/sub";
        if (!cut && fs::exists(partial) && !fs::is_empty(partial)) {
            cut = true;
            EXPECT_TRUE(disk->PowerCut().ok());
        }
    });
    context.now = Tick(8, 0, 0);
    SetForceFlag(0);
    const RunReport report = Run();
    ASSERT_TRUE(cut);
    EXPECT_NE(report.result, RunResult::Completed);
    EXPECT_TRUE(fs::exists(disk->BackingFolder() / kNewCopy));
    EXPECT_FALSE(fs::exists(disk->BackingFolder() / "KobexA20240305080000"));
    ExpectEveryFinishedCopyWhole(disk->BackingFolder());
}

// ---- a power cut on a real disk ----

// The same on the Linux disk itself, where no layer stands between the run and
// the disk: an ext4 volume whose journal commits on its own only every ten
// minutes, so that only what the run flushes reaches its image. Right after
// the run the image's bytes are copied, as a cut would leave the disk, and the
// copy is mounted (its journal replayed).
//
// Both ways of flushing are cut: one flush of the volume when little else
// waits to be written, the copy's own files one by one when another program
// has much unwritten data on the machine.
class Ext4PowerCutTest : public PowerCutTest, public ::testing::WithParamInterface<bool> {
protected:
    // Another program's unwritten data, beyond what a volume flush may wait for.
    void OthersWriteWithoutFlushing() {
        if (GetParam()) {
            WriteFileBytes(dir / "someone-else.bin", std::string(160 * harukopier::testing::kMiB, 'o'));
        }
    }
    void MakeLargerSource() {
        MakeSource();
        WriteFileBytes(dir / "src/large.bin", LargeBytes());
    }
    // Several megabytes, each block of them different: a file the kernel put
    // on the disk in part is told from a whole one.
    static std::string LargeBytes() {
        std::string bytes(8 * harukopier::testing::kMiB + 123, '\0');
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            bytes[i] = static_cast<char>((i * 7 + i / 4096) % 251);
        }
        return bytes;
    }
    // The disk as a cut now would leave it, mounted in `name`. The look tells
    // nothing when the disk got more than the run flushed: when it came too
    // late (the kernel may have written on its own by then), or when a file
    // written unflushed just before the cut is on it all the same (another
    // program's sync reached the volume meanwhile).
    harukopier::testing::Made<ScratchVolume> CutNow(const ScratchVolume& disk, const std::string& name,
                                                    std::chrono::steady_clock::time_point runStarted) {
        const std::string witness = "unflushed-" + name;
        WriteFileBytes(disk.MountPoint() / witness, "never flushed");
        auto cut = disk.CopyAsAfterAPowerCut(dir / name);
        const auto took = std::chrono::steady_clock::now() - runStarted;
        EXPECT_LT(took, harukopier::testing::UnflushedDataStaysFor())
            << "the run and the copy of the image took too long to show what the run flushed";
        if (cut) {
            EXPECT_FALSE(fs::exists(cut->MountPoint() / witness))
                << "the cut disk holds a file nobody flushed: it cannot tell what the run flushed";
        }
        return cut;
    }
    // The course's folders on the cut disk, finished or not.
    static std::vector<std::string> CopiesOn(const fs::path& root) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(root)) {
            std::string name = Utf8(entry.path().filename());
            if (name.starts_with("KobexA")) {
                names.push_back(std::move(name));
            }
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    static void ExpectLargeFileWhole(const fs::path& copy) {
        ExpectSameBytes(ReadFileBytes(copy / "large.bin"), LargeBytes(), Utf8(copy / "large.bin"));
    }
};

// A first copy (every file new), then a second one that shares all but one
// new file with the first: each is on the disk under its final name, whole,
// the moment its run ends.
TEST_P(Ext4PowerCutTest, EachFinishedCopyIsOnTheDiskWhenItsRunEnds) {
    auto disk = ScratchVolume::Make(VolumeKind::Ext4, dir / "disk");
    HARUKOPIER_ASSERT_VOLUME(disk);
    MakeLargerSource();
    UseDestination(disk->MountPoint());

    OthersWriteWithoutFlushing();
    auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(Run().result, RunResult::Completed) << LogText();
    {
        auto cut = CutNow(*disk, "cut1", started);
        HARUKOPIER_ASSERT_VOLUME(cut);
        EXPECT_THAT(CopiesOn(cut->MountPoint()), ElementsAre(kNewCopy));
        ExpectEveryFinishedCopyWhole(cut->MountPoint());
        ExpectLargeFileWhole(cut->MountPoint() / kNewCopy);
    }

    constexpr const char* kSecondCopy = "KobexA20240305080000";
    WriteFileBytes(dir / "src/sub/new.txt", "new in the second copy");
    context.now = Tick(8, 0, 0);
    SetForceFlag(0);
    OthersWriteWithoutFlushing();
    started = std::chrono::steady_clock::now();
    ASSERT_EQ(Run().result, RunResult::Completed) << LogText();
    // The second copy shares what did not change: only its new file and its
    // folders are its own to flush.
    ASSERT_EQ(fs::hard_link_count(destination / kSecondCopy / "large.bin"), 2U);
    auto cut = CutNow(*disk, "cut2", started);
    HARUKOPIER_ASSERT_VOLUME(cut);
    EXPECT_THAT(CopiesOn(cut->MountPoint()), ElementsAre(kNewCopy, kSecondCopy));
    ExpectEveryFinishedCopyWhole(cut->MountPoint());
    ExpectLargeFileWhole(cut->MountPoint() / kNewCopy);
    ExpectLargeFileWhole(cut->MountPoint() / kSecondCopy);
    EXPECT_EQ(ReadFileBytes(cut->MountPoint() / kSecondCopy / "sub/new.txt"), "new in the second copy");
}

INSTANTIATE_TEST_SUITE_P(Flushes, Ext4PowerCutTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& tested) {
                             return std::string(tested.param ? "WithOthersDataUnwritten"
                                                             : "WithoutOthersData");
                         });

}  // namespace
}  // namespace harukopier::backup::testing
