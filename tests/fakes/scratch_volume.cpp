/*
 * Provides small mounted file systems for tests. Make checks for the tools, prepares the folder,
 * formats an image file, attaches it to a loop device and mounts that; tmpfs has no image and is
 * mounted directly. CopyAsAfterAPowerCut replaces the formatting with a copy of another volume's
 * image and shares the mounting. m_image, m_loop and m_mounted record how far a volume got, so a
 * failed attempt is simply dropped and the destructor undoes what was done.
 */
#include "fakes/scratch_volume.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>
#include <variant>
#include <vector>

#include "fakes/program_runner.h"
#include "platform/posix/unique_fd.h"

namespace harukopier::testing {

namespace fs = std::filesystem;
using Lack = VolumeUnavailable::Lack;

namespace {

struct Tool {
    const char* program;
    const char* package;
};

// exFAT and NTFS need two programs, one to format and one to mount through FUSE; the kernel mounts
// the others, so a formatter is enough. The names must match those in Format and Mount, where the
// result of FindProgram is used without another check.
std::vector<Tool> ToolsFor(VolumeKind kind) {
    switch (kind) {
        case VolumeKind::Exfat:
            return {{"mkfs.exfat", "exfatprogs"}, {"mount.exfat-fuse", "exfat-fuse"}};
        case VolumeKind::Ntfs:
        case VolumeKind::NtfsWindowsNames:
            return {{"mkntfs", "ntfs-3g"}, {"ntfs-3g", "ntfs-3g"}};
        case VolumeKind::Fat32:
            return {{"mkfs.vfat", "dosfstools"}};
        case VolumeKind::Btrfs:
            return {{"mkfs.btrfs", "btrfs-progs"}};
        case VolumeKind::Xfs:
            return {{"mkfs.xfs", "xfsprogs"}};
        case VolumeKind::Ext4:
            return {{"mkfs.ext4", "e2fsprogs"}};
        case VolumeKind::Tmpfs:
            return {};
    }
    return {};
}

// Used when the caller asks for size 0. Btrfs and XFS have larger minimum sizes than the rest.
std::uint64_t UsualSize(VolumeKind kind) {
    switch (kind) {
        case VolumeKind::Btrfs:
            return 128 * kMiB;  // mkfs.btrfs refuses less than about 114 MiB
        case VolumeKind::Xfs:
            return 300 * kMiB;  // mkfs.xfs refuses less
        default:
            return 64 * kMiB;
    }
}

// Has to agree with the kinds for which Mount runs a helper program instead of calling mount(2).
bool UsesFuse(VolumeKind kind) {
    return kind == VolumeKind::Exfat || kind == VolumeKind::Ntfs || kind == VolumeKind::NtfsWindowsNames;
}

// Why the volume cannot be had for want of a tool, if so.
std::optional<VolumeUnavailable> MissingTool(VolumeKind kind) {
    for (const auto& tool : ToolsFor(kind)) {
        if (FindProgram(tool.program).empty()) {
            return VolumeUnavailable{
                Lack::Setup, std::string(tool.program) + " is missing (Debian package " + tool.package + ")"};
        }
    }
    return std::nullopt;
}

VolumeUnavailable ProgramFailed(const std::vector<std::string>& argv, const ProgramRun& run) {
    std::string command;
    for (const auto& arg : argv) {
        command += (command.empty() ? "" : " ") + arg;
    }
    return {Lack::Fault, command + " failed (" + std::to_string(run.exitCode) + "): " + run.output};
}

// The same 600 is in the option text below, and the two must change together: Mount passes the
// text to the kernel, while UnflushedDataStaysFor calculates with the number.
constexpr int kExt4CommitSeconds = 600;
constexpr const char* kExt4Options = "commit=600,data=writeback";

// Copies an image's bytes as the file holds them now, leaving out its zero
// blocks (the copy is sparse, as the image is).
platform::Status CopyImage(const fs::path& from, const fs::path& to) {
    using platform::posix::UniqueFd;
    const UniqueFd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (!in.valid()) {
        return platform::LastOsError("open", from.string());
    }
    // O_EXCL makes an existing target an error, so a copy never mixes with older bytes.
    const UniqueFd out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!out.valid()) {
        return platform::LastOsError("create", to.string());
    }
    std::vector<char> block(std::size_t{1} << 20);
    // As long as the read buffer, so the comparison below stays in bounds for any size read.
    const std::vector<char> zeros(block.size(), '\0');
    off_t offset = 0;
    for (;;) {
        const ssize_t got = ::pread(in.get(), block.data(), block.size(), offset);
        if (got < 0) {
            return platform::LastOsError("read", from.string());
        }
        if (got == 0) {
            break;
        }
        const auto size = static_cast<std::size_t>(got);
        // A block of zeros is skipped but still counted in the offset, which leaves a hole. A 64
        // MiB image with data only in its first MiB costs one written block.
        if (std::memcmp(block.data(), zeros.data(), size) != 0) {
            for (std::size_t done = 0; done < size;) {
                // pwrite may take fewer bytes than asked, so the rest is written from where it
                // stopped.
                const ssize_t put =
                    ::pwrite(out.get(), block.data() + done, size - done, offset + static_cast<off_t>(done));
                if (put <= 0) {
                    return platform::LastOsError("write", to.string());
                }
                done += static_cast<std::size_t>(put);
            }
        }
        offset += got;
    }
    // Skipped blocks at the end do not extend the file, so the length is set here; otherwise an
    // image ending in zeros would come out too short.
    if (::ftruncate(out.get(), offset) != 0) {
        return platform::LastOsError("truncate", to.string());
    }
    return platform::Status::Ok();
}

// Sorts errors of attaching and mounting: EPERM gives Lack::Setup, EIO gives Lack::Fault. For file
// systems mounted from a device, Mount handles ENODEV before it calls this.
VolumeUnavailable OsFailure(const platform::OsError& error) {
    // No permission or no such device means this machine (or container) cannot
    // have the volume; anything else is a fault.
    const bool setup =
        error.code == EPERM || error.code == EACCES || error.code == ENOENT || error.code == ENXIO;
    return {setup ? Lack::Setup : Lack::Fault, error.Describe()};
}

}  // namespace

std::string_view VolumeKindName(VolumeKind kind) {
    switch (kind) {
        case VolumeKind::Exfat:
            return "exFAT";
        case VolumeKind::Ntfs:
            return "NTFS";
        case VolumeKind::NtfsWindowsNames:
            return "NTFS windows_names";
        case VolumeKind::Fat32:
            return "FAT32";
        case VolumeKind::Btrfs:
            return "btrfs";
        case VolumeKind::Xfs:
            return "XFS";
        case VolumeKind::Ext4:
            return "ext4";
        case VolumeKind::Tmpfs:
            return "tmpfs";
    }
    return "?";
}

// The smaller of two delays after which the kernel writes dirty data unasked: the ext4 commit
// interval and the age limit for dirty pages. A setting of 3000 centiseconds is 30000 ms, below
// the 600 s commit, so the answer is 30 s; settings above 60000 are capped at 600 s.
std::chrono::milliseconds UnflushedDataStaysFor() {
    const std::chrono::milliseconds commit = std::chrono::seconds(kExt4CommitSeconds);
    std::ifstream in("/proc/sys/vm/dirty_expire_centisecs");
    long long centiseconds = 0;
    if (!(in >> centiseconds) || centiseconds <= 0) {
        return std::chrono::seconds(30);  // the kernel's default
    }
    return std::min(commit, std::chrono::milliseconds(centiseconds * 10));
}

Made<ScratchVolume> ScratchVolume::Make(VolumeKind kind, const fs::path& folder, std::uint64_t sizeBytes) {
    // Checked before the folder is touched, so a machine without the tools is left as it was.
    if (auto missing = MissingTool(kind)) {
        return *missing;
    }
    auto prepared = PrepareVolumeFolder(folder, UsesFuse(kind));
    if (auto* why = std::get_if<VolumeUnavailable>(&prepared)) {
        return std::move(*why);
    }
    auto volume = std::make_unique<ScratchVolume>(Key{}, kind, fs::canonical(folder),
                                                  std::move(std::get<OwnerLock>(prepared)));
    const std::uint64_t size = sizeBytes != 0 ? sizeBytes : UsualSize(kind);
    if (auto why = volume->Format(size)) {
        return *why;
    }
    if (auto why = volume->Mount(size)) {
        return *why;
    }
    return volume;
}

// The source is neither unmounted nor flushed first, so data that has not reached its image is
// missing from the copy. Tmpfs has no image and is refused.
Made<ScratchVolume> ScratchVolume::CopyAsAfterAPowerCut(const fs::path& folder) const {
    if (m_image.empty() || !m_loop) {
        return VolumeUnavailable{Lack::Fault, std::string(VolumeKindName(m_kind)) + " has no image to copy"};
    }
    auto prepared = PrepareVolumeFolder(folder, UsesFuse(m_kind));
    if (auto* why = std::get_if<VolumeUnavailable>(&prepared)) {
        return std::move(*why);
    }
    auto copy = std::make_unique<ScratchVolume>(Key{}, m_kind, fs::canonical(folder),
                                                std::move(std::get<OwnerLock>(prepared)));
    // Set before copying, so that the destructor also removes a partly written copy.
    copy->m_image = copy->m_folder / kImageFileName;
    if (auto copied = CopyImage(m_image, copy->m_image); !copied) {
        return VolumeUnavailable{Lack::Fault, copied.error().Describe()};
    }
    std::error_code ec;
    const auto size = fs::file_size(copy->m_image, ec);
    // Mount uses the size for tmpfs only, which cannot get here, so 0 does as well when the size
    // cannot be read.
    if (auto why = copy->Mount(ec ? 0 : size)) {
        return *why;
    }
    return copy;
}

ScratchVolume::ScratchVolume(Key, VolumeKind kind, fs::path folder, OwnerLock lock)
    : m_kind(kind), m_folder(std::move(folder)), m_mountPoint(m_folder / "mnt"), m_lock(std::move(lock)) {}

// For tmpfs m_image stays empty, which is how the copy and the destructor know that there is no
// image.
std::optional<VolumeUnavailable> ScratchVolume::Format(std::uint64_t sizeBytes) {
    if (m_kind == VolumeKind::Tmpfs) {
        return std::nullopt;
    }
    m_image = m_folder / kImageFileName;
    {
        // Sparse: a 300 MiB XFS costs only what is written.
        platform::posix::UniqueFd image(::open(m_image.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (!image.valid() || ::ftruncate(image.get(), static_cast<off_t>(sizeBytes)) != 0) {
            return VolumeUnavailable{Lack::Fault,
                                     platform::LastOsError("create image", m_image.string()).Describe()};
        }
    }
    const std::string image = m_image.string();
    std::vector<std::string> argv;
    switch (m_kind) {
        case VolumeKind::Exfat:
            argv = {FindProgram("mkfs.exfat"), "-L", "HARUKOPIER", image};
            break;
        case VolumeKind::Ntfs:
        case VolumeKind::NtfsWindowsNames:
            // mkntfs refuses a target that is not a block device unless forced; the quick format
            // skips zeroing the volume and looking for bad sectors.
            argv = {FindProgram("mkntfs"), "--quick", "--force", "--label", "HARUKOPIER", image};
            break;
        case VolumeKind::Fat32:
            // Without a given width mkfs.vfat chooses one by size, and a small image could become
            // FAT16.
            argv = {FindProgram("mkfs.vfat"), "-F", "32", "-n", "HARUKOPIER", image};
            break;
        case VolumeKind::Btrfs:
            argv = {FindProgram("mkfs.btrfs"), "--quiet", "--force", image};
            break;
        case VolumeKind::Xfs:
            argv = {FindProgram("mkfs.xfs"), "-q", "-f", image};
            break;
        case VolumeKind::Ext4:
            // Inode tables and journal written now: no kernel thread writes
            // them to the device later, while a test copies its image.
            argv = {
                FindProgram("mkfs.ext4"), "-q", "-F", "-E", "lazy_itable_init=0,lazy_journal_init=0", image};
            break;
        case VolumeKind::Tmpfs:
            break;
    }
    // This runs with RunProgram's default limit of 60 s; a formatter that takes longer is killed
    // and reported as failed with -1.
    const auto run = RunProgram(argv);
    if (!run.ok()) {
        return ProgramFailed(argv, run);
    }
    return std::nullopt;
}

std::optional<VolumeUnavailable> ScratchVolume::Mount(std::uint64_t sizeBytes) {
    std::error_code ec;
    if (!fs::create_directory(m_mountPoint, ec)) {
        return VolumeUnavailable{Lack::Fault, "cannot create " + m_mountPoint.string() + ": " + ec.message()};
    }
    if (m_kind == VolumeKind::Tmpfs) {
        // Without an image to bound it, the size must go into the options: 1048576 bytes become
        // "size=1048576,mode=0755".
        const std::string options = "size=" + std::to_string(sizeBytes) + ",mode=0755";
        if (::mount("harukopier-volume", m_mountPoint.c_str(), "tmpfs", 0, options.c_str()) != 0) {
            return OsFailure(platform::LastOsError("mount tmpfs", m_mountPoint.string()));
        }
        m_mounted = true;
        return std::nullopt;
    }

    auto loop = LoopDevice::Attach(m_image, m_kind == VolumeKind::Ext4);
    if (!loop) {
        return OsFailure(loop.error());
    }
    // Kept in the member before mounting, so that the destructor releases the device when the
    // mount fails.
    m_loop.emplace(std::move(loop).value());
    const std::string device = m_loop->Path();
    const std::string mountPoint = m_mountPoint.string();

    // Stays null for the kinds mounted by a helper program, which fill argv instead; the branch
    // after the switch goes by this.
    const char* kernelType = nullptr;
    const char* options = "";
    std::vector<std::string> argv;
    switch (m_kind) {
        case VolumeKind::Exfat:
            argv = {FindProgram("mount.exfat-fuse"), device, mountPoint};
            break;
        case VolumeKind::Ntfs:
            argv = {FindProgram("ntfs-3g"), device, mountPoint};
            break;
        case VolumeKind::NtfsWindowsNames:
            argv = {FindProgram("ntfs-3g"), "-o", "windows_names", device, mountPoint};
            break;
        case VolumeKind::Fat32:
            kernelType = "vfat";
            // utf8=1 makes the driver take file names as UTF-8, which Japanese names need.
            options = "utf8=1,shortname=mixed";
            break;
        case VolumeKind::Btrfs:
            kernelType = "btrfs";
            break;
        case VolumeKind::Xfs:
            kernelType = "xfs";
            break;
        case VolumeKind::Ext4:
            kernelType = "ext4";
            // With data=writeback a journal commit does not force file data out first, as the
            // default ordered mode does. Together with the long interval this leaves unflushed
            // data off the image for longer.
            options = kExt4Options;
            break;
        case VolumeKind::Tmpfs:
            break;
    }
    if (kernelType != nullptr) {
        if (::mount(device.c_str(), m_mountPoint.c_str(), kernelType, 0, options) != 0) {
            const auto error = platform::LastOsError(std::string("mount ") + kernelType, mountPoint);
            // mount(2) gives ENODEV when the kernel does not know the file system type, so this is
            // neither a matter of setup nor a fault.
            if (error.code == ENODEV) {
                return VolumeUnavailable{Lack::Kernel, std::string("the running kernel has no ") +
                                                           kernelType + " file system (" + error.Describe() +
                                                           ")"};
            }
            return OsFailure(error);
        }
    } else {
        const auto run = RunProgram(argv);
        if (!run.ok()) {
            return ProgramFailed(argv, run);
        }
    }
    // Set before the mount table is checked, so that the destructor still tries to unmount if that
    // check fails.
    m_mounted = true;
    if (!IsMountPoint(m_mountPoint)) {
        return VolumeUnavailable{Lack::Fault, mountPoint + " is not in the mount table after mounting"};
    }
    return std::nullopt;
}

// May be called again: once unmounted it does nothing. After a failure m_mounted stays true, so
// the destructor makes another attempt.
platform::Status ScratchVolume::Unmount() {
    if (!m_mounted) {
        return platform::Status::Ok();
    }
    auto how = UnmountLazilyIfBusy(m_mountPoint);
    if (!how) {
        return how.error();
    }
    m_mounted = false;
    // After a lazy detach, programs may still hold the file system open, so the destructor does
    // not wait for the loop device.
    m_detachedWhileBusy = how.value() == UnmountKind::Lazy;
    return platform::Status::Ok();
}

ScratchVolume::~ScratchVolume() {
    // The unmount comes before the loop device is released and the image removed, as the mounted
    // file system is using both.
    if (auto unmounted = Unmount(); !unmounted) {
        (void)std::fprintf(stderr, "scratch volume: %s\n", unmounted.error().Describe().c_str());
    }
    if (m_loop) {
        m_loop->Release();
        // A FUSE daemon lets go of the device a moment after the unmount; a volume
        // detached while busy keeps it until its last user lets go.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!m_detachedWhileBusy && m_loop->Attached() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    std::error_code ec;
    if (!m_image.empty()) {
        fs::remove(m_image, ec);
    }
    // A folder that is still a mount point cannot be removed, so it is left in place after a
    // failed unmount.
    if (!m_mounted) {
        fs::remove(m_mountPoint, ec);
    }
}

}  // namespace harukopier::testing
