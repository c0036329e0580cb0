#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/fs.h>
#include <sys/ioctl.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "long_path.h"
#include "platform/file_faults.h"
#include "platform/open_folder.h"
#include "platform/path_text.h"
#include "stat_facts.h"
#include "unique_fd.h"

namespace harukopier::platform {

namespace {

using namespace operation_names;
using posix::FactsOfStat;
using posix::KindOfMode;
using posix::PathAt;
using posix::UniqueFd;

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};
using UniqueDir = std::unique_ptr<DIR, DirCloser>;

constexpr long kFuseMagic = 0x65735546;

int Fd(std::intptr_t handle) {
    return static_cast<int>(handle);
}

std::uint64_t DeviceOf(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 ? static_cast<std::uint64_t>(st.st_dev) : 0;
}

// The pair of volumes (source, target) between which the last reflink clone
// was refused: the clone is not tried again between them, so a volume that
// cannot share blocks costs one refused call per run, not one per file.
thread_local std::pair<std::uint64_t, std::uint64_t> t_noCloneBetween{0, 0};

EntryKind KindOfDirentType(unsigned char type) {
    switch (type) {
        case DT_REG:
            return EntryKind::File;
        case DT_DIR:
            return EntryKind::Folder;
        case DT_LNK:
            return EntryKind::Link;
        default:
            return EntryKind::Other;
    }
}

// Removes the target of a failed copy, keeping errno of the failure.
class PartialTarget {
public:
    PartialTarget(int folder, const std::string& name) : m_folder(folder), m_name(name) {}
    PartialTarget(const PartialTarget&) = delete;
    PartialTarget& operator=(const PartialTarget&) = delete;
    ~PartialTarget() {
        if (!m_kept) {
            const int saved = errno;
            ::unlinkat(m_folder, m_name.c_str(), 0);
            errno = saved;
        }
    }
    void Keep() { m_kept = true; }

private:
    int m_folder;
    const std::string& m_name;
    bool m_kept = false;
};

bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Which side of a copy failed; errno holds the reason.
enum class CopyOutcome { Done, ReadFailed, WriteFailed, Stopped };

// The listener hears of the copy about every this many bytes.
constexpr std::uint64_t kListenEvery = std::uint64_t{8} << 20;

bool Listen(CopyListener* listener, std::uint64_t copied) {
    return listener == nullptr || listener->Copied(copied);
}

CopyOutcome CopyByReadWrite(int in, int out, std::uint64_t copied, CopyListener* listener) {
    constexpr std::size_t kBufferSize = std::size_t{256} * 1024;
    thread_local std::vector<char> buffer(kBufferSize);
    std::uint64_t heard = copied;
    while (true) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return CopyOutcome::ReadFailed;
        }
        if (got == 0) {
            return CopyOutcome::Done;
        }
        if (!WriteAll(out, buffer.data(), static_cast<std::size_t>(got))) {
            return CopyOutcome::WriteFailed;
        }
        copied += static_cast<std::uint64_t>(got);
        if (copied - heard >= kListenEvery) {
            heard = copied;
            if (!Listen(listener, copied)) {
                return CopyOutcome::Stopped;
            }
        }
    }
}

bool IsNoRoomCode(int code) {
    return code == ENOSPC || code == EDQUOT || code == EROFS;
}

// Copies the contents: a reflink clone where the file system shares blocks,
// else copy_file_range (in-kernel copy) in chunks, else read and write. The
// copy ends at the size the source had when it was opened (a file growing
// meanwhile is dated later, and its next copy takes the rest).
CopyOutcome CopyContents(int in, int out, off_t size, std::pair<std::uint64_t, std::uint64_t> volumes,
                         CopyListener* listener) {
    std::uint64_t copied = 0;
#ifdef __linux__
    if (size > 0 && volumes != t_noCloneBetween) {
        if (::ioctl(out, FICLONE, in) == 0) {
            return CopyOutcome::Done;
        }
        if (errno == EOPNOTSUPP || errno == ENOTTY || errno == EXDEV || errno == EINVAL || errno == ENOSYS) {
            t_noCloneBetween = volumes;
        }
    }
    const auto whole = static_cast<std::uint64_t>(size);
    while (copied < whole) {
        const ssize_t got = ::copy_file_range(in, nullptr, out, nullptr, kListenEvery, 0);
        if (got > 0) {
            copied += static_cast<std::uint64_t>(got);
            if (!Listen(listener, copied)) {
                return CopyOutcome::Stopped;
            }
            continue;
        }
        if (got == 0) {
            return CopyOutcome::Done;
        }
        if (errno == EINTR) {
            continue;
        }
        if (IsNoRoomCode(errno) || errno == EFBIG) {
            return CopyOutcome::WriteFailed;
        }
        // Unsupported here, or a failure whose side it does not tell: read and
        // write go on from where it stopped (both offsets moved with it) and
        // find out which side fails.
        break;
    }
    if (copied >= whole) {
        return CopyOutcome::Done;
    }
#else
    (void)size;
#endif
    return CopyByReadWrite(in, out, copied, listener);
}

Result<std::vector<FolderEntry>> ListOpenFolder(int fd, const std::string& path, ListDetail detail) {
    // The stream gets its own descriptor: closing it must not close the folder's.
    const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0) {
        return LastOsError(kListFolder, path);
    }
    UniqueDir dir(::fdopendir(own));
    if (!dir) {
        const OsError error = LastOsError(kListFolder, path);
        ::close(own);
        return error;
    }
    std::vector<FolderEntry> entries;
    while (true) {
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (entry == nullptr) {
            if (errno != 0) {
                return LastOsError(kListFolder, path);
            }
            break;
        }
        FolderEntry item;
        item.name = entry->d_name;
        item.kind = KindOfDirentType(entry->d_type);
        const bool wanted = detail == ListDetail::WithFacts && !item.IsDots();
        if (entry->d_type == DT_UNKNOWN || wanted) {
            struct stat st {};
            if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
                item.kind = KindOfMode(st.st_mode);
                if (wanted) {
                    item.facts = FactsOfStat(st);
                }
            }
            // An entry that vanished since readdir keeps what readdir said; the
            // operation on it will report the loss.
        }
        entries.push_back(std::move(item));
    }
    return entries;
}

}  // namespace

OpenFolder::OpenFolder(OpenFolder&& other) noexcept
    : m_path(std::move(other.m_path)), m_handle(std::exchange(other.m_handle, -1)), m_volume(other.m_volume) {
    other.m_path.clear();
}

OpenFolder& OpenFolder::operator=(OpenFolder&& other) noexcept {
    if (this != &other) {
        if (m_handle >= 0) {
            ::close(Fd(m_handle));
        }
        m_path = std::move(other.m_path);
        other.m_path.clear();
        m_handle = std::exchange(other.m_handle, -1);
        m_volume = other.m_volume;
    }
    return *this;
}

OpenFolder::~OpenFolder() {
    if (m_handle >= 0) {
        ::close(Fd(m_handle));
    }
}

Result<OpenFolder> OpenFolder::Open(std::string_view path) {
    std::string name(path);
    if (auto fault = InjectedFault(FileStep::ListFolder, kOpenFolder, name)) {
        return *fault;
    }
    const PathAt at(name);
    if (at.error() != 0) {
        return OsErrorFromCode(at.error(), kOpenFolder, name);
    }
    const int fd = ::openat(at.folder(), at.name(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return LastOsError(kOpenFolder, name);
    }
    return OpenFolder(std::move(name), fd, DeviceOf(fd));
}

std::string OpenFolder::PathOf(std::string_view name) const {
    return JoinPath(m_path, name);
}

Result<OpenFolder> OpenFolder::OpenChild(std::string_view name) const {
    std::string path = PathOf(name);
    if (auto fault = InjectedFault(FileStep::ListFolder, kOpenFolder, path)) {
        return *fault;
    }
    const std::string child(name);
    const int fd = ::openat(Fd(m_handle), child.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return LastOsError(kOpenFolder, path);
    }
    return OpenFolder(std::move(path), fd, DeviceOf(fd));
}

Result<OpenFolder> OpenFolder::CreateChild(std::string_view name) const {
    const std::string child(name);
    if (FaultsInjected()) {
        if (auto fault = InjectedFault(FileStep::CreateFolder, kCreateFolder, PathOf(name))) {
            return *fault;
        }
    }
    if (::mkdirat(Fd(m_handle), child.c_str(), 0777) != 0) {
        return LastOsError(kCreateFolder, PathOf(name));
    }
    return OpenChild(name);
}

Result<std::vector<FolderEntry>> OpenFolder::List() const {
    if (auto fault = InjectedFault(FileStep::ListFolder, kListFolder, m_path)) {
        return *fault;
    }
    return ListOpenFolder(Fd(m_handle), m_path, ListDetail::WithFacts);
}

Result<FileFacts> OpenFolder::Inspect(std::string_view name) const {
    const std::string child(name);
    struct stat st {};
    if (::fstatat(Fd(m_handle), child.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return LastOsError(kInspect, PathOf(name));
    }
    return FactsOfStat(st);
}

bool OpenFolder::StillAtItsPath() const {
    struct stat open {};
    struct stat named {};
    const PathAt at(m_path);
    if (::fstat(Fd(m_handle), &open) != 0 || at.error() != 0 ||
        ::fstatat(at.folder(), at.name(), &named, 0) != 0) {
        return false;
    }
    return open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

Status OpenFolder::Sync() const {
    if (auto fault = InjectedFault(FileStep::Flush, kFlushTarget, m_path)) {
        return *fault;
    }
    if (::fsync(Fd(m_handle)) != 0) {
        return LastOsError(kFlushTarget, m_path);
    }
    return {};
}

Result<FileFacts> CopyFileBetween(const OpenFolder& from, std::string_view name, const OpenFolder& to,
                                  std::string_view targetName, const CopyOptions& options) {
    const std::string source(name);
    const std::string target(targetName);
    const int fromFd = Fd(from.m_handle);
    const int toFd = Fd(to.m_handle);
    if (FaultsInjected()) {
        if (auto fault = InjectedFault(FileStep::ReadSource, kReadSource, from.PathOf(name))) {
            return *fault;
        }
    }
    // O_NONBLOCK: opening a pipe must not wait for a writer; it is refused below.
    const int noFollow = options.links == SourceLinks::Follow ? 0 : O_NOFOLLOW;
    UniqueFd in(::openat(fromFd, source.c_str(), O_RDONLY | noFollow | O_CLOEXEC | O_NONBLOCK));
    if (!in.valid()) {
        return LastOsError(kReadSource, from.PathOf(name));
    }
    struct stat st {};
    if (::fstat(in.get(), &st) != 0) {
        return LastOsError(kReadSource, from.PathOf(name));
    }
    if (!S_ISREG(st.st_mode)) {
        return OsErrorFromCode(S_ISDIR(st.st_mode) ? EISDIR : EINVAL, kCopyNotRegular, from.PathOf(name));
    }
    if (FaultsInjected()) {
        if (auto fault = InjectedFault(FileStep::WriteTarget, kWriteTarget, to.PathOf(targetName))) {
            return *fault;
        }
    }
    // O_EXCL: an existing entry of that name (another that differs only in
    // case, on a case-insensitive volume) is never replaced or written through.
    UniqueFd out(::openat(toFd, target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!out.valid()) {
        return LastOsError(kCreateTarget, to.PathOf(targetName));
    }
    PartialTarget partial(toFd, target);
    const std::pair<std::uint64_t, std::uint64_t> volumes{static_cast<std::uint64_t>(st.st_dev), to.m_volume};
    switch (CopyContents(in.get(), out.get(), st.st_size, volumes, options.listener)) {
        case CopyOutcome::Done:
            break;
        case CopyOutcome::ReadFailed:
            return LastOsError(kReadSource, from.PathOf(name));
        case CopyOutcome::WriteFailed:
            return LastOsError(kWriteTarget, to.PathOf(targetName));
        case CopyOutcome::Stopped:
            return OsErrorFromCode(ECANCELED, kCopyStopped, from.PathOf(name));
    }
    const timespec times[2] = {st.st_atim, st.st_mtim};
    if (::futimens(out.get(), times) != 0) {
        return LastOsError("コピー先の時刻の設定", to.PathOf(targetName));
    }
    if (::fchmod(out.get(), st.st_mode & 0777) != 0) {
        return LastOsError("コピー先の属性の設定", to.PathOf(targetName));
    }
    if (options.flush) {
        if (FaultsInjected()) {
            if (auto fault = InjectedFault(FileStep::Flush, kFlushTarget, to.PathOf(targetName))) {
                return *fault;
            }
        }
        if (::fsync(out.get()) != 0) {
            return LastOsError(kFlushTarget, to.PathOf(targetName));
        }
    } else if (options.startWriteBack) {
        // Only a start: a failure to write shows in the flush after the copy.
        (void)::sync_file_range(out.get(), 0, 0, SYNC_FILE_RANGE_WRITE);
    }
    if (!out.Close()) {
        return LastOsError(kWriteTarget, to.PathOf(targetName));
    }
    partial.Keep();
    return FactsOfStat(st);
}

Status LinkBetween(const OpenFolder& from, std::string_view name, const OpenFolder& to,
                   std::string_view linkName) {
    if (FaultsInjected()) {
        if (auto fault = InjectedFault(FileStep::HardLink, kMakeHardLink, to.PathOf(linkName))) {
            return *fault;
        }
    }
    const std::string existing(name);
    const std::string link(linkName);
    // No AT_SYMLINK_FOLLOW: a link is never followed.
    if (::linkat(Fd(from.m_handle), existing.c_str(), Fd(to.m_handle), link.c_str(), 0) != 0) {
        return LastOsError(kMakeHardLink, to.PathOf(linkName));
    }
    return {};
}

Status RecreateLinkBetween(const OpenFolder& from, std::string_view name, const OpenFolder& to,
                           std::string_view linkName) {
    const std::string source(name);
    const std::string link(linkName);
    std::string text(256, '\0');
    while (true) {
        const ssize_t length = ::readlinkat(Fd(from.m_handle), source.c_str(), text.data(), text.size());
        if (length < 0) {
            return LastOsError(kReadLink, from.PathOf(name));
        }
        if (static_cast<std::size_t>(length) < text.size()) {
            text.resize(static_cast<std::size_t>(length));
            break;
        }
        text.resize(text.size() * 2);
    }
    if (FaultsInjected()) {
        if (auto fault = InjectedFault(FileStep::CreateLink, kCreateLink, to.PathOf(linkName))) {
            return *fault;
        }
    }
    if (::symlinkat(text.c_str(), Fd(to.m_handle), link.c_str()) != 0) {
        return LastOsError(kCreateLink, to.PathOf(linkName));
    }
    return {};
}

FlushWay FlushWayFor(const OpenFolder& destination) {
    // A flush after the fact never reaches a FUSE daemon's own buffers: exFAT
    // and NTFS sticks mounted through FUSE keep the data until each file is flushed.
    struct statfs st {};
    if (::fstatfs(Fd(destination.m_handle), &st) == 0 && st.f_type == kFuseMagic) {
        return FlushWay::EachFile;
    }
    return FlushWay::AfterTheCopy;
}

namespace {

// fsync of the files `names` of the open folder `folder`, several at a time: a
// disk takes flushes that come together in one go, where one after another
// each waits for its own (milliseconds apiece on many disks).
Status FlushFiles(int folder, const std::string& path, const std::vector<std::string>& names) {
    constexpr std::size_t kAtOnce = 16;
    std::atomic<std::size_t> next{0};
    std::mutex failureLock;
    std::optional<OsError> failure;
    const auto flushSome = [&] {
        for (std::size_t i = next++; i < names.size(); i = next++) {
            const UniqueFd file(::openat(folder, names[i].c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
            if (!file.valid() || ::fsync(file.get()) != 0) {
                OsError error = LastOsError(kFlushTarget, JoinPath(path, names[i]));
                const std::lock_guard<std::mutex> hold(failureLock);
                if (!failure) {
                    failure = std::move(error);
                }
                next = names.size();
                return;
            }
        }
    };
    {
        std::vector<std::jthread> helpers;
        for (std::size_t k = 1; k < std::min(kAtOnce, names.size()); ++k) {
            try {
                helpers.emplace_back(flushSome);
            } catch (const std::system_error&) {
                break;  // no more threads to be had: the ones there do the rest
            }
        }
        flushSome();
    }  // the helpers are joined here
    if (failure) {
        return *failure;
    }
    return {};
}

// The machine's written data that has not reached its disk yet ("Dirty" and
// "Writeback" in /proc/meminfo), in bytes; nullopt when it cannot be read.
std::optional<std::uint64_t> UnwrittenBytes() {
    std::ifstream meminfo("/proc/meminfo");
    std::uint64_t total = 0;
    int found = 0;
    std::string key;
    std::uint64_t kilobytes = 0;
    std::string unit;
    while (meminfo >> key >> kilobytes) {
        std::getline(meminfo, unit);
        if (key == "Dirty:" || key == "Writeback:") {
            total += kilobytes * 1024;
            ++found;
        }
    }
    return found == 2 ? std::optional<std::uint64_t>(total) : std::nullopt;
}

}  // namespace

Status FlushTree(const OpenFolder& folder) {
    if (auto fault = InjectedFault(FileStep::Flush, kFlushTarget, folder.path())) {
        return *fault;
    }
    // Folders by path, one open at a time: the tree may be deeper than the
    // descriptors a process may hold.
    std::vector<std::string> pending{folder.path()};
    while (!pending.empty()) {
        const std::string path = std::move(pending.back());
        pending.pop_back();
        const PathAt at(path);
        if (at.error() != 0) {
            return OsErrorFromCode(at.error(), kFlushTarget, path);
        }
        const UniqueFd fd(::openat(at.folder(), at.name(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!fd.valid()) {
            return LastOsError(kFlushTarget, path);
        }
        auto entries = ListOpenFolder(fd.get(), path, ListDetail::Names);
        if (!entries) {
            return entries.error();
        }
        std::vector<std::string> files;
        for (const FolderEntry& entry : entries.value()) {
            if (entry.IsDots()) {
                continue;
            }
            if (entry.kind == EntryKind::Folder) {
                pending.push_back(JoinPath(path, entry.name));
                continue;
            }
            struct stat st {};
            if (entry.kind == EntryKind::File &&
                ::fstatat(fd.get(), entry.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISREG(st.st_mode) && st.st_nlink == 1) {
                files.push_back(entry.name);  // links and shared files hold no data of this copy's
            }
        }
        if (auto flushed = FlushFiles(fd.get(), path, files); !flushed) {
            return flushed;
        }
        if (::fsync(fd.get()) != 0) {
            return LastOsError(kFlushTarget, path);
        }
    }
    return {};
}

Status FlushCopy(const OpenFolder& folder, std::uint64_t bytesWritten) {
    if (auto fault = InjectedFault(FileStep::Flush, kFlushTarget, folder.path())) {
        return *fault;
    }
    // Beyond the copy's own data (its write-back started as each file was
    // written), this much of others' on the way to a disk costs a volume flush
    // little to wait for.
    constexpr std::uint64_t kOthersToWaitFor = std::uint64_t{64} << 20;
    if (const auto unwritten = UnwrittenBytes(); unwritten && *unwritten <= bytesWritten + kOthersToWaitFor) {
        if (::syncfs(Fd(folder.m_handle)) == 0) {
            return {};
        }
        // The error may be another file's of the volume: the copy's own files decide.
    }
    return FlushTree(folder);
}

Result<std::vector<FolderEntry>> ListFolder(std::string_view folder, ListDetail detail) {
    const std::string path(folder);
    if (auto fault = InjectedFault(FileStep::ListFolder, kListFolder, path)) {
        return *fault;
    }
    const PathAt at(path);
    if (at.error() != 0) {
        return OsErrorFromCode(at.error(), kListFolder, path);
    }
    const UniqueFd fd(::openat(at.folder(), at.name(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid()) {
        return LastOsError(kListFolder, path);
    }
    return ListOpenFolder(fd.get(), path, detail);
}

}  // namespace harukopier::platform
