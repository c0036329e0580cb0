// Self-tests of the test volumes: every kind mounts, takes a file and goes
// without a trace; a volume pulled while in use; the leftovers of a killed
// test; and the power-cut layer, which must lose exactly what was not synced.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <thread>

#include "fakes/power_cut_volume.h"
#include "fakes/scratch_volume.h"
#include "fakes/test_support.h"
#include "platform/path_text.h"
#include "platform/posix/unique_fd.h"

namespace harukopier::testing {
namespace {

namespace fs = std::filesystem;
using platform::posix::UniqueFd;

// Mounts real file systems in temporary folders, uses them as a program would, and checks what
// stays behind once they are unmounted, pulled, abandoned or cut off. MountedType reads the mount
// table for the state of a mount point, and LoopDeviceLetGoOf polls for the release of a loop
// device, which lags behind the unmount. The power-cut tests write through paths from Mounted,
// then cut or unmount the layer, and read the survivors through paths from OnDisk. Unsynced data
// should be missing there, while metadata changes should remain.
std::string MountedType(const fs::path& mountPoint) {
    for (const auto& mount : ReadMountTable()) {
        if (mount.mountPoint == mountPoint) {
            return mount.fileSystemType;
        }
    }
    return "(not mounted)";
}

// The kernel's loop devices go a moment after their last user.
bool LoopDeviceLetGoOf(const std::string& device, const fs::path& folder) {
    // The steady clock keeps the ten-second limit right even if the wall clock is changed during
    // the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // This is a plain text prefix test on the backing file's path. A device that another process
    // has meanwhile attached to an image elsewhere also counts as let go.
    while (LoopBackingFile(device).starts_with(folder.string())) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

std::string VolumeKindTestName(const ::testing::TestParamInfo<VolumeKind>& info) {
    // GoogleTest accepts only letters, digits and underscores in the names of parameterized tests.
    // Only spaces are replaced here, so a kind name with a hyphen, say, would still be rejected.
    std::string name(VolumeKindName(info.param));
    std::replace(name.begin(), name.end(), ' ', '_');
    return name;
}

// A kind added here also needs an entry in mountedAs below, because the lookup with at() throws
// for a missing key. The leading :: is needed since a plain testing would mean harukopier::testing
// here.
const auto kEveryKind =
    ::testing::Values(VolumeKind::Exfat, VolumeKind::Ntfs, VolumeKind::NtfsWindowsNames, VolumeKind::Fat32,
                      VolumeKind::Btrfs, VolumeKind::Xfs, VolumeKind::Tmpfs);

class EveryVolumeKind : public ::testing::TestWithParam<VolumeKind> {};

TEST_P(EveryVolumeKind, MountsTakesAFileAndLeavesNothingBehind) {
    // The exFAT kind and both NTFS kinds appear under the same type, so this check cannot tell
    // those three apart.
    const std::map<VolumeKind, std::string> mountedAs = {{VolumeKind::Exfat, "fuseblk"},
                                                         {VolumeKind::Ntfs, "fuseblk"},
                                                         {VolumeKind::NtfsWindowsNames, "fuseblk"},
                                                         {VolumeKind::Fat32, "vfat"},
                                                         {VolumeKind::Btrfs, "btrfs"},
                                                         {VolumeKind::Xfs, "xfs"},
                                                         {VolumeKind::Tmpfs, "tmpfs"}};
    TempDir dir;
    const fs::path folder = dir / "volume";
    // The mount point and device are copied out of the inner block because the checks after it run
    // when the volume object no longer exists.
    fs::path mountPoint;
    std::string device;
    {
        auto volume = ScratchVolume::Make(GetParam(), folder);
        HARUKOPIER_ASSERT_VOLUME(volume);
        mountPoint = volume->MountPoint();
        device = volume->Device();
        EXPECT_EQ(MountedType(mountPoint), mountedAs.at(GetParam()));
        // A tmpfs lives in memory and has no block device, so an empty device name is expected for
        // that kind and for no other.
        EXPECT_EQ(device.empty(), GetParam() == VolumeKind::Tmpfs);

        // The name mixes Japanese characters with a space, so a mount with the wrong character set
        // would show up here.
        const fs::path file = mountPoint / platform::PathFromUtf8("予定 12月.txt");
        WriteFileBytes(file, "backup");
        EXPECT_EQ(ReadFileBytes(file), "backup");
    }
    EXPECT_EQ(MountedType(mountPoint), "(not mounted)");
    // The folder itself has to outlive the volume: is_empty throws for a path that does not exist.
    EXPECT_TRUE(fs::is_empty(folder)) << "image, mount point and lock are removed";
    // Tmpfs left the name empty, so there is no loop device to wait for.
    if (!device.empty()) {
        EXPECT_TRUE(LoopDeviceLetGoOf(device, folder))
            << device << " still holds " << LoopBackingFile(device);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, EveryVolumeKind, kEveryKind, VolumeKindTestName);

// A drive pulled while the program copies from it: the program still holds a
// folder open, so the volume is detached lazily.
class PulledVolume : public ::testing::TestWithParam<VolumeKind> {};

// One folder descriptor is opened before the unmount. The test then compares two ways to the same
// file, by path and relative to that descriptor, and finally closes everything to see the device
// released.
TEST_P(PulledVolume, IsGoneByPathAtOnceAndLetsGoOfItsDeviceAfterItsLastUser) {
    TempDir dir;
    auto volume = ScratchVolume::Make(GetParam(), dir / "volume");
    HARUKOPIER_ASSERT_VOLUME(volume);
    const fs::path mountPoint = volume->MountPoint();
    const std::string device = volume->Device();
    fs::create_directory(mountPoint / "folder");
    WriteFileBytes(mountPoint / "folder" / "a.txt", "a");
    UniqueFd heldFolder(::open((mountPoint / "folder").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(heldFolder.valid());

    // The unmount has to succeed even though heldFolder keeps the file system busy.
    ASSERT_TRUE(volume->Unmount().ok());
    EXPECT_FALSE(volume->Mounted());
    EXPECT_EQ(MountedType(mountPoint), "(not mounted)");
    EXPECT_FALSE(fs::exists(mountPoint / "folder")) << "the path no longer reaches the volume";
    // openat starts from the held descriptor and never walks through the mount point, so it still
    // reaches the detached file system.
    UniqueFd stillOpen(::openat(heldFolder.get(), "a.txt", O_RDONLY | O_CLOEXEC));
    EXPECT_TRUE(stillOpen.valid()) << "what the program holds open still works";
    // Without this check the wait at the end could pass for a device that had been free all along.
    EXPECT_TRUE(LoopBackingFile(device).starts_with(dir.path().string())) << "still in use";

    // Each of the two descriptors alone keeps the detached file system alive. Were one still open,
    // the wait below would run into its ten-second limit.
    stillOpen.Reset();
    heldFolder.Reset();
    volume.Reset();
    EXPECT_TRUE(LoopDeviceLetGoOf(device, dir.path()))
        << device << " still holds " << LoopBackingFile(device);
    EXPECT_TRUE(fs::is_empty(dir / "volume"));
}

INSTANTIATE_TEST_SUITE_P(FuseAndKernel, PulledVolume, ::testing::Values(VolumeKind::Exfat, VolumeKind::Btrfs),
                         VolumeKindTestName);

TEST(LeftoverVolumes, OfAKilledTestAreSweptAwayByTheNextVolume) {
    TempDir dir;
    {
        // The parent tries a volume first, because the macro can end the test properly here,
        // whereas the forked child can only report through its exit code.
        auto probe = ScratchVolume::Make(VolumeKind::Exfat, dir / "probe");
        HARUKOPIER_ASSERT_VOLUME(probe);
    }
    // A child makes volumes and dies without cleaning up, as a killed test does.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto stick = ScratchVolume::Make(VolumeKind::Exfat, dir / "stick");
        auto memory = ScratchVolume::Make(VolumeKind::Tmpfs, dir / "memory");
        // The child ends through _exit, which runs no destructors, and so both volumes stay
        // mounted.
        if (stick) {
            // The child's memory is its own copy after fork, so the device name reaches the parent
            // through a file.
            WriteFileBytes(dir / "device", stick->Device());
        }
        ::_exit(stick && memory ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::string device = ReadFileBytes(dir / "device");
    // Both mounts must have survived the child, or the checks after the sweep would prove nothing.
    ASSERT_EQ(MountedType(dir.path() / "stick" / "mnt"), "fuseblk");
    ASSERT_EQ(MountedType(dir.path() / "memory" / "mnt"), "tmpfs");

    // Making a volume of any kind is what triggers the sweep: a tmpfs in a new folder also clears
    // the exFAT leftover.
    auto next = ScratchVolume::Make(VolumeKind::Tmpfs, dir / "next");
    HARUKOPIER_ASSERT_VOLUME(next);
    EXPECT_EQ(MountedType(dir.path() / "stick" / "mnt"), "(not mounted)");
    EXPECT_EQ(MountedType(dir.path() / "memory" / "mnt"), "(not mounted)");
    EXPECT_TRUE(LoopDeviceLetGoOf(device, dir / "stick"))
        << device << " still holds " << LoopBackingFile(device);
}

TEST(VolumeAvailability, DecidesWhetherATestWithoutItsVolumeFailsOrSkips) {
    using Lack = VolumeUnavailable::Lack;
    struct Case {
        Lack lack;
        const char* required;  // HARUKOPIER_REQUIRE_VOLUMES
        bool fails;
    };
    // For a lack of setup the variable decides: unset or "0" skips, "1" fails. A lack in the
    // kernel skips even with "1", and a fault fails even when nothing is required.
    const Case cases[] = {
        {Lack::Setup, nullptr, false}, {Lack::Setup, "0", false},    {Lack::Setup, "1", true},
        {Lack::Kernel, "1", false},    {Lack::Fault, nullptr, true},
    };
    for (const auto& c : cases) {
        ScopedEnvironmentVariable required("HARUKOPIER_REQUIRE_VOLUMES", c.required);
        EXPECT_EQ(MustFailWithout({c.lack, "why"}), c.fails)
            << static_cast<int>(c.lack) << " required=" << (c.required ? c.required : "unset");
    }
}

TEST(VolumeAvailability, WithoutRootNoVolumeIsAFault) {
    // Only root may switch to another user id, which the child below has to do.
    if (::geteuid() != 0) {
        GTEST_SKIP() << "runs as root to become an ordinary user";
    }
    TempDir dir;
    // Dropping root cannot be undone, so it happens in a child and the test process keeps its
    // rights for the tests that follow.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group has to change first, since after setuid the process may no longer change it.
        // Exit code 2 marks a failed switch, 1 a wrong answer from Make.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) {
            ::_exit(2);
        }
        const auto stick = ScratchVolume::Make(VolumeKind::Exfat, dir / "stick");
        const auto disk = PowerCutVolume::Make(dir / "disk");
        const bool setupLacks = !stick && stick.why().lack == VolumeUnavailable::Lack::Setup && !disk &&
                                disk.why().lack == VolumeUnavailable::Lack::Setup;
        ::_exit(setupLacks ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// ---- the power-cut layer -----------------------------------------------------

void WriteThrough(const fs::path& file, std::string_view bytes, int (*sync)(int) = nullptr) {
    // Appending lets a second call extend a file: "first" and then " second" give "first second".
    UniqueFd fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
    ASSERT_TRUE(fd.valid()) << file;
    // A failed ASSERT leaves only this helper, not the calling test, which carries on after it.
    ASSERT_EQ(::write(fd.get(), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    // The sync has to come before the close, while the descriptor is open. A null sync leaves the
    // data unsynced on purpose.
    if (sync != nullptr) {
        ASSERT_EQ(sync(fd.get()), 0);
    }
    ASSERT_TRUE(fd.Close());
}

class PowerCut : public ::testing::Test {
protected:
    // When this fails or skips, GoogleTest does not run the test body, so the tests may use m_disk
    // without checking it.
    void SetUp() override { HARUKOPIER_ASSERT_VOLUME(m_disk); }

    // The relative path must not start with a slash, because the / operator would then drop the
    // folder in front of it.
    fs::path Mounted(std::string_view relative) const { return m_disk->MountPoint() / relative; }
    fs::path OnDisk(std::string_view relative) const { return m_disk->BackingFolder() / relative; }

    // m_dir has to be declared before m_disk: the layer is made inside it and, destroyed in
    // reverse order, is gone before the folder is removed.
    TempDir m_dir;
    Made<PowerCutVolume> m_disk = PowerCutVolume::Make(m_dir / "layer");
};

TEST_F(PowerCut, LosesTheDataOfEveryFileThatWasNotSynced) {
    WriteThrough(Mounted("never synced.txt"), "lost");
    WriteThrough(Mounted("synced.txt"), "kept", ::fsync);
    WriteThrough(Mounted("datasynced.txt"), "kept too", ::fdatasync);
    WriteThrough(Mounted("partly.txt"), "first", ::fsync);
    WriteThrough(Mounted("partly.txt"), " second");
    // Before the cut, readers see everything written.
    EXPECT_EQ(ReadFileBytes(Mounted("never synced.txt")), "lost");
    EXPECT_EQ(ReadFileBytes(Mounted("partly.txt")), "first second");
    // Five bytes from the first write and seven from the second: the size includes bytes that were
    // never synced.
    EXPECT_EQ(fs::file_size(Mounted("partly.txt")), 12u);

    const auto filesThatLostData = m_disk->PowerCut();
    ASSERT_TRUE(filesThatLostData.ok()) << filesThatLostData.error().Describe();
    // The two are "never synced.txt", which loses all four bytes, and "partly.txt", which loses
    // the seven written after its fsync.
    EXPECT_EQ(filesThatLostData.value(), 2u);
    EXPECT_TRUE(fs::exists(OnDisk("never synced.txt"))) << "creating it was metadata";
    EXPECT_EQ(ReadFileBytes(OnDisk("never synced.txt")), "");
    EXPECT_EQ(ReadFileBytes(OnDisk("synced.txt")), "kept");
    EXPECT_EQ(ReadFileBytes(OnDisk("datasynced.txt")), "kept too");
    EXPECT_EQ(ReadFileBytes(OnDisk("partly.txt")), "first");
}

TEST_F(PowerCut, KeepsMetadataChangedBeforeTheCut) {
    fs::create_directory(Mounted("folder"));
    // The data is synced so that the content check below depends on the rename alone.
    WriteThrough(Mounted("folder/a.txt"), "data", ::fsync);
    fs::rename(Mounted("folder"), Mounted("renamed"));
    fs::create_hard_link(Mounted("renamed/a.txt"), Mounted("renamed/link.txt"));
    fs::create_symlink("a.txt", Mounted("renamed/symlink"));
    fs::permissions(Mounted("renamed/a.txt"), fs::perms(0600));
    WriteThrough(Mounted("removed.txt"), "x", ::fsync);
    fs::remove(Mounted("removed.txt"));

    ASSERT_TRUE(m_disk->PowerCut().ok());
    EXPECT_FALSE(fs::exists(OnDisk("folder")));
    EXPECT_EQ(ReadFileBytes(OnDisk("renamed/a.txt")), "data");
    // Two names, a.txt and link.txt, share the file. The symbolic link does not count.
    EXPECT_EQ(fs::hard_link_count(OnDisk("renamed/a.txt")), 2u);
    EXPECT_EQ(fs::read_symlink(OnDisk("renamed/symlink")), "a.txt");
    EXPECT_EQ(fs::status(OnDisk("renamed/a.txt")).permissions() & fs::perms::mask, fs::perms(0600));
    EXPECT_FALSE(fs::exists(OnDisk("removed.txt")));
}

TEST_F(PowerCut, SyncfsPersistsNothingOnAFuseMount) {
    UniqueFd fd(::open(Mounted("file").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    ASSERT_TRUE(fd.valid());
    ASSERT_EQ(::write(fd.get(), "data", 4), 4);
    // A return value of 0 is no proof of durability here, as the empty file after the cut shows.
    EXPECT_EQ(::syncfs(fd.get()), 0) << "syncfs succeeds...";
    ASSERT_TRUE(fd.Close());

    ASSERT_TRUE(m_disk->PowerCut().ok());
    EXPECT_EQ(ReadFileBytes(OnDisk("file")), "") << "...and has flushed nothing";
}

TEST_F(PowerCut, AFlushKeepsTheModificationTimeThatWasSet) {
    // futimens takes the access time first and the modification time second. The odd last
    // nanosecond would reveal a time rounded to microseconds.
    const timespec times[2] = {{1'600'000'000, 250'000'000}, {1'600'000'001, 500'000'001}};
    UniqueFd fd(::open(Mounted("file").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    ASSERT_TRUE(fd.valid());
    ASSERT_EQ(::write(fd.get(), "data", 4), 4);
    // The time is set while the data is still unsynced. Writing that data out during fsync could
    // stamp the file with the current time, which the checks below would notice.
    ASSERT_EQ(::futimens(fd.get(), times), 0);
    ASSERT_EQ(::fsync(fd.get()), 0);
    ASSERT_TRUE(fd.Close());

    ASSERT_TRUE(m_disk->PowerCut().ok());
    struct stat onDisk {};
    ASSERT_EQ(::stat(OnDisk("file").c_str(), &onDisk), 0);
    EXPECT_EQ(onDisk.st_size, 4);
    EXPECT_EQ(onDisk.st_mtim.tv_sec, times[1].tv_sec);
    EXPECT_EQ(onDisk.st_mtim.tv_nsec, times[1].tv_nsec);
}

TEST_F(PowerCut, AfterTheCutTheVolumeFailsEveryAccess) {
    UniqueFd fd(::open(Mounted("file").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    ASSERT_TRUE(fd.valid());

    ASSERT_TRUE(m_disk->PowerCut().ok());
    // The descriptor was opened before the cut, so this shows that files already open fail too.
    EXPECT_EQ(::write(fd.get(), "late", 4), -1);
    EXPECT_EQ(errno, EIO);
    EXPECT_EQ(MountedType(m_disk->MountPoint()), "(not mounted)");
}

TEST_F(PowerCut, WithoutACutAnUnmountWritesEverything) {
    WriteThrough(Mounted("file"), "data");
    // OnDisk goes through m_disk, so the path has to be taken before the Reset.
    const fs::path onDisk = OnDisk("file");
    m_disk.Reset();
    EXPECT_EQ(ReadFileBytes(onDisk), "data");
}

// The way the backup engine's durability test goes: a copy is written into a
// ".partial" folder, which is renamed to its final name once complete.
void CopyIntoPlace(const fs::path& source, const fs::path& destination, bool syncEachFile) {
    const fs::path partial = destination.string() + ".partial";
    // The partial folder is a sibling of the destination, so the final rename stays within one
    // file system.
    fs::create_directory(partial);
    // The iterator visits a folder before its contents, so the parent of each target already
    // exists.
    for (const auto& entry : fs::recursive_directory_iterator(source)) {
        const fs::path target = partial / fs::relative(entry.path(), source);
        if (entry.is_directory()) {
            fs::create_directory(target);
        } else {
            WriteThrough(target, ReadFileBytes(entry.path()), syncEachFile ? ::fsync : nullptr);
        }
    }
    // No folder is synced before or after the rename. The layer keeps metadata anyway, so file
    // data alone can go missing.
    fs::rename(partial, destination);
}

class CopyBeforePowerCut : public PowerCut, public ::testing::WithParamInterface<bool> {};

TEST_P(CopyBeforePowerCut, IsCompleteOnlyWhenEachFileWasSyncedBeforeTheRename) {
    const bool syncEachFile = GetParam();
    TempDir source;
    fs::create_directories(source / "photos/2024");
    WriteFileBytes(source / "notes.txt", "notes");
    WriteFileBytes(source / "photos/2024/large.jpg", std::string(300'000, 'j'));
    // An empty file has no data to lose and matches with or without fsync.
    WriteFileBytes(source / "photos/empty", "");

    CopyIntoPlace(source.path(), Mounted("KobexA20240305070809"), syncEachFile);
    ASSERT_TRUE(m_disk->PowerCut().ok());

    ASSERT_TRUE(fs::is_directory(OnDisk("KobexA20240305070809"))) << "the rename is on the disk";
    int incomplete = 0;
    for (const auto& file : {"notes.txt", "photos/2024/large.jpg", "photos/empty"}) {
        const auto copied = ReadFileBytes(OnDisk("KobexA20240305070809") / file);
        incomplete += copied != ReadFileBytes(source / file) ? 1 : 0;
    }
    // Without fsync, notes.txt and large.jpg come back empty and count as 2, while photos/empty
    // still matches.
    EXPECT_EQ(incomplete, syncEachFile ? 0 : 2) << "every non-empty file loses its data without fsync";
}

INSTANTIATE_TEST_SUITE_P(SyncOrNot, CopyBeforePowerCut, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& sync) {
                             return sync.param ? "WithFsync" : "WithoutFsync";
                         });

}  // namespace
}  // namespace harukopier::testing
