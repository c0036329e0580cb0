#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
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

bool CopyByReadWrite(int in, int out) {
    constexpr std::size_t kBufferSize = std::size_t{256} * 1024;
    thread_local std::vector<char> buffer(kBufferSize);
    while (true) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (got == 0) {
            return true;
        }
        if (!WriteAll(out, buffer.data(), static_cast<std::size_t>(got))) {
            return false;
        }
    }
}

// Copies the contents: a reflink clone where the file system shares blocks,
// else copy_file_range (in-kernel copy), else read and write.
bool CopyContents(int in, int out, off_t size) {
#ifdef __linux__
    if (size > 0 && ::ioctl(out, FICLONE, in) == 0) {
        return true;
    }
    bool first = true;
    while (true) {
        const ssize_t copied = ::copy_file_range(in, nullptr, out, nullptr, 1U << 30, 0);
        if (copied > 0) {
            first = false;
            continue;
        }
        if (copied == 0) {
            return true;
        }
        if (errno == EINTR) {
            continue;
        }
        const bool unsupported =
            errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL || errno == EBADF;
        if (!first || !unsupported) {
            return false;
        }
        break;  // nothing copied yet: fall back to read and write
    }
#else
    (void)size;
#endif
    return CopyByReadWrite(in, out);
}

}  // namespace

Result<std::vector<FolderEntry>> ListFolder(std::string_view folder, ListDetail detail) {
    const std::string path(folder);
    UniqueDir dir(::opendir(path.c_str()));
    if (!dir) {
        return LastOsError("list folder", path);
    }
    const int dirFd = ::dirfd(dir.get());
    std::vector<FolderEntry> entries;
    while (true) {
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (entry == nullptr) {
            if (errno != 0) {
                return LastOsError("list folder", path);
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
        return LastOsError("inspect", name);
    }
    return InfoOfStat(st);
}

Result<EntryInfo> InspectFollowingLinks(std::string_view path) {
    const std::string name(path);
    struct stat st {};
    if (::stat(name.c_str(), &st) != 0) {
        return LastOsError("inspect", name);
    }
    return InfoOfStat(st);
}

Status CreateFolder(std::string_view path) {
    const std::string name(path);
    if (::mkdir(name.c_str(), 0777) == 0) {
        return {};
    }
    const int code = errno;
    struct stat st {};
    if (code == EEXIST && ::lstat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        return {};
    }
    return OsErrorFromCode(code, "create folder", name);
}

Result<TimeValue> CopyRegularFile(std::string_view source, std::string_view target) {
    const std::string from(source);
    const std::string to(target);
    // O_NONBLOCK: opening a pipe must not wait for a writer; it is refused below.
    posix::UniqueFd in(::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (!in.valid()) {
        return LastOsError("copy (open source)", from);
    }
    struct stat st {};
    if (::fstat(in.get(), &st) != 0) {
        return LastOsError("copy (inspect source)", from);
    }
    if (!S_ISREG(st.st_mode)) {
        return OsErrorFromCode(S_ISDIR(st.st_mode) ? EISDIR : EINVAL, "copy (not a regular file)", from);
    }
    posix::UniqueFd out(OpenNewTarget(to));
    if (!out.valid()) {
        return LastOsError("copy (create target)", to);
    }
    PartialTarget partial(to);
    if (!CopyContents(in.get(), out.get(), st.st_size)) {
        return LastOsError("copy", to);
    }
    const timespec times[2] = {st.st_atim, st.st_mtim};
    if (::futimens(out.get(), times) != 0) {
        return LastOsError("copy (set time)", to);
    }
    if (::fchmod(out.get(), st.st_mode & 0777) != 0) {
        return LastOsError("copy (set permissions)", to);
    }
    if (!out.Close()) {
        return LastOsError("copy (close target)", to);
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
            return LastOsError("read link", from);
        }
        if (static_cast<std::size_t>(length) < text.size()) {
            text.resize(static_cast<std::size_t>(length));
            break;
        }
        text.resize(text.size() * 2);
    }
    if (::symlink(text.c_str(), to.c_str()) == 0) {
        return {};
    }
    if (errno == EEXIST && ::unlink(to.c_str()) == 0 && ::symlink(text.c_str(), to.c_str()) == 0) {
        return {};
    }
    return LastOsError("create link", to);
}

Status RemoveFile(std::string_view path) {
    const std::string name(path);
    if (::unlink(name.c_str()) != 0) {
        return LastOsError("delete", name);
    }
    return {};
}

Status RemoveLink(std::string_view path) {
    const std::string name(path);
    if (::unlink(name.c_str()) != 0) {
        return LastOsError("delete link", name);
    }
    return {};
}

Status RemoveEmptyFolder(std::string_view path) {
    const std::string name(path);
    if (::rmdir(name.c_str()) != 0) {
        return LastOsError("remove folder", name);
    }
    return {};
}

Status RenameEntry(std::string_view from, std::string_view to) {
    const std::string oldName(from);
    const std::string newName(to);
#ifdef __linux__
    if (::renameat2(AT_FDCWD, oldName.c_str(), AT_FDCWD, newName.c_str(), RENAME_NOREPLACE) == 0) {
        return {};
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return LastOsError("rename to " + newName, oldName);
    }
    // The file system cannot refuse to replace: check, then rename.
#endif
    struct stat st {};
    if (::lstat(newName.c_str(), &st) == 0) {
        return OsErrorFromCode(EEXIST, "rename to " + newName, oldName);
    }
    if (::rename(oldName.c_str(), newName.c_str()) != 0) {
        return LastOsError("rename to " + newName, oldName);
    }
    return {};
}

Status ClearReadOnly(std::string_view path) {
    const std::string name(path);
    struct stat st {};
    if (::lstat(name.c_str(), &st) != 0) {
        return LastOsError("make writable", name);
    }
    if (S_ISLNK(st.st_mode) || (st.st_mode & S_IWUSR) != 0) {
        return {};
    }
    if (::chmod(name.c_str(), (st.st_mode & 07777) | S_IWUSR) != 0) {
        return LastOsError("make writable", name);
    }
    return {};
}

Status SetLastWriteTime(std::string_view path, TimeValue lastWrite) {
    const std::string name(path);
    const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(lastWrite), 0}};
    if (::utimensat(AT_FDCWD, name.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) {
        return LastOsError("set time", name);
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

Status AppendToFile(std::string_view path, std::string_view bytes) {
    const std::string name(path);
    posix::UniqueFd fd(::open(name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644));
    if (!fd.valid()) {
        return LastOsError("open for append", name);
    }
    if (!WriteAll(fd.get(), bytes.data(), bytes.size())) {
        return LastOsError("append", name);
    }
    if (!fd.Close()) {
        return LastOsError("append (close)", name);
    }
    return {};
}

Result<std::uint64_t> SizeOfFile(std::string_view path) {
    const std::string name(path);
    struct stat st {};
    if (::stat(name.c_str(), &st) != 0) {
        return LastOsError("inspect", name);
    }
    return static_cast<std::uint64_t>(st.st_size);
}

}  // namespace harukopier::platform
