/*
 * Holds the steps around a mounted test volume: preparing and locking its folder, putting its
 * image on a loop device, reading the mount table and unmounting. An flock on a file in the work
 * folder tells live volumes from dead ones: the kernel drops the lock when its holder dies,
 * however that happens, so a lock file that can be locked marks a leftover. PrepareVolumeFolder
 * sweeps such leftovers before it takes the new lock, and the sweep finds them through the mount
 * table and /sys/block.
 */
#include "fakes/volume_plumbing.h"

#include <fcntl.h>
#include <linux/loop.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

namespace harukopier::testing {

namespace fs = std::filesystem;
using platform::LastOsError;
using platform::Result;
using platform::posix::UniqueFd;

namespace {

constexpr const char* kLockFileName = ".harukopier-volume.lock";

std::string ReadFirstLine(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

// The kernel adds the mark once the image is deleted; without it the path compares equal to the
// one the device was attached with.
std::string WithoutDeletedMark(std::string path) {
    constexpr std::string_view mark = " (deleted)";
    if (path.size() > mark.size() && path.ends_with(mark)) {
        path.resize(path.size() - mark.size());
    }
    return path;
}

// mountinfo escapes space, tab, newline and backslash as \ooo.
std::string Unescape(const std::string& field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            // Three octal digits make one byte: \040 gives 0 * 64 + 4 * 8 + 0 = 32, a space.
            const int value = (field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0');
            out.push_back(static_cast<char>(value));
            i += 3;
        } else {
            out.push_back(field[i]);
        }
    }
    return out;
}

// True when the lock file exists and nobody holds it: its owner has died.
bool OwnerIsGone(const fs::path& lockFile) {
    // An flock belongs to the open file, so this second open conflicts with the owner's lock even
    // within one process, and live volumes of the same test count as held.
    UniqueFd fd(::open(lockFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    return fd.valid() && ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0;
}

}  // namespace

std::string LoopBackingFile(const std::string& devicePath) {
    const auto name = fs::path(devicePath).filename().string();
    // For /dev/loop3 this reads /sys/block/loop3/loop/backing_file, which a free device does not
    // have; the result is then empty.
    return ReadFirstLine(fs::path("/sys/block") / name / "loop" / "backing_file");
}

Result<LoopDevice> LoopDevice::Attach(const fs::path& image, bool direct) {
    UniqueFd control(::open("/dev/loop-control", O_RDWR | O_CLOEXEC));
    if (!control.valid()) {
        return LastOsError("open", "/dev/loop-control");
    }
    UniqueFd imageFd(::open(image.c_str(), O_RDWR | O_CLOEXEC));
    if (!imageFd.valid()) {
        return LastOsError("open", image.string());
    }
    // Another process may take the free device between asking and configuring it.
    for (int attempt = 0; attempt < 20; ++attempt) {
        const int number = ::ioctl(control.get(), LOOP_CTL_GET_FREE);
        if (number < 0) {
            return LastOsError("LOOP_CTL_GET_FREE", "/dev/loop-control");
        }
        std::string path = "/dev/loop" + std::to_string(number);
        UniqueFd device(::open(path.c_str(), O_RDWR | O_CLOEXEC));
        if (!device.valid()) {
            return LastOsError("open", path);
        }
        // LOOP_CONFIGURE takes the image and the flags in one call, so the device is never
        // attached without autoclear.
        loop_config config{};
        config.fd = static_cast<__u32>(imageFd.get());
        config.info.lo_flags = direct ? LO_FLAGS_AUTOCLEAR | LO_FLAGS_DIRECT_IO : LO_FLAGS_AUTOCLEAR;
        std::strncpy(reinterpret_cast<char*>(config.info.lo_file_name), image.c_str(), LO_NAME_SIZE - 1);
        if (::ioctl(device.get(), LOOP_CONFIGURE, &config) == 0) {
            // The open descriptor moves into the object, because autoclear would free the device
            // before anything mounts it if the last descriptor closed here.
            return LoopDevice(std::move(device), std::move(path), fs::absolute(image));
        }
        // EBUSY means that another process won the device; the next round asks for a new number.
        if (errno != EBUSY) {
            return LastOsError("LOOP_CONFIGURE", path);
        }
    }
    return platform::OsErrorFromCode(EBUSY, "LOOP_CONFIGURE", "/dev/loop*");
}

bool LoopDevice::Attached() const {
    // A freed device reads as empty and one reused for another image reads as that image's path,
    // so neither matches.
    return WithoutDeletedMark(LoopBackingFile(m_path)) == m_image.string();
}

Result<OwnerLock> OwnerLock::Take(const fs::path& workFolder) {
    fs::path file = workFolder / kLockFileName;
    // O_CLOEXEC keeps the descriptor out of programs the test starts; one that inherited it would
    // hold the lock after the test died.
    UniqueFd fd(::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644));
    if (!fd.valid()) {
        return LastOsError("open", file.string());
    }
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        return LastOsError("flock", file.string());
    }
    return OwnerLock(std::move(fd), std::move(file));
}

OwnerLock::~OwnerLock() {
    // A moved-from lock has an empty path and must not delete the file its successor still holds.
    if (!m_file.empty()) {
        std::error_code ec;
        fs::remove(m_file, ec);
    }
}

std::vector<MountEntry> ReadMountTable() {
    std::vector<MountEntry> mounts;
    std::ifstream in("/proc/self/mountinfo");
    std::string line;
    while (std::getline(in, line)) {
        // id parent major:minor root mountpoint options [optional...] - type source superoptions
        std::istringstream fields(line);
        std::string id, parent, device, root, mountPoint, options, field;
        fields >> id >> parent >> device >> root >> mountPoint >> options;
        // The number of optional fields varies and may be zero, so only the "-" tells where the
        // type begins.
        while (fields >> field && field != "-") {
        }
        MountEntry entry;
        fields >> entry.fileSystemType >> entry.source;
        // Decoded after the split: an escaped space keeps the path in one field until here.
        entry.mountPoint = Unescape(mountPoint);
        entry.source = Unescape(entry.source);
        mounts.push_back(std::move(entry));
    }
    return mounts;
}

bool IsMountPoint(const fs::path& folder) {
    const auto mounts = ReadMountTable();
    return std::any_of(mounts.begin(), mounts.end(),
                       [&](const MountEntry& entry) { return entry.mountPoint == folder; });
}

Result<UnmountKind> UnmountLazilyIfBusy(const fs::path& mountPoint) {
    if (::umount2(mountPoint.c_str(), UMOUNT_NOFOLLOW) == 0) {
        return UnmountKind::Clean;
    }
    // Only a busy mount is worth detaching; other errors, such as a folder that is no mount point,
    // go back to the caller.
    if (errno != EBUSY) {
        return LastOsError("umount", mountPoint.string());
    }
    if (::umount2(mountPoint.c_str(), MNT_DETACH | UMOUNT_NOFOLLOW) == 0) {
        return UnmountKind::Lazy;
    }
    return LastOsError("umount -l", mountPoint.string());
}

void SweepLeftoverVolumes() {
    // Mounts first (deepest first), so that their loop devices are free after.
    auto mounts = ReadMountTable();
    std::sort(mounts.begin(), mounts.end(), [](const MountEntry& a, const MountEntry& b) {
        // A mount inside another has the longer path: "/a/mnt/b" goes before "/a/mnt".
        return a.mountPoint.native().size() > b.mountPoint.native().size();
    });
    for (const auto& mount : mounts) {
        // The lock file lies beside the mount point, in the work folder. A mount without one there
        // is not ours and stays.
        if (mount.mountPoint.has_parent_path() &&
            OwnerIsGone(mount.mountPoint.parent_path() / kLockFileName)) {
            (void)::umount2(mount.mountPoint.c_str(), MNT_DETACH | UMOUNT_NOFOLLOW);
        }
    }
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/sys/block", ec)) {
        const auto name = entry.path().filename().string();
        if (!name.starts_with("loop")) {
            continue;
        }
        const fs::path backing = WithoutDeletedMark(LoopBackingFile("/dev/" + name));
        // The image's name is what marks a loop device as a test volume's; devices over other
        // files are left alone.
        if (backing.filename() != kImageFileName) {
            continue;
        }
        const fs::path lock = backing.parent_path() / kLockFileName;
        // Unlike for mounts, a missing lock file counts as a dead owner here, since the image name
        // already shows whose device it is.
        if (!fs::exists(lock, ec) || OwnerIsGone(lock)) {
            // On a device still in use this only sets autoclear.
            UniqueFd device(::open(("/dev/" + name).c_str(), O_RDWR | O_CLOEXEC));
            if (device.valid()) {
                (void)::ioctl(device.get(), LOOP_CLR_FD, 0);
            }
        }
    }
}

std::variant<OwnerLock, VolumeUnavailable> PrepareVolumeFolder(const fs::path& folder, bool needsFuse) {
    using Lack = VolumeUnavailable::Lack;
    if (::geteuid() != 0) {
        return VolumeUnavailable{Lack::Setup, "mounting a test volume needs root"};
    }
    if (needsFuse && ::access("/dev/fuse", R_OK | W_OK) != 0) {
        return VolumeUnavailable{Lack::Setup, "/dev/fuse is missing"};
    }
    SweepLeftoverVolumes();
    std::error_code ec;
    fs::create_directories(folder, ec);
    // The check comes before the lock is taken, because the lock file itself makes the folder
    // non-empty.
    if (ec || !fs::is_empty(folder, ec)) {
        return VolumeUnavailable{Lack::Fault,
                                 "the volume's folder " + folder.string() + " is not an empty folder"};
    }
    auto lock = OwnerLock::Take(folder);
    if (!lock) {
        return VolumeUnavailable{Lack::Fault, lock.error().Describe()};
    }
    // The lock cannot be copied, only moved; the emptied one left behind then deletes nothing.
    return std::move(lock).value();
}

}  // namespace harukopier::testing
