#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/fs.h>
#include <sys/ioctl.h>
#endif

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_faults.h"
#include "platform/file_ops.h"
#include "unique_fd.h"

namespace harukopier::platform {

namespace {

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};
using UniqueDir = std::unique_ptr<DIR, DirCloser>;

// Removes the target of a failed copy, keeping errno of the failure.
class PartialTarget {
public:
    explicit PartialTarget(const std::string& path) : m_path(path) {}
    PartialTarget(const PartialTarget&) = delete;
    PartialTarget& operator=(const PartialTarget&) = delete;
    ~PartialTarget() {
        if (!m_kept) {
            const int saved = errno;
            ::unlink(m_path.c_str());
            errno = saved;
        }
    }
    void Keep() { m_kept = true; }

private:
    const std::string& m_path;
    bool m_kept = false;
};

using namespace operation_names;

EntryKind KindOfMode(mode_t mode) {
    if (S_ISREG(mode)) {
        return EntryKind::File;
    }
    if (S_ISDIR(mode)) {
        return EntryKind::Folder;
    }
    if (S_ISLNK(mode)) {
        return EntryKind::Link;
    }
    return EntryKind::Other;
}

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

EntryInfo InfoOfStat(const struct stat& st) {
    EntryInfo info;
    info.kind = KindOfMode(st.st_mode);
    // tv_sec is already rounded down: tv_nsec is never negative.
    info.lastWrite = static_cast<TimeValue>(st.st_mtim.tv_sec);
    info.identity = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    return info;
}

// Opens the copy's target as a new file; an existing file or link of that name
// is unlinked first (so a read-only target or a link is replaced, never written
// through).
int OpenNewTarget(const std::string& target) {
    constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC;
    int fd = ::open(target.c_str(), kFlags, 0600);
    if (fd < 0 && errno == EEXIST) {
        if (::unlink(target.c_str()) != 0) {
            return -1;
        }
        fd = ::open(target.c_str(), kFlags, 0600);
    }
    return fd;
}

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
enum class CopyOutcome { Done, ReadFailed, WriteFailed };

CopyOutcome CopyByReadWrite(int in, int out) {
    constexpr std::size_t kBufferSize = std::size_t{256} * 1024;
    thread_local std::vector<char> buffer(kBufferSize);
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
    }
}

bool IsNoRoomCode(int code) {
    return code == ENOSPC || code == EDQUOT || code == EROFS || code == EFBIG;
}

// Copies the contents: a reflink clone where the file system shares blocks,
// else copy_file_range (in-kernel copy), else read and write.
CopyOutcome CopyContents(int in, int out, off_t size) {
#ifdef __linux__
    if (size > 0 && ::ioctl(out, FICLONE, in) == 0) {
        return CopyOutcome::Done;
    }
    while (true) {
        const ssize_t copied = ::copy_file_range(in, nullptr, out, nullptr, 1U << 30, 0);
        if (copied > 0) {
            continue;
        }
        if (copied == 0) {
            return CopyOutcome::Done;
        }
        if (errno == EINTR) {
            continue;
        }
        if (IsNoRoomCode(errno)) {
            return CopyOutcome::WriteFailed;
        }
        // Unsupported here, or a failure whose side it does not tell: read and
        // write go on from where it stopped (both offsets moved with it) and
        // find out which side fails.
        break;
    }
#else
    (void)size;
#endif
    return CopyByReadWrite(in, out);
}

}  // namespace

Result<std::vector<FolderEntry>> ListFolder(std::string_view folder, ListDetail detail) {
    const std::string path(folder);
    if (auto fault = InjectedFault(FileStep::ListFolder, kListFolder, path)) {
        return *fault;
    }
    UniqueDir dir(::opendir(path.c_str()));
    if (!dir) {
        return LastOsError(kListFolder, path);
    }
    const int dirFd = ::dirfd(dir.get());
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
        const bool wanted = detail == ListDetail::WithTimes && !item.IsDots();
        if (entry->d_type == DT_UNKNOWN || wanted) {
            struct stat st {};
            if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
                item.kind = KindOfMode(st.st_mode);
                item.lastWrite = static_cast<TimeValue>(st.st_mtim.tv_sec);
                item.identity = InfoOfStat(st).identity;
            }
            // An entry that vanished since readdir keeps what readdir said; the
            // operation on it will report the loss.
        }
        entries.push_back(std::move(item));
    }
    return entries;
}

Result<EntryInfo> InspectEntry(std::string_view path) {
    const std::string name(path);
    struct stat st {};
    if (::lstat(name.c_str(), &st) != 0) {
        return LastOsError(kInspect, name);
    }
    return InfoOfStat(st);
}

Result<EntryInfo> InspectFollowingLinks(std::string_view path) {
    const std::string name(path);
    struct stat st {};
    if (::stat(name.c_str(), &st) != 0) {
        return LastOsError(kInspect, name);
    }
    return InfoOfStat(st);
}

Status CreateFolder(std::string_view path) {
    const std::string name(path);
    if (auto fault = InjectedFault(FileStep::CreateFolder, kCreateFolder, name)) {
        return *fault;
    }
    if (::mkdir(name.c_str(), 0777) == 0) {
        return {};
    }
    const int code = errno;
    struct stat st {};
    if (code == EEXIST && ::lstat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        return {};
    }
    return OsErrorFromCode(code, kCreateFolder, name);
}

Result<TimeValue> CopyRegularFile(std::string_view source, std::string_view target, SourceLinks links) {
    const std::string from(source);
    const std::string to(target);
    if (auto fault = InjectedFault(FileStep::ReadSource, kReadSource, from)) {
        return *fault;
    }
    // O_NONBLOCK: opening a pipe must not wait for a writer; it is refused below.
    const int noFollow = links == SourceLinks::Follow ? 0 : O_NOFOLLOW;
    posix::UniqueFd in(::open(from.c_str(), O_RDONLY | noFollow | O_CLOEXEC | O_NONBLOCK));
    if (!in.valid()) {
        return LastOsError(kReadSource, from);
    }
    struct stat st {};
    if (::fstat(in.get(), &st) != 0) {
        return LastOsError(kReadSource, from);
    }
    if (!S_ISREG(st.st_mode)) {
        return OsErrorFromCode(S_ISDIR(st.st_mode) ? EISDIR : EINVAL, kCopyNotRegular, from);
    }
    if (auto fault = InjectedFault(FileStep::WriteTarget, kWriteTarget, to)) {
        return *fault;
    }
    posix::UniqueFd out(OpenNewTarget(to));
    if (!out.valid()) {
        return LastOsError(kCreateTarget, to);
    }
    PartialTarget partial(to);
    switch (CopyContents(in.get(), out.get(), st.st_size)) {
        case CopyOutcome::Done:
            break;
        case CopyOutcome::ReadFailed:
            return LastOsError(kReadSource, from);
        case CopyOutcome::WriteFailed:
            return LastOsError(kWriteTarget, to);
    }
    const timespec times[2] = {st.st_atim, st.st_mtim};
    if (::futimens(out.get(), times) != 0) {
        return LastOsError("コピー先の時刻の設定", to);
    }
    if (::fchmod(out.get(), st.st_mode & 0777) != 0) {
        return LastOsError("コピー先の属性の設定", to);
    }
    if (!out.Close()) {
        return LastOsError(kWriteTarget, to);
    }
    partial.Keep();
    return static_cast<TimeValue>(st.st_mtim.tv_sec);
}

Status RecreateLink(std::string_view source, std::string_view target) {
    const std::string from(source);
    const std::string to(target);
    std::string text(256, '\0');
    while (true) {
        const ssize_t length = ::readlink(from.c_str(), text.data(), text.size());
        if (length < 0) {
            return LastOsError(kReadLink, from);
        }
        if (static_cast<std::size_t>(length) < text.size()) {
            text.resize(static_cast<std::size_t>(length));
            break;
        }
        text.resize(text.size() * 2);
    }
    if (auto fault = InjectedFault(FileStep::CreateLink, kCreateLink, to)) {
        return *fault;
    }
    if (::symlink(text.c_str(), to.c_str()) == 0) {
        return {};
    }
    if (errno == EEXIST && ::unlink(to.c_str()) == 0 && ::symlink(text.c_str(), to.c_str()) == 0) {
        return {};
    }
    return LastOsError(kCreateLink, to);
}

Result<FileFacts> InspectFile(std::string_view path, SourceLinks links) {
    const std::string name(path);
    struct stat st {};
    const int got = links == SourceLinks::Follow ? ::stat(name.c_str(), &st) : ::lstat(name.c_str(), &st);
    if (got != 0) {
        return LastOsError(kInspect, name);
    }
    if (!S_ISREG(st.st_mode)) {
        return OsErrorFromCode(S_ISDIR(st.st_mode) ? EISDIR : EINVAL, kInspectNotRegular, name);
    }
    FileFacts facts;
    facts.identity = InfoOfStat(st).identity;
    facts.size = static_cast<std::uint64_t>(st.st_size);
    facts.lastWriteTicks = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    facts.attributes = static_cast<std::uint32_t>(st.st_mode & 07777);
    facts.lastWrite = static_cast<TimeValue>(st.st_mtim.tv_sec);
    return facts;
}

Status MakeHardLink(std::string_view existing, std::string_view link) {
    const std::string from(existing);
    const std::string to(link);
    if (auto fault = InjectedFault(FileStep::HardLink, kMakeHardLink, to)) {
        return *fault;
    }
    // linkat without AT_SYMLINK_FOLLOW: a link is never followed.
    if (::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 0) != 0) {
        return LastOsError(kMakeHardLink, to);
    }
    return {};
}

Result<std::uint64_t> FreeSpaceOf(std::string_view folder) {
    const std::string name(folder);
    if (auto fault = InjectedFault(FileStep::FreeSpace, kFreeSpace, name)) {
        return *fault;
    }
    struct statvfs st {};
    if (::statvfs(name.c_str(), &st) != 0) {
        return LastOsError(kFreeSpace, name);
    }
    return static_cast<std::uint64_t>(st.f_bavail) * static_cast<std::uint64_t>(st.f_frsize);
}

Status RemoveFile(std::string_view path) {
    const std::string name(path);
    if (auto fault = InjectedFault(FileStep::Remove, kRemoveFile, name)) {
        return *fault;
    }
    if (::unlink(name.c_str()) != 0) {
        return LastOsError(kRemoveFile, name);
    }
    return {};
}

Status RemoveLink(std::string_view path) {
    const std::string name(path);
    if (auto fault = InjectedFault(FileStep::Remove, kRemoveLink, name)) {
        return *fault;
    }
    if (::unlink(name.c_str()) != 0) {
        return LastOsError(kRemoveLink, name);
    }
    return {};
}

Status RemoveEmptyFolder(std::string_view path) {
    const std::string name(path);
    if (auto fault = InjectedFault(FileStep::Remove, kRemoveFolder, name)) {
        return *fault;
    }
    if (::rmdir(name.c_str()) != 0) {
        return LastOsError(kRemoveFolder, name);
    }
    return {};
}

Status RenameEntry(std::string_view from, std::string_view to) {
    const std::string oldName(from);
    const std::string newName(to);
    const std::string operation = RenameOperation(newName);
    if (auto fault = InjectedFault(FileStep::Rename, operation, oldName)) {
        return *fault;
    }
#ifdef __linux__
    if (::renameat2(AT_FDCWD, oldName.c_str(), AT_FDCWD, newName.c_str(), RENAME_NOREPLACE) == 0) {
        return {};
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return LastOsError(operation, oldName);
    }
    // The file system cannot refuse to replace: check, then rename.
#endif
    struct stat st {};
    if (::lstat(newName.c_str(), &st) == 0) {
        return OsErrorFromCode(EEXIST, operation, oldName);
    }
    if (::rename(oldName.c_str(), newName.c_str()) != 0) {
        return LastOsError(operation, oldName);
    }
    return {};
}

Status ClearReadOnly(std::string_view path) {
    const std::string name(path);
    struct stat st {};
    if (::lstat(name.c_str(), &st) != 0) {
        return LastOsError(kAllowWriting, name);
    }
    if (S_ISLNK(st.st_mode) || (st.st_mode & S_IWUSR) != 0) {
        return {};
    }
    if (::chmod(name.c_str(), (st.st_mode & 07777) | S_IWUSR) != 0) {
        return LastOsError(kAllowWriting, name);
    }
    return {};
}

Status SetLastWriteTime(std::string_view path, TimeValue lastWrite) {
    const std::string name(path);
    const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(lastWrite), 0}};
    if (::utimensat(AT_FDCWD, name.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) {
        return LastOsError(kSetTime, name);
    }
    return {};
}

Status CheckReadable(std::string_view path) {
    const std::string name(path);
    // Non-blocking, so that a pipe put in the file's place cannot hold the program.
    posix::UniqueFd fd(::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.valid()) {
        return LastOsError("open for reading", name);
    }
    return {};
}

bool IsAccessDenied(const OsError& error) {
    return error.code == EACCES || error.code == EPERM;
}

bool IsDestinationFull(const OsError& error) {
    return IsNoRoomCode(error.code);
}

bool IsDataElsewhere(const OsError& /*error*/) {
    return false;  // the data of a file is always on this computer
}

Status AppendToFile(std::string_view path, std::string_view bytes) {
    const std::string name(path);
    posix::UniqueFd fd(::open(name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644));
    if (!fd.valid()) {
        return LastOsError(kAppend, name);
    }
    if (!WriteAll(fd.get(), bytes.data(), bytes.size())) {
        return LastOsError(kAppend, name);
    }
    if (!fd.Close()) {
        return LastOsError(kAppend, name);
    }
    return {};
}

Result<std::uint64_t> SizeOfFile(std::string_view path) {
    const std::string name(path);
    struct stat st {};
    if (::stat(name.c_str(), &st) != 0) {
        return LastOsError(kInspect, name);
    }
    return static_cast<std::uint64_t>(st.st_size);
}

}  // namespace harukopier::platform
