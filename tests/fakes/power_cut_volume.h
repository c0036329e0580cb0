#pragma once
// A folder where data not flushed to the disk is lost at a simulated power cut:
// tests/tools/power_cut_fs.py (a FUSE layer) mounted over a backing folder.
// Metadata (new files and folders, renames, links, removals, times, modes)
// reaches the backing folder at once; file data only when the file is
// fsync()ed or fdatasync()ed. Linux only; needs root and python3-fusepy.
//
//   TempDir dir;
//   auto disk = PowerCutVolume::Make(dir.path());
//   HARUKOPIER_ASSERT_VOLUME(disk);
//   ... write under disk->MountPoint() ...
//   ASSERT_TRUE(disk->PowerCut().ok());
//   ... inspect disk->BackingFolder(): what the disk holds after the cut ...
//
// syncfs(2) and sync(2) reach no FUSE daemon, so they persist nothing here;
// only each file's own fsync does.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "fakes/volume_availability.h"
#include "fakes/volume_plumbing.h"
#include "platform/posix/unique_fd.h"
#include "platform/result.h"

namespace harukopier::testing {

class PowerCutVolume {
    struct Key {
        explicit Key() = default;
    };

public:
    // Mounts a fresh layer in `folder` (created when missing, else empty): the
    // backing folder "disk" and the mount point "mnt".
    static Made<PowerCutVolume> Make(const std::filesystem::path& folder);

    PowerCutVolume(Key, std::filesystem::path folder, OwnerLock lock);
    ~PowerCutVolume();
    PowerCutVolume(const PowerCutVolume&) = delete;
    PowerCutVolume& operator=(const PowerCutVolume&) = delete;

    const std::filesystem::path& MountPoint() const { return m_mountPoint; }
    // What the disk holds; after PowerCut(), exactly what it holds after the cut.
    const std::filesystem::path& BackingFolder() const { return m_backing; }

    // Cuts the power: every byte not yet fsynced is dropped, every later access
    // to the mount fails with EIO, and the mount is detached (lazily, as a
    // program may still hold files open on it). Tells how many files lost data.
    [[nodiscard]] platform::Result<std::uint64_t> PowerCut();

private:
    std::optional<VolumeUnavailable> Start();
    // The next line the layer prints, or an error when it ends or is silent.
    platform::Result<std::string> ReadLine(std::chrono::milliseconds timeout);
    std::string LayerLog() const;

    std::filesystem::path m_folder;
    std::filesystem::path m_backing;
    std::filesystem::path m_mountPoint;
    std::filesystem::path m_log;
    OwnerLock m_lock;
    pid_t m_layer = -1;
    platform::posix::UniqueFd m_fromLayer;  // the layer's standard output
    std::string m_pending;                  // read from it, not yet a whole line
    bool m_mounted = false;
};

}  // namespace harukopier::testing
