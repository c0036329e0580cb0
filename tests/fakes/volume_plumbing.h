#pragma once
// The Linux pieces under the test volumes: loop devices, the mount table,
// unmounting, and the owner lock that tells a live volume from the leftover of
// a killed test. Root only; used by scratch_volume and power_cut_volume.

#include <filesystem>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "fakes/volume_availability.h"
#include "platform/posix/unique_fd.h"
#include "platform/result.h"

namespace harukopier::testing {

// A loop device over an image file. It is set to detach itself when its last
// user lets go (autoclear): a volume unmounted lazily keeps it until the
// program that still uses the volume lets go, and a test killed midway leaves
// none behind once its mount is gone.
class LoopDevice {
public:
    // With `direct`, the device writes past the page cache of the image (as a
    // disk takes its time), else through it.
    static platform::Result<LoopDevice> Attach(const std::filesystem::path& image, bool direct = false);

    const std::string& Path() const { return m_path; }
    // Lets go of the device: it detaches when no mount or program uses it any more.
    void Release() { m_fd.Reset(); }
    // True while the kernel still has this device over our image.
    bool Attached() const;

private:
    LoopDevice(platform::posix::UniqueFd fd, std::string path, std::filesystem::path image)
        : m_fd(std::move(fd)), m_path(std::move(path)), m_image(std::move(image)) {}

    platform::posix::UniqueFd m_fd;
    std::string m_path;  // /dev/loopN
    std::filesystem::path m_image;
};

// The file that /dev/loopN reads ("... (deleted)" after the file was removed);
// empty when the device is free.
std::string LoopBackingFile(const std::string& devicePath);

// The lock that a volume's owner holds for the volume's whole life, in the
// volume's work folder. A mount whose folder holds this file unlocked belongs
// to a test that died: the next volume made sweeps it away.
class OwnerLock {
public:
    static platform::Result<OwnerLock> Take(const std::filesystem::path& workFolder);
    OwnerLock(OwnerLock&& other) noexcept
        : m_fd(std::move(other.m_fd)), m_file(std::exchange(other.m_file, {})) {}
    OwnerLock& operator=(OwnerLock&&) = delete;
    ~OwnerLock();

private:
    OwnerLock(platform::posix::UniqueFd fd, std::filesystem::path file)
        : m_fd(std::move(fd)), m_file(std::move(file)) {}

    platform::posix::UniqueFd m_fd;
    std::filesystem::path m_file;
};

// The name of the image file a volume keeps in its work folder.
inline constexpr const char* kImageFileName = ".harukopier-volume.img";

struct MountEntry {
    std::filesystem::path mountPoint;
    std::string fileSystemType;  // "fuseblk", "fuse.power_cut_fs", "btrfs", ...
    std::string source;          // "/dev/loop3", "harukopier-volume", ...
};

// This process's view of the mounts (/proc/self/mountinfo).
std::vector<MountEntry> ReadMountTable();
bool IsMountPoint(const std::filesystem::path& folder);

enum class UnmountKind { Clean, Lazy };
// Unmounts `mountPoint`; when something still uses it, detaches it lazily
// (umount -l): it leaves the name space now and goes when its last user lets go.
platform::Result<UnmountKind> UnmountLazilyIfBusy(const std::filesystem::path& mountPoint);

// Detaches the mounts and loop devices that tests killed earlier left behind.
void SweepLeftoverVolumes();

// What every volume does first: checks that it can be had here (root, and
// /dev/fuse when `needsFuse`), sweeps the leftovers of killed tests, makes sure
// `folder` is an empty folder and takes its owner lock.
std::variant<OwnerLock, VolumeUnavailable> PrepareVolumeFolder(const std::filesystem::path& folder,
                                                               bool needsFuse);

}  // namespace harukopier::testing
