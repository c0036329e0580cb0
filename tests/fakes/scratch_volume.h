#pragma once
// Real volumes of the file systems that backups meet (USB sticks and SD cards,
// Windows disks, Linux disks), made, mounted and removed by the test itself.
// Linux only; needs root, loop devices and the mkfs and FUSE tools that
// scripts/install-deps installs.
//
//   TempDir dir;
//   auto stick = ScratchVolume::Make(VolumeKind::Exfat, dir.path());
//   HARUKOPIER_ASSERT_VOLUME(stick);  // skips (or fails) with the reason
//   ... stick->MountPoint() ...
//
// The volume lives in the given folder, which must be empty: the sparse image
// file and the mount point "mnt". Whatever happens to the test, the volume is
// unmounted (lazily when still in use), its loop device detached and its image
// deleted when the object goes; a test killed midway is cleaned up by the next
// volume made on the machine.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "fakes/volume_availability.h"
#include "fakes/volume_plumbing.h"
#include "platform/result.h"

namespace harukopier::testing {

enum class VolumeKind {
    Exfat,             // mkfs.exfat, mounted by exfat-fuse (a USB stick or SD card)
    Ntfs,              // mkntfs, mounted by ntfs-3g (a Windows disk)
    NtfsWindowsNames,  // the same with -o windows_names: names Windows cannot open are refused
    Fat32,             // mkfs.vfat -F 32, the kernel's vfat (utf8, shortname=mixed, as desktops mount it)
    Btrfs,
    Xfs,  // at least 300 MiB
    // The Linux disk, mounted with commit=600: its journal commits on its own
    // only every ten minutes, so what a program does not flush stays out of the
    // image (see CopyAsAfterAPowerCut). Its loop device writes past the page
    // cache, taking a disk's time: data whose write was only started is often
    // still on its way when the program goes on.
    Ext4,
    Tmpfs,
};

inline constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

// How long the kernel lets written data wait in memory before writing it on
// its own (vm.dirty_expire_centisecs), or how long an Ext4 volume waits before
// it commits its journal, whichever is shorter. A power-cut look that takes
// longer may find data on the disk that no flush put there.
std::chrono::milliseconds UnflushedDataStaysFor();

std::string_view VolumeKindName(VolumeKind kind);

class ScratchVolume {
    struct Key {
        explicit Key() = default;
    };

public:
    // A fresh volume of `kind` in `folder` (created when missing, else empty).
    // sizeBytes 0 takes the kind's usual test size (64 MiB; btrfs 128 MiB, XFS 300 MiB).
    static Made<ScratchVolume> Make(VolumeKind kind, const std::filesystem::path& folder,
                                    std::uint64_t sizeBytes = 0);

    ScratchVolume(Key, VolumeKind kind, std::filesystem::path folder, OwnerLock lock);
    ~ScratchVolume();
    ScratchVolume(const ScratchVolume&) = delete;
    ScratchVolume& operator=(const ScratchVolume&) = delete;

    VolumeKind Kind() const { return m_kind; }
    const std::filesystem::path& MountPoint() const { return m_mountPoint; }
    bool Mounted() const { return m_mounted; }
    // The loop device under the volume ("/dev/loop3"); empty for tmpfs.
    std::string Device() const { return m_loop ? m_loop->Path() : std::string(); }

    // The volume as its disk holds it at this moment, as after a power cut: a
    // copy of the image's bytes (what the loop device has written; nothing the
    // kernel still holds in memory for the mounted volume), mounted in `folder`
    // on a loop device of its own, its journal replayed by the mount. This
    // volume stays mounted and untouched. Not for tmpfs, which has no image.
    Made<ScratchVolume> CopyAsAfterAPowerCut(const std::filesystem::path& folder) const;

    // Unmounts now, as when the drive is pulled: when a program still holds
    // something open on it, the volume is detached lazily (umount -l) and the
    // program's next access by path no longer finds it.
    [[nodiscard]] platform::Status Unmount();

private:
    std::optional<VolumeUnavailable> Format(std::uint64_t sizeBytes);
    std::optional<VolumeUnavailable> Mount(std::uint64_t sizeBytes);

    VolumeKind m_kind;
    std::filesystem::path m_folder;
    std::filesystem::path m_mountPoint;
    std::filesystem::path m_image;  // empty for tmpfs
    OwnerLock m_lock;
    std::optional<LoopDevice> m_loop;
    bool m_mounted = false;
    bool m_detachedWhileBusy = false;
};

}  // namespace harukopier::testing
